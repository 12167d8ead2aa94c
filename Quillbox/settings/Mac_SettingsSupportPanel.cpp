/*
 * Builds the support page from two blocks of rows and turns a triggered row into an address for
 * the desktop to open. Each row keeps a function instead of a finished string, so the address is
 * put together from the information dictionary at the moment of the trigger. Every row goes
 * through openLink(), which drops an address without a target.
 */
#include "Quillbox/settings/Mac_SettingsSupportPanel.h"

#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/workspace/URLOpener.h"
#include "Quillbox/settings/Mac_SettingsRow.h"
#include "Quillbox/settings/SettingsBlock.h"
#include "Quillbox/settings/SettingsSymbol.h"

#include <QUrl>
#include <QVBoxLayout>

namespace quillbox {

namespace {

// A row that opens the address, as it reads when the row is triggered.
Mac_SettingsRow *linkRow(Mac_SettingsRow::Options options, QString (*address)(), QWidget *parent)
{
    auto *row = new Mac_SettingsRow(std::move(options), parent);
    // The row is also the context object, so the connection ends with it. The address is a plain
    // function pointer, which only lambdas without captures convert to; that is why the callers'
    // lambdas read everything through static functions.
    QObject::connect(row, &Mac_SettingsRow::triggered, row,
                     [address] { Mac_SettingsSupportPanel::openLink(address()); });
    return row;
}

} // namespace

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
    layout->addWidget(linkRow(
        {.title = tr("Mobile Application"),
         .hasAction = true,
         .trailing = new SettingsSymbol(QStringLiteral("chevron.right"), 11)},
        [] { return webSiteRoot(); }, section));
    layout->addWidget(linkRow(
        {.title = tr("Contact developer"),
         .hasAction = true,
         .trailing = new SettingsSymbol(QStringLiteral("chevron.right"), 11)},
        [] { return QStringLiteral("mailto:") + InfoDictionary::main().supportAddress(); }, section));
    return section;
}

// "Legal": the privacy policy and the terms of use, as links.
QWidget *Mac_SettingsSupportPanel::legalSection(QWidget *parent)
{
    auto *section = new SettingsBlock(tr("Legal"), parent);
    QVBoxLayout *layout = section->stack();
    layout->addWidget(linkRow(
        {.title = tr("Privacy Policy"), .tone = Mac_SettingsRow::Tone::link, .hasAction = true},
        [] { return webSiteRoot() + QStringLiteral("/privacy"); }, section));
    layout->addWidget(linkRow(
        {.title = tr("Terms of Use"), .tone = Mac_SettingsRow::Tone::link, .hasAction = true},
        [] { return webSiteRoot() + QStringLiteral("/terms"); }, section));
    return section;
}

QString Mac_SettingsSupportPanel::webSiteRoot()
{
    // The setting has to be a bare host: the scheme is put in front here, and the legal rows
    // append paths that begin with a slash.
    return QStringLiteral("https://") + InfoDictionary::main().webHost();
}

void Mac_SettingsSupportPanel::openLink(const QString &text)
{
    // Strict parsing makes malformed text invalid instead of repairing it, so that the test below
    // can reject it.
    const QUrl url(text, QUrl::StrictMode);
    const bool isMail = url.scheme() == QLatin1String("mailto");
    if (!url.isValid() || url.scheme().isEmpty() || (isMail ? url.path().isEmpty() : url.host().isEmpty()))
        return;
    URLOpener::shared().openURL(url);
}

} // namespace quillbox
