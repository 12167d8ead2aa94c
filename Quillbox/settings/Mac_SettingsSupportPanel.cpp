#include "Quillbox/settings/Mac_SettingsSupportPanel.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/SymbolIcon.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/workspace/URLOpener.h"
#include "Quillbox/settings/Mac_SettingsRow.h"
#include "Quillbox/settings/Mac_SettingsSectionLabel.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace quillbox {

namespace {

QLabel *chevron(QWidget *parent)
{
    auto *label = new QLabel(parent);
    const qreal side = SymbolIcon::boxSize(11);
    const qreal ratio = parent->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(SymbolIcon::image(QStringLiteral("chevron.right"), side,
                                                          Palette::textSecondary().resolve(Appearance::of(parent)),
                                                          FontWeight::semibold, ratio));
    pixmap.setDevicePixelRatio(ratio);
    label->setPixmap(pixmap);
    return label;
}

} // namespace

Mac_SettingsSupportPanel::Mac_SettingsSupportPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Mac_SettingsSectionLabel(tr("Support"), nullptr, this));
    layout->addWidget(new Mac_SettingsRow(
        {.title = tr("Mobile Application"), .action = []() { openLink(webSiteRoot()); }, .trailing = chevron(this)},
        this));
    layout->addWidget(new Mac_SettingsRow(
        {.title = tr("Contact developer"),
         .action = []() { openLink(QStringLiteral("mailto:") + InfoDictionary::main().supportAddress()); },
         .trailing = chevron(this)},
        this));
    layout->addWidget(new Mac_SettingsSectionLabel(tr("Legal"), nullptr, this));
    layout->addWidget(new Mac_SettingsRow({.title = tr("Privacy Policy"),
                                           .tone = Mac_SettingsRow::Tone::link,
                                           .action = []() { openLink(webSiteRoot() + QStringLiteral("/privacy")); }},
                                          this));
    layout->addWidget(new Mac_SettingsRow({.title = tr("Terms of Use"),
                                           .tone = Mac_SettingsRow::Tone::link,
                                           .action = []() { openLink(webSiteRoot() + QStringLiteral("/terms")); }},
                                          this));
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
    URLOpener::shared().open(url);
}

} // namespace quillbox
