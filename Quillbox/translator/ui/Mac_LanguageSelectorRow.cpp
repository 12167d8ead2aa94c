/*
 * Lays out the language pills, the swap control and the menu button, and manages the dropdowns and
 * menus that open from them. What is open is held in flags: a click changes them, refresh()
 * restyles the controls, and popupsChanged leads to syncOverlays(), which creates or removes
 * overlay widgets to match. The overlays live on a separate layer, and until it is set only the
 * flags change. Language edits copy the view model's text, change the copy and write it back; the
 * pills follow the model's change signal.
 */
#include "Quillbox/translator/ui/Mac_LanguageSelectorRow.h"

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
#include "Quillbox/translator/ui/Mac_AppMenuPopover.h"
#include "Quillbox/translator/ui/Mac_AppMenuRow.h"
#include "Quillbox/translator/ui/Mac_LanguageDropdown.h"
#include "Quillbox/translator/ui/Mac_PopupOverlayLayer.h"
#include "Quillbox/translator/ui/Mac_RecentTranslationsSubmenu.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>

namespace quillbox {

namespace {

// Shared by the swap button and the arrow that takes its place, so that both have the same size.
// The radius is half the size, 32 / 2 = 16, which makes a circle.
constexpr Mac_GlassIconButtonStyle::Measurements swapMeasurements{.size = 32, .cornerRadius = 16};

// A code without a localized name ends up as "Detect", just like a missing code. The chevron turns
// over while the pill's style is on, so opening a dropdown needs no different label.
ButtonLabel pillLabel(const std::optional<QString> &code)
{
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

// The nearly transparent area under the app menu: a tap anywhere on it closes the menu and does
// nothing else.
class ClickCatcher : public QWidget
{
public:
    ClickCatcher(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    // Accepting the press keeps it from going on to the parent and makes this widget the one that
    // gets the release.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release comes here even when the pointer has left, so a press dragged off the area
        // does not count as a tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // A local copy, so that the function being run outlives this widget should the call
            // destroy it.
            const auto onTap = m_onTap;
            onTap();
        }
    }

private:
    std::function<void()> m_onTap;
};

// Hides an overlay at once and deletes it on a later turn, since it may be closing from its own
// click or hover. The keyboard it held goes back to focusAfter.
template<typename T>
void removeOverlay(QPointer<T> &overlay, QWidget *focusAfter)
{
    // A null overlay is an ordinary case, since syncOverlays() calls this for closed popups too.
    if (!overlay)
        return;
    // The keyboard moves first, so that hiding the overlay does not send it on through the window.
    const QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == overlay || overlay->isAncestorOf(focus)) && focusAfter && !focusAfter->isHidden())
        focusAfter->setFocus(Qt::PopupFocusReason);
    overlay->hide();
    overlay->deleteLater();
    // Cleared now and not at the deletion, so the same popup can be opened again at once with a
    // new widget.
    overlay = nullptr;
}

// Places an overlay among those of this row: the dropdowns at 1000, the click catcher at 1001, the
// recent submenu at 1099 and the app menu at 1100.
constexpr int overlayOrder(int zIndex)
{
    return Mac_PopupOverlayLayer::stackOrder(Mac_PopupOverlayLayer::languageRowZ, zIndex);
}

} // namespace

Mac_LanguageSelectorRow::Mac_LanguageSelectorRow(Mac_MainViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    // Both pills start closed and without a language; refresh() at the end of the constructor puts
    // in the real ones.
    m_sourcePill = new StyledButton(Mac_LanguagePillButtonStyle(false), pillLabel(std::nullopt), this);
    m_sourcePill->setFixedHeight(32);
    m_swapButton = new StyledButton(
        Mac_GlassIconButtonStyle(swapMeasurements),
        ButtonLabel().symbol(QStringLiteral("arrow.left.arrow.right"), 14, FontWeight::medium), this);
    m_swapButton->setAccessibleName(tr("Swap languages"));
    // Shows the direction only and has no click connected; it stands in while there is no source
    // code to swap.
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
    // The stretch can shrink to nothing, and this keeps some room before the menu button when it
    // does.
    row->addSpacing(8);
    row->addWidget(m_appMenuButton);

    connect(m_sourcePill, &QAbstractButton::clicked, this, &Mac_LanguageSelectorRow::toggleSourceDropdown);
    connect(m_targetPill, &QAbstractButton::clicked, this, &Mac_LanguageSelectorRow::toggleTargetDropdown);
    connect(m_swapButton, &QAbstractButton::clicked, this, &Mac_LanguageSelectorRow::swapLanguages);
    connect(m_appMenuButton, &QAbstractButton::clicked, this, &Mac_LanguageSelectorRow::toggleAppMenu);
    connect(&m_viewModel, &Mac_MainViewModel::translatedTextChanged, this, &Mac_LanguageSelectorRow::refresh);
    // Connected in the constructor, so it runs before the slots a host adds, and by then the
    // overlays match the flags. enterRecentSubmenu() also relies on this direct call to have the
    // submenu created before it goes on.
    connect(this, &Mac_LanguageSelectorRow::popupsChanged, this, &Mac_LanguageSelectorRow::syncOverlays);
    refresh();
}

// The overlays are children of the layer, not of this row, and hold callbacks that use this row,
// so they are deleted here. Those the layer has already deleted read as null through their
// QPointers, and deleting null does nothing.
Mac_LanguageSelectorRow::~Mac_LanguageSelectorRow()
{
    if (m_closeRecentSubmenuTask)
        Scheduler::shared().cancel(*m_closeRecentSubmenuTask);
    for (QWidget *overlay : {static_cast<QWidget *>(m_sourceDropdown), static_cast<QWidget *>(m_targetDropdown),
                             m_clickCatcher.data(), static_cast<QWidget *>(m_appMenu), m_recentSubmenu.data()})
        delete overlay;
}

// Flags may have been set before there was a layer; the sync then creates what they ask for.
void Mac_LanguageSelectorRow::setOverlayLayer(Mac_PopupOverlayLayer *layer)
{
    m_layer = layer;
    syncOverlays();
}

Mac_LanguageDropdown *Mac_LanguageSelectorRow::sourceDropdown() const
{
    return m_sourceDropdown;
}

Mac_LanguageDropdown *Mac_LanguageSelectorRow::targetDropdown() const
{
    return m_targetDropdown;
}

Mac_AppMenuPopover *Mac_LanguageSelectorRow::appMenu() const
{
    return m_appMenu;
}

QWidget *Mac_LanguageSelectorRow::clickCatcher() const
{
    return m_clickCatcher;
}

QWidget *Mac_LanguageSelectorRow::recentSubmenu() const
{
    return m_recentSubmenu;
}

// Compares each flag with its overlay pointer and creates or removes only on a difference, so it
// can run at every popupsChanged. An overlay that is already open is kept, along with its search
// text and position.
void Mac_LanguageSelectorRow::syncOverlays()
{
    if (!m_layer)
        return;
    if (!m_showSourceDropdown)
        removeOverlay(m_sourceDropdown, m_focusBeforeOverlay);
    else if (!m_sourceDropdown)
        m_sourceDropdown = makeLanguageDropdown(true);
    if (!m_showTargetDropdown)
        removeOverlay(m_targetDropdown, m_focusBeforeOverlay);
    else if (!m_targetDropdown)
        m_targetDropdown = makeLanguageDropdown(false);
    if (!m_showAppMenu) {
        // From the inside out: the submenu gives the keyboard to the menu, and the menu then hands
        // it to the widget that had it before. In the other order the submenu would have no menu
        // left to give it to.
        removeOverlay(m_recentSubmenu, m_appMenu);
        removeOverlay(m_appMenu, m_focusBeforeOverlay);
        removeOverlay(m_clickCatcher, m_focusBeforeOverlay);
        return;
    }
    if (!m_appMenu)
        makeAppMenu();
    m_appMenu->setRecentSubmenuOpen(m_showRecentSubmenu);
    if (!m_showRecentSubmenu)
        removeOverlay(m_recentSubmenu, m_appMenu);
    else if (!m_recentSubmenu)
        makeRecentSubmenu();
}

// Makes either dropdown; the side of the text it edits, its trigger frame, its place and its
// closing handlers differ. The getter asks the view model at each call, so a rebuilt list marks
// the language that is current then.
Mac_LanguageDropdown *Mac_LanguageSelectorRow::makeLanguageDropdown(bool isSource)
{
    Mac_LanguageDropdown::Code code;
    if (isSource) {
        code.get = [this] { return m_viewModel.translatedText().source.languageCode(); };
        code.set = [this](const std::optional<QString> &value) { setSourceLanguage(value); };
    } else {
        code.get = [this] { return m_viewModel.translatedText().target.languageCode(); };
        code.set = [this](const std::optional<QString> &value) { setTargetLanguage(value); };
    }
    auto *dropdown = new Mac_LanguageDropdown(m_viewModel.modelContext(), std::move(code),
                                              isSource ? sourcePillFrame() : targetPillFrame(), QString(), m_layer);
    // A pick ends in the closed handler, which may announce a language change; a dismissal only
    // closes.
    connect(dropdown, &Mac_LanguageDropdown::selected, this,
            [this, isSource] { isSource ? sourceDropdownClosed() : targetDropdownClosed(); });
    connect(dropdown, &Mac_DropdownPanel::dismissed, this,
            [this, isSource] { isSource ? dismissSourceDropdown() : dismissTargetDropdown(); });
    // Read before the dropdown joins the layer, so that it names the widget that had the keyboard
    // until now.
    m_focusBeforeOverlay = QApplication::focusWidget();
    // The source's under its pill from the row's leading edge, the target's from its trailing edge.
    const QPoint origin = m_layer->mapFrom(window(), mapTo(window(), QPoint(0, 0)));
    // The target panel's right edge lies 160 from the row's: at a row width of 500, x = 500 - 220
    // - 160 = 120.
    const int x = isSource ? 12 : width() - int(Mac_LanguageDropdown::panelWidth) - 160;
    dropdown->move(origin + QPoint(x, 50));
    m_layer->addOverlay(dropdown, overlayOrder(1000));
    return dropdown;
}

// Builds the menu together with the click catcher behind it. The library, settings and quit
// entries close the menu first and emit afterwards, so the host reacts with no menu open.
void Mac_LanguageSelectorRow::makeAppMenu()
{
    // The row's corner is mapped up to the window and from there down into the layer, because the
    // layer need not be an ancestor of the row. The window has to be an ancestor of both.
    const QPoint origin = m_layer->mapFrom(window(), mapTo(window(), QPoint(0, 0)));
    m_clickCatcher = new ClickCatcher([this] { closeAppMenu(); }, m_layer);
    m_clickCatcher->setGeometry(QRect(origin, clickCatcherSize));
    m_layer->addOverlay(m_clickCatcher, overlayOrder(1001));

    m_appMenu = new Mac_AppMenuPopover(m_showRecentSubmenu, m_layer);
    connect(m_appMenu, &Mac_AppMenuPopover::openRecentSubmenuRequested, this, [this] { setRecentSubmenuOpen(true); });
    connect(m_appMenu, &Mac_AppMenuPopover::scheduleCloseRecentSubmenuRequested, this,
            &Mac_LanguageSelectorRow::scheduleCloseRecentSubmenu);
    connect(m_appMenu, &Mac_AppMenuPopover::closeRecentSubmenuRequested, this, [this] { setRecentSubmenuOpen(false); });
    connect(m_appMenu, &Mac_AppMenuPopover::enterRecentSubmenuRequested, this,
            &Mac_LanguageSelectorRow::enterRecentSubmenu);
    connect(m_appMenu, &Mac_AppMenuPopover::libraryRequested, this, [this] {
        closeAppMenu();
        Q_EMIT libraryRequested();
    });
    connect(m_appMenu, &Mac_AppMenuPopover::settingsRequested, this, [this] {
        closeAppMenu();
        Q_EMIT settingsRequested();
    });
    connect(m_appMenu, &Mac_AppMenuPopover::quitRequested, this, [this] {
        closeAppMenu();
        Q_EMIT quitRequested();
    });
    connect(m_appMenu, &Mac_AppMenuPopover::closeRequested, this, &Mac_LanguageSelectorRow::closeAppMenu);
    // Its right edge 14 from the row's, its centre 117 below the row's top.
    const int menuHeight = m_appMenu->height();
    // Moving needs the top edge, hence half the height off the centre: a menu 180 high starts at
    // 117 - 90 = 27.
    m_appMenu->move(origin + QPoint(width() - 14 - Mac_AppMenuPopover::menuWidth, 117 - menuHeight / 2));
    m_layer->addOverlay(m_appMenu, overlayOrder(1100));
    // The arrows move through the menu, however it opened; opened from the keyboard, the keyboard
    // is on its first entry.
    m_focusBeforeOverlay = QApplication::focusWidget();
    if (m_focusBeforeOverlay == m_appMenuButton)
        m_appMenu->recentTranslationsRow()->setFocus(Qt::PopupFocusReason);
    else
        m_appMenu->setFocus(Qt::PopupFocusReason);
}

// The entries are taken from the view model once, at opening. Only the first shownCount go to the
// submenu, while the frame's height is computed from the full count.
void Mac_LanguageSelectorRow::makeRecentSubmenu()
{
    const QList<Mac_MainViewModel::RecentTranslation> all = m_viewModel.recentTranslations();
    auto *submenu = new Mac_RecentTranslationsSubmenu(all.mid(0, Mac_RecentTranslationsSubmenu::shownCount), m_layer);
    connect(submenu, &Mac_RecentTranslationsSubmenu::selected, this,
            [this](const Mac_MainViewModel::RecentTranslation &entry) {
                // Closing only hides the submenu for now, since removeOverlay() deletes it on a
                // later turn; that is what allows closing it from its own signal and still passing
                // the entry on.
                closeAppMenu();
                Q_EMIT recentTranslationSelected(entry);
            });
    // Entering the submenu cancels a close that was scheduled when the pointer left the menu;
    // leaving it schedules a new one.
    connect(submenu, &Mac_RecentTranslationsSubmenu::hoverChanged, this, [this](bool inside) {
        if (inside)
            setRecentSubmenuOpen(true);
        else
            scheduleCloseRecentSubmenu();
    });
    connect(submenu, &Mac_RecentTranslationsSubmenu::keyboardLeft, this, &Mac_LanguageSelectorRow::leaveRecentSubmenu);
    // Its frame 6 left of the menu and 34 below the row's top, as high as the count asks; the
    // surface keeps its own height in the middle of that frame.
    const QPoint origin = m_layer->mapFrom(window(), mapTo(window(), QPoint(0, 0)));
    const int frameHeight = Mac_RecentTranslationsSubmenu::frameHeight(all.size());
    const int right = width() - 14 - Mac_AppMenuPopover::menuWidth - 6;
    // Half the difference centres the surface: a frame of 200 around a submenu of 180 gives y = 34
    // + (200 - 180) / 2 = 44.
    submenu->move(
        origin
        + QPoint(right - Mac_RecentTranslationsSubmenu::submenuWidth, 34 + (frameHeight - submenu->height()) / 2));
    m_layer->addOverlay(submenu, overlayOrder(1099));
    m_recentSubmenu = submenu;
}

void Mac_LanguageSelectorRow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A popup shown again starts with nothing dropped down, and so with no old search.
    if (!m_showSourceDropdown && !m_showTargetDropdown && !m_showAppMenu)
        return;
    // Hiding the row does not pass through the toggles, so the flags are cleared here. The early
    // return above spares listeners a signal when nothing was open.
    m_showSourceDropdown = false;
    m_showTargetDropdown = false;
    setShowAppMenu(false);
    refresh();
    Q_EMIT popupsChanged();
}

// Brings the pills, the menu button and the swap control in line with the text and the flags. It
// leaves the overlays alone, so code that changes a flag must also emit popupsChanged.
void Mac_LanguageSelectorRow::refresh()
{
    const TranslatedText text = m_viewModel.translatedText();
    m_sourcePill->setLabel(pillLabel(text.source.languageCode()));
    // This runs at every piece of a streamed answer: a style set again lays the row out and paints
    // its control again, so it is set only when its flag changes.
    if (m_sourcePill->buttonStyle().isOn() != m_showSourceDropdown)
        m_sourcePill->setButtonStyle(Mac_LanguagePillButtonStyle(m_showSourceDropdown));
    m_targetPill->setLabel(pillLabel(text.target.languageCode()));
    if (m_targetPill->buttonStyle().isOn() != m_showTargetDropdown)
        m_targetPill->setButtonStyle(Mac_LanguagePillButtonStyle(m_showTargetDropdown));
    if (m_appMenuButton->buttonStyle().isOn() != m_showAppMenu)
        m_appMenuButton->setButtonStyle(Mac_AppMenuButtonStyle(m_showAppMenu));
    // A detected source is never swapped into the target.
    const bool canSwap = text.source.languageCode().has_value();
    // The two conditions are opposites, so one of the pair is shown and the other takes no room in
    // the row.
    m_swapButton->setVisible(canSwap);
    m_swapArrow->setVisible(!canSwap);
}

// In window coordinates and as of this call; a frame already handed to a dropdown does not follow
// a later layout change.
QRectF Mac_LanguageSelectorRow::frameInWindow(const QWidget *widget) const
{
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

// Opening clears the other popups' flags before setting its own, so the emit at the end exchanges
// them in one pass. If the recent submenu was open, setRecentSubmenuOpen() sends an earlier
// popupsChanged, at which only the submenu goes, because the menu's flag is still set.
void Mac_LanguageSelectorRow::toggleSourceDropdown()
{
    if (m_showSourceDropdown) {
        m_showSourceDropdown = false;
    } else {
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

// The dropdown flags are cleared whichever way the menu goes, as a dropdown and the menu are not
// open together.
void Mac_LanguageSelectorRow::toggleAppMenu()
{
    m_showSourceDropdown = false;
    m_showTargetDropdown = false;
    setRecentSubmenuOpen(false);
    setShowAppMenu(!m_showAppMenu);
    refresh();
    Q_EMIT popupsChanged();
}

// Called from the click catcher, the menu's entries and a pick in the submenu. With the menu
// already closed it changes no flag but still emits popupsChanged.
void Mac_LanguageSelectorRow::closeAppMenu()
{
    setRecentSubmenuOpen(false);
    setShowAppMenu(false);
    refresh();
    Q_EMIT popupsChanged();
}

// The caller has to follow with refresh() and popupsChanged. The menu's flag is written before the
// submenu's, so a signal sent for the submenu already finds the menu closed, and both overlays go
// in that pass.
void Mac_LanguageSelectorRow::setShowAppMenu(bool show)
{
    m_showAppMenu = show;
    // However the menu closes, its submenu goes with it.
    if (!show)
        setRecentSubmenuOpen(false);
}

// Runs while the dropdown is still open, so languageChanged is not sent here;
// sourceDropdownClosed() decides on that afterwards.
void Mac_LanguageSelectorRow::setSourceLanguage(const std::optional<QString> &code)
{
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

// Closes first, so a host that starts work on languageChanged finds the dropdown gone. The signal
// depends on the text's own record of a changed code, not on the fact that something was picked.
void Mac_LanguageSelectorRow::sourceDropdownClosed()
{
    dismissSourceDropdown();
    if (m_viewModel.translatedText().source.isLanguageCodeChanged())
        Q_EMIT languageChanged();
}

void Mac_LanguageSelectorRow::targetDropdownClosed()
{
    dismissTargetDropdown();
    if (m_viewModel.translatedText().target.isLanguageCodeChanged())
        Q_EMIT languageChanged();
}

// Closes without announcing a language change; it handles a dismissal and is also the first step
// after a pick.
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

// Both codes are read before either is written, and the pair goes to the view model in one call,
// so no state with the same language on both sides is stored in between: en to de becomes de to
// en. The button is hidden while the source has no code, so a click does not leave the target
// without one.
void Mac_LanguageSelectorRow::swapLanguages()
{
    TranslatedText text = m_viewModel.translatedText();
    const std::optional<QString> source = text.source.languageCode();
    const std::optional<QString> target = text.target.languageCode();
    text.source.setLanguageCode(target);
    text.target.setLanguageCode(source);
    m_viewModel.setTranslatedText(text);
}

// Cancels a pending close even when the flag already matches: a pointer that comes back in time
// finds the submenu still open, and without the cancel it would close under the pointer. The
// signal goes out only on a real change.
void Mac_LanguageSelectorRow::setRecentSubmenuOpen(bool open)
{
    if (m_closeRecentSubmenuTask)
        Scheduler::shared().cancel(*m_closeRecentSubmenuTask);
    m_closeRecentSubmenuTask.reset();
    if (m_showRecentSubmenu != open) {
        m_showRecentSubmenu = open;
        Q_EMIT popupsChanged();
    }
}

void Mac_LanguageSelectorRow::enterRecentSubmenu()
{
    setRecentSubmenuOpen(true);
    // The call above has emitted popupsChanged, and syncOverlays() created the submenu within it
    // if it was not there. Without a layer there is none, and the cast gives null.
    if (auto *submenu = qobject_cast<Mac_RecentTranslationsSubmenu *>(m_recentSubmenu.data()))
        submenu->focusFirstEntry();
}

void Mac_LanguageSelectorRow::leaveRecentSubmenu()
{
    setRecentSubmenuOpen(false);
    // Closing moves the keyboard from the submenu to the menu as a whole; this puts it on the
    // entry that the submenu belongs to.
    if (m_appMenu)
        m_appMenu->recentTranslationsRow()->setFocus(Qt::PopupFocusReason);
}

// Each request starts the delay anew, so the last one counts. The wait gives the pointer time to
// cross the gap of 6 between the menu and the submenu; a call of setRecentSubmenuOpen() in that
// time cancels the close.
void Mac_LanguageSelectorRow::scheduleCloseRecentSubmenu()
{
    if (m_closeRecentSubmenuTask)
        Scheduler::shared().cancel(*m_closeRecentSubmenuTask);
    m_closeRecentSubmenuTask
        = Scheduler::shared().schedule(recentSubmenuCloseDelay, [self = QPointer<Mac_LanguageSelectorRow>(this)] {
              // The scheduler is shared and not owned by this row, so the task checks that the row
              // still exists.
              if (!self)
                  return;
              // The task has run, so its handle is dropped first; a later call must not try to
              // cancel it.
              self->m_closeRecentSubmenuTask.reset();
              self->m_showRecentSubmenu = false;
              Q_EMIT self->popupsChanged();
          });
}

} // namespace quillbox
