/*
 * Shows one writing-assistant page at a time and swaps it as the account changes. The constructor
 * fills in missing services, reads the accessibility permission and calls showContent(), which
 * builds the sign-in page or the chosen sub-page and runs again when the word library's sign-in
 * state changes. The general page is built with its accessibility row and application block in
 * place; updateGeneralPage() then shows or hides them from the stored switch and m_isTrusted. The
 * permission is not watched: it is read at construction and in refreshTrust(), which each show
 * event calls.
 */
#include "Quillbox/settings/Mac_CheckerSettingsSection.h"

#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/platform/accessibility/Mac_AccessibilityPermissionMonitor.h"
#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/display/DesktopSession.h"
#include "Quillbox/settings/Mac_CheckerCustomRulesView.h"
#include "Quillbox/settings/Mac_CheckerIgnoreWordsView.h"
#include "Quillbox/settings/Mac_CheckerPrivacyView.h"
#include "Quillbox/settings/Mac_CheckerSignInPrompt.h"
#include "Quillbox/settings/Mac_SettingsRow.h"
#include "Quillbox/settings/Mac_SettingsSectionLabel.h"
#include "Quillbox/settings/SettingsHairline.h"
#include "Quillbox/settings/SettingsSwitch.h"
#include "Quillbox/settings/SettingsSymbol.h"

#include <QVBoxLayout>

namespace quillbox {

namespace {

// The page's divider: the hairline inset 20 points at each side, with 6 points above and below it.
QWidget *divider(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(20, 0, 20, 6);
    layout->addWidget(new SettingsHairline(6, holder));
    return holder;
}

} // namespace

Mac_CheckerSettingsSection::Mac_CheckerSettingsSection(Mac_AssistantSection sub, Services services, QWidget *parent)
    : QWidget(parent)
    , m_sub(sub)
    , m_services(std::move(services))
    , m_layout(new QVBoxLayout(this))
{
    // Services left null or empty get their defaults here, so the other methods use them without
    // checks. openOnboarding has no default and may stay empty; it is tested when called.
    if (!m_services.settings)
        m_services.settings = &Mac_CheckerSettingsStore::shared();
    if (!m_services.library)
        m_services.library = &Mac_CheckerIgnoreWordsStore::shared();
    if (!m_services.rules)
        m_services.rules = &Mac_CheckerCustomRulesStore::shared();
    if (!m_services.auth)
        m_services.auth = &CloudAuth::shared();
    if (!m_services.isProcessTrusted)
        m_services.isProcessTrusted = [] { return Mac_AccessibilityPermissionMonitor::isProcessTrusted(); };
    if (!m_services.isWaylandSession)
        m_services.isWaylandSession = [] { return DesktopSession::isWayland(); };
    // Must come before showContent(), whose call of updateGeneralPage() reads m_isTrusted.
    m_isTrusted = m_services.isProcessTrusted();

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(m_services.library, &Mac_CheckerIgnoreWordsStore::isSignedInChanged, this,
            &Mac_CheckerSettingsSection::showContent);
    connect(m_services.settings, &Mac_CheckerSettingsStore::isEnabledChanged, this,
            &Mac_CheckerSettingsSection::updateGeneralPage);
    showContent();
}

// The answer is kept in m_isTrusted, so a change of the permission goes unseen until this runs.
void Mac_CheckerSettingsSection::refreshTrust()
{
    if (!m_services.isWaylandSession)
        m_services.isWaylandSession = [] { return DesktopSession::isWayland(); };
    m_isTrusted = m_services.isProcessTrusted();
    updateGeneralPage();
}

void Mac_CheckerSettingsSection::openOnboarding()
{
    if (m_services.openOnboarding)
        m_services.openOnboarding();
}

bool Mac_CheckerSettingsSection::showsSignInPrompt() const
{
    return m_showsSignInPrompt;
}

// isHidden() tells whether a row was hidden explicitly, not whether it is on screen, so the result
// also holds before the window is first shown. With checking on, no permission and no Wayland
// session, the list has the switch's title and the accessibility row's; "Apps" is left out.
QStringList Mac_CheckerSettingsSection::generalRows() const
{
    QStringList titles;
    if (!m_switchRow)
        return titles;
    for (Mac_SettingsRow *row : {m_switchRow.data(), m_waylandRow.data(), m_accessibilityRow.data()}) {
        if (row && !row->isHidden())
            titles.append(row->title());
    }
    if (m_appsBlock && !m_appsBlock->isHidden())
        titles.append(QStringLiteral("Apps"));
    return titles;
}

SettingsSwitch *Mac_CheckerSettingsSection::enableToggle() const
{
    return m_enableToggle.data();
}

Mac_SettingsRow *Mac_CheckerSettingsSection::accessibilityRow() const
{
    return m_accessibilityRow.data();
}

// The editor lives as long as its page; hiding the block around it is enough to make this nullptr.
Mac_CheckerAppRulesView *Mac_CheckerSettingsSection::appRulesView() const
{
    return m_appsBlock && !m_appsBlock->isHidden() ? m_appRules.data() : nullptr;
}

void Mac_CheckerSettingsSection::showEvent(QShowEvent *event)
{
    // A user who grants access elsewhere and comes back sees the rows corrected on the page's next
    // show event.
    refreshTrust();
    QWidget::showEvent(event);
}

void Mac_CheckerSettingsSection::showContent()
{
    // The call may come from a signal raised inside the old page, so its deletion waits for the
    // event loop. Hiding it at once keeps it from taking room in the layout beside the new page.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Set before updateGeneralPage() runs below, which does nothing while the prompt is shown.
    m_showsSignInPrompt = !m_services.library->isSignedIn();
    QWidget *content = nullptr;
    if (m_showsSignInPrompt) {
        // The parts are children of content, so deleting that one widget at the next swap removes
        // them too.
        content = new QWidget(this);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new Mac_CheckerPrivacyView(content));
        layout->addWidget(divider(content));
        layout->addWidget(new Mac_CheckerSignInPrompt(content));
    } else {
        content = subPage();
    }
    m_content = content;
    m_layout->addWidget(content);
    updateGeneralPage();
}

QWidget *Mac_CheckerSettingsSection::subPage()
{
    // There is no default, so compilers that check enum switches can report a value without a
    // case. General leaves the switch and gets its page from the return below.
    switch (m_sub) {
    case Mac_AssistantSection::rules:
        return new Mac_CheckerCustomRulesView(*m_services.rules, *m_services.auth, this);
    case Mac_AssistantSection::library:
        return new Mac_CheckerIgnoreWordsView(*m_services.library, this);
    case Mac_AssistantSection::general:
        break;
    }
    return makeGeneralPage();
}

// Builds the page without settling what is visible; showContent() calls updateGeneralPage() right
// after. Setting m_switchRow is what tells the other methods that a general page exists.
QWidget *Mac_CheckerSettingsSection::makeGeneralPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Mac_CheckerPrivacyView(page));
    layout->addWidget(divider(page));

    m_enableToggle = new SettingsSwitch(tr("Check writing in every app"));
    // Set before the connection below, so showing the stored value does not run the handler.
    m_enableToggle->setChecked(m_services.settings->isEnabled());
    connect(m_enableToggle, &QAbstractButton::toggled, this, [this](bool on) {
        // updateGeneralPage() also sets the switch, which emits toggled when the value changes.
        // The comparison stops that value from being written back to the store it came from.
        if (on != m_services.settings->isEnabled())
            m_services.settings->setIsEnabled(on);
    });
    m_switchRow = new Mac_SettingsRow({.title = tr("Check writing in every app"),
                                       .subtitle = tr("Underlines spelling & grammar mistakes as you type, in any app"),
                                       .trailing = m_enableToggle},
                                      page);
    layout->addWidget(m_switchRow);

    // Only applications that run through Xwayland tell where their text is on the screen.
    if (m_services.isWaylandSession()) {
        // The session is asked as the page is built. updateGeneralPage() does not touch this row,
        // so it stays for the life of the page.
        m_waylandRow = new Mac_SettingsRow(
            {.title = tr("Wayland apps are not checked"),
             .subtitle = tr("Apps running natively on Wayland are not checked in this session; apps running "
                            "through Xwayland are")},
            page);
        layout->addWidget(m_waylandRow);
    }

    auto *chevron = new SettingsSymbol(QStringLiteral("chevron.right"), 11, Palette::danger());
    m_accessibilityRow = new Mac_SettingsRow({.title = tr("Accessibility access needed"),
                                              .subtitle = tr("Grant access so the checker can read text in other apps"),
                                              .hasAction = true,
                                              .trailing = chevron},
                                             page);
    connect(m_accessibilityRow, &Mac_SettingsRow::triggered, this, [this] { openOnboarding(); });
    layout->addWidget(m_accessibilityRow);

    // One holder for the divider, the label and the editor, so that a single setHidden() covers
    // all three.
    m_appsBlock = new QWidget(page);
    auto *apps = new QVBoxLayout(m_appsBlock);
    apps->setContentsMargins(0, 0, 0, 0);
    apps->setSpacing(0);
    apps->addWidget(divider(m_appsBlock));
    apps->addWidget(new Mac_SettingsSectionLabel(tr("Apps"), nullptr, m_appsBlock));
    m_appRules = new Mac_CheckerAppRulesView(*m_services.settings, m_services.appRules, m_appsBlock);
    apps->addWidget(m_appRules);
    layout->addWidget(m_appsBlock);
    return page;
}

void Mac_CheckerSettingsSection::updateGeneralPage()
{
    // After a sign-out the old page may still await its deferred deletion with m_switchRow set, so
    // the prompt flag is tested too. On the custom-rules and library pages there is no switch row
    // to update.
    if (!m_switchRow || m_showsSignInPrompt)
        return;
    const bool enabled = m_services.settings->isEnabled();
    m_enableToggle->setChecked(enabled);
    // The accessibility row depends on the permission alone and so shows even with checking off.
    // The application rules need both: checking on without the permission hides them, and so does
    // checking off with it.
    m_accessibilityRow->setHidden(m_isTrusted);
    m_appsBlock->setHidden(!enabled || !m_isTrusted);
}

} // namespace quillbox
