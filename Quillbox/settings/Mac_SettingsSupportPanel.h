#pragma once

#include <QWidget>

namespace quillbox {

// The support settings: the product's web site, a mail to the developer, and the privacy policy
// and terms of use on the web site, each opened by the desktop's handler.
class Mac_SettingsSupportPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SettingsSupportPanel)

public:
    explicit Mac_SettingsSupportPanel(QWidget *parent = nullptr);

    // "https://" and the "webHost" deployment setting.
    static QString webSiteRoot();
    // Opens the text as an address; text that is no valid address is ignored.
    static void openLink(const QString &text);

private:
    static QWidget *supportSection(QWidget *parent);
    static QWidget *legalSection(QWidget *parent);
};

} // namespace quillbox
