/*
 * Shows the source and target languages with a swap control and a menu button, and holds the flags
 * saying which popup is open. It draws no popups itself: it changes a flag, restyles its buttons
 * in refresh() and emits popupsChanged(), and the listener can place the popups by the pill
 * frames. The languages live in the view model, and the row follows them through
 * translatedTextChanged.
 */
#include "Quillbox/translator/Mac_LanguageSelectorRow.h"

#include "Quillbox/core/Language.h"
#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/Mac_AppMenuButtonStyle.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/Mac_GlassIconButtonStyle.h"
#include "Quillbox/design/Mac_GlassIconStaticStyle.h"
#include "Quillbox/design/Mac_LanguagePillButtonStyle.h"
#include "Quillbox/design/ModifiedView.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"

#include <QHBoxLayout>
#include <QPointer>

namespace quillbox {

namespace {

// Half the size as radius gives a circle. The swap button and the plain arrow share these numbers,
// so the row doesn't shift when one replaces the other.
constexpr Mac_GlassIconButtonStyle::Measurements swapMeasurements{.size = 32, .cornerRadius = 16};

ButtonLabel pillLabel(const std::optional<QString> &code)
{
    // With no name for the code, as when the source is to be detected, the pill reads "Detect".
    const QString name = Language(code).localizedName().value_or(Mac_LanguageSelectorRow::tr("Detect"));
    return ButtonLabel()
        .text(name, 13, FontWeight::medium)
        .symbol(QStringLiteral("chevron.down"), 14, FontWeight::semibold)
        .secondary()
        .opacity(0.6)
        .rotatedWhenOn(180)
        .spacing(6)
        .padding(QMarginsF(12, 0, 12, 0));
}

} // namespace

Mac_LanguageSelectorRow::Mac_LanguageSelectorRow(Mac_MainViewModel &viewModel, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_actions(std::move(actions))
{
    // Both pills start with a placeholder label; refresh() at the end of the constructor puts in
    // the real languages.
    m_sourcePill = new StyledButton(Mac_LanguagePillButtonStyle(false), pillLabel(std::nullopt), this);
    m_sourcePill->setFixedHeight(32);
    m_swapButton = new StyledButton(
        Mac_GlassIconButtonStyle(swapMeasurements),
        ButtonLabel().symbol(QStringLiteral("arrow.left.arrow.right"), 14, FontWeight::medium), this);
    m_swapButton->setAccessibleName(tr("Swap languages"));
    m_swapArrow = new ModifiedView(Mac_GlassIconStaticStyle(swapMeasurements), this);
    m_swapArrow->setLabel(ButtonLabel().symbol(QStringLiteral("arrow.right"), 14, FontWeight::medium));
    m_targetPill = new StyledButton(Mac_LanguagePillButtonStyle(false), pillLabel(std::nullopt), this);
    m_targetPill->setFixedHeight(32);
    m_appMenuButton
        = new StyledButton(Mac_AppMenuButtonStyle(false),
                           ButtonLabel().symbol(QStringLiteral("ellipsis"), 16, FontWeight::semibold), this);
    m_appMenuButton->setAccessibleName(tr("Menu"));
    for (QWidget *control : {static_cast<QWidget *>(m_sourcePill), static_cast<QWidget *>(m_swapButton),
                             static_cast<QWidget *>(m_targetPill), static_cast<QWidget *>(m_appMenuButton)})
        Mac_CursorViewModifier::apply(control);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 8);
    row->setSpacing(8);
    row->addWidget(m_sourcePill);
    row->addWidget(m_swapButton);
    row->addWidget(m_swapArrow);
    row->addWidget(m_targetPill);
    row->addStretch(1);
    row->addSpacing(8);
    row->addWidget(m_appMenuButton);

    connect(m_sourcePill, &QAbstractButton::clicked, this, &Mac_LanguageSelectorRow::toggleSourceDropdown);
    connect(m_targetPill, &QAbstractButton::clicked, this, &Mac_LanguageSelectorRow::toggleTargetDropdown);
    connect(m_swapButton, &QAbstractButton::clicked, this, &Mac_LanguageSelectorRow::swapLanguages);
    connect(m_appMenuButton, &QAbstractButton::clicked, this, &Mac_LanguageSelectorRow::toggleAppMenu);
    connect(&m_viewModel, &Mac_MainViewModel::translatedTextChanged, this, &Mac_LanguageSelectorRow::refresh);
    refresh();
}

Mac_LanguageSelectorRow::~Mac_LanguageSelectorRow()
{
    // A delayed close may still be pending when the row goes.
    if (m_closeRecentSubmenuTask)
        Scheduler::shared().cancel(*m_closeRecentSubmenuTask);
}

// Brings labels, styles and the swap control in line with the view model and the flags. It emits
// nothing, so a caller that changed a flag must also emit popupsChanged().
void Mac_LanguageSelectorRow::refresh()
{
    const TranslatedText text = m_viewModel.translatedText();
    m_sourcePill->setLabel(pillLabel(text.source.languageCode()));
    m_sourcePill->setButtonStyle(Mac_LanguagePillButtonStyle(m_showSourceDropdown));
    m_targetPill->setLabel(pillLabel(text.target.languageCode()));
    m_targetPill->setButtonStyle(Mac_LanguagePillButtonStyle(m_showTargetDropdown));
    m_appMenuButton->setButtonStyle(Mac_AppMenuButtonStyle(m_showAppMenu));
    // A detected source is never swapped into the target.
    const bool canSwap = text.source.languageCode().has_value();
    // Exactly one of the two is visible, and the layout gives the hidden one no space.
    m_swapButton->setVisible(canSwap);
    m_swapArrow->setVisible(!canSwap);
}

QRectF Mac_LanguageSelectorRow::frameInWindow(const QWidget *widget) const
{
    // Window coordinates, so the frame can be used by something placed outside this row.
    return QRectF(widget->mapTo(window(), QPoint(0, 0)), QSizeF(widget->size()));
}

QRectF Mac_LanguageSelectorRow::sourcePillFrame() const
{
    return frameInWindow(m_sourcePill);
}

QRectF Mac_LanguageSelectorRow::targetPillFrame() const
{
    return frameInWindow(m_targetPill);
}

void Mac_LanguageSelectorRow::toggleSourceDropdown()
{
    if (m_showSourceDropdown) {
        m_showSourceDropdown = false;
    } else {
        // Everything else is closed before this opens, so the row shows one popup at a time.
        // Closing an open submenu emits popupsChanged() at this point, when the source dropdown is
        // not yet marked open; the emit at the end carries the final state.
        m_showTargetDropdown = false;
        setRecentSubmenuOpen(false);
        setShowAppMenu(false);
        m_showSourceDropdown = true;
    }
    refresh();
    Q_EMIT popupsChanged();
}

void Mac_LanguageSelectorRow::toggleTargetDropdown()
{
    if (m_showTargetDropdown) {
        m_showTargetDropdown = false;
    } else {
        m_showSourceDropdown = false;
        setRecentSubmenuOpen(false);
        setShowAppMenu(false);
        m_showTargetDropdown = true;
    }
    refresh();
    Q_EMIT popupsChanged();
}

void Mac_LanguageSelectorRow::toggleAppMenu()
{
    m_showSourceDropdown = false;
    m_showTargetDropdown = false;
    setRecentSubmenuOpen(false);
    // The dropdowns and the submenu are closed whichever way this goes, so opening the menu starts
    // with its submenu shut.
    setShowAppMenu(!m_showAppMenu);
    refresh();
    Q_EMIT popupsChanged();
}

void Mac_LanguageSelectorRow::closeAppMenu()
{
    setRecentSubmenuOpen(false);
    setShowAppMenu(false);
    refresh();
    Q_EMIT popupsChanged();
}

// Neither refreshes the button nor announces the menu's own change; the callers do both after
// setting all their flags.
void Mac_LanguageSelectorRow::setShowAppMenu(bool show)
{
    m_showAppMenu = show;
    // However the menu closes, its submenu goes with it.
    if (!show)
        setRecentSubmenuOpen(false);
}

void Mac_LanguageSelectorRow::setSourceLanguage(const std::optional<QString> &code)
{
    // Edits a copy and hands it back whole. No refresh() is needed here, because the
    // translatedTextChanged connection updates the pill.
    TranslatedText text = m_viewModel.translatedText();
    text.source.setLanguageCode(code);
    m_viewModel.setTranslatedText(text);
}

void Mac_LanguageSelectorRow::setTargetLanguage(const std::optional<QString> &code)
{
    TranslatedText text = m_viewModel.translatedText();
    text.target.setLanguageCode(code);
    m_viewModel.setTranslatedText(text);
}

// The language change is reported when the dropdown closes, not on each pick, and after the popup
// flag is down. dismissSourceDropdown() is the variant that closes without reporting.
void Mac_LanguageSelectorRow::sourceDropdownClosed()
{
    dismissSourceDropdown();
    if (m_viewModel.translatedText().source.isLanguageCodeChanged() && m_actions.onLanguageChanged)
        m_actions.onLanguageChanged();
}

void Mac_LanguageSelectorRow::targetDropdownClosed()
{
    dismissTargetDropdown();
    if (m_viewModel.translatedText().target.isLanguageCodeChanged() && m_actions.onLanguageChanged)
        m_actions.onLanguageChanged();
}

void Mac_LanguageSelectorRow::dismissSourceDropdown()
{
    m_showSourceDropdown = false;
    refresh();
    Q_EMIT popupsChanged();
}

void Mac_LanguageSelectorRow::dismissTargetDropdown()
{
    m_showTargetDropdown = false;
    refresh();
    Q_EMIT popupsChanged();
}

void Mac_LanguageSelectorRow::swapLanguages()
{
    TranslatedText text = m_viewModel.translatedText();
    // Both codes are read before either is written; otherwise the second assignment would copy
    // back the first. English to German becomes German to English.
    const std::optional<QString> source = text.source.languageCode();
    const std::optional<QString> target = text.target.languageCode();
    text.source.setLanguageCode(target);
    text.target.setLanguageCode(source);
    m_viewModel.setTranslatedText(text);
}

void Mac_LanguageSelectorRow::setRecentSubmenuOpen(bool open)
{
    // Any explicit open or close overrides a pending delayed close. When the pointer leaves the
    // menu's first entry and comes back before the delay is over, the submenu therefore stays
    // open.
    if (m_closeRecentSubmenuTask)
        Scheduler::shared().cancel(*m_closeRecentSubmenuTask);
    m_closeRecentSubmenuTask.reset();
    // Signals only a real change, so repeated hover events are silent. No refresh() follows, since
    // no button's look depends on this flag.
    if (m_showRecentSubmenu != open) {
        m_showRecentSubmenu = open;
        Q_EMIT popupsChanged();
    }
}

void Mac_LanguageSelectorRow::scheduleCloseRecentSubmenu()
{
    // A new request restarts the delay, so at most one close is pending.
    if (m_closeRecentSubmenuTask)
        Scheduler::shared().cancel(*m_closeRecentSubmenuTask);
    m_closeRecentSubmenuTask
        = Scheduler::shared().schedule(recentSubmenuCloseDelay, [self = QPointer<Mac_LanguageSelectorRow>(this)] {
              if (!self)
                  return;
              // The task has run, so its handle is dropped and later calls don't try to cancel it.
              self->m_closeRecentSubmenuTask.reset();
              self->m_showRecentSubmenu = false;
              Q_EMIT self->popupsChanged();
          });
}

} // namespace quillbox
