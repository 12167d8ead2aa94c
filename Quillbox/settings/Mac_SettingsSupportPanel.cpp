#include "Quillbox/settings/Mac_SettingsSupportPanel.h"

#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/workspace/URLOpener.h"
#include "Quillbox/settings/Mac_SettingsRow.h"
#include "Quillbox/settings/SettingsBlock.h"
#include "Quillbox/settings/SettingsSymbol.h"

#include <QUrl>
#include <QVBoxLayout>

namespace quillbox {

Mac_SettingsSupportPanel::Mac_SettingsSupportPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(supportSection(this));
    layout->addWidget(legalSection(this));
}

// "Support": the web site and the mail to the developer, each row with its chevron.
QWidget *Mac_SettingsSupportPanel::supportSection(QWidget *parent)
{
    auto *section = new SettingsBlock(tr("Support"), parent);
    QVBoxLayout *layout = section->stack();
    layout->addWidget(new Mac_SettingsRow({.title = tr("Mobile Application"),
                                           .action = []() { openLink(webSiteRoot()); },
                                           .trailing = new SettingsSymbol(QStringLiteral("chevron.right"), 11)},
                                          section));
    layout->addWidget(new Mac_SettingsRow(
        {.title = tr("Contact developer"),
         .action = []() { openLink(QStringLiteral("mailto:") + InfoDictionary::main().supportAddress()); },
         .trailing = new SettingsSymbol(QStringLiteral("chevron.right"), 11)},
        section));
    return section;
}

// "Legal": the privacy policy and the terms of use, as links.
QWidget *Mac_SettingsSupportPanel::legalSection(QWidget *parent)
{
    auto *section = new SettingsBlock(tr("Legal"), parent);
    QVBoxLayout *layout = section->stack();
    layout->addWidget(new Mac_SettingsRow({.title = tr("Privacy Policy"),
                                           .tone = Mac_SettingsRow::Tone::link,
                                           .action = []() { openLink(webSiteRoot() + QStringLiteral("/privacy")); }},
                                          section));
    layout->addWidget(new Mac_SettingsRow({.title = tr("Terms of Use"),
                                           .tone = Mac_SettingsRow::Tone::link,
                                           .action = []() { openLink(webSiteRoot() + QStringLiteral("/terms")); }},
                                          section));
    return section;
}

QString Mac_SettingsSupportPanel::webSiteRoot()
{
    return QStringLiteral("https://") + InfoDictionary::main().webHost();
}

void Mac_SettingsSupportPanel::openLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const bool isMail = url.scheme() == QLatin1String("mailto");
    if (!url.isValid() || url.scheme().isEmpty() || (isMail ? url.path().isEmpty() : url.host().isEmpty()))
        return;
    URLOpener::shared().openURL(url);
}

} // namespace quillbox
