#pragma once

#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <chrono>
#include <optional>

namespace quillbox {

class Mac_AppMenuPopover;
class Mac_LanguageDropdown;
class Mac_PopupOverlayLayer;
class ModifiedView;
class StyledButton;

// The strip at the top of the translator popup: the source pill, the swap control, the target
// pill and the trigger of the popup's own menu. It owns the open state of everything that drops
// down from it (the two language dropdowns, the app menu and its recent-translations submenu):
// at most one of the three is open, and the submenu only with the menu. Swapping never
// translates; a dropdown that closes after changing its language emits languageChanged. An
// overlay that closes gives the keyboard back to where it was before it opened; hiding the row
// closes them all.
class Mac_LanguageSelectorRow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LanguageSelectorRow)

public:
    static constexpr std::chrono::milliseconds recentSubmenuCloseDelay{120};

    // Where the app menu's click catcher reaches, from the row's top left.
    static constexpr QSize clickCatcherSize{560, 700};

    explicit Mac_LanguageSelectorRow(Mac_MainViewModel &viewModel, QWidget *parent = nullptr);
    ~Mac_LanguageSelectorRow() override;

    // The layer the dropdowns, the menu and its submenu are drawn in while their flags are on.
    void setOverlayLayer(Mac_PopupOverlayLayer *layer);
    Mac_LanguageDropdown *sourceDropdown() const;
    Mac_LanguageDropdown *targetDropdown() const;
    Mac_AppMenuPopover *appMenu() const;
    QWidget *clickCatcher() const;
    QWidget *recentSubmenu() const;

    bool showSourceDropdown() const { return m_showSourceDropdown; }
    bool showTargetDropdown() const { return m_showTargetDropdown; }
    bool showAppMenu() const { return m_showAppMenu; }
    bool showRecentSubmenu() const { return m_showRecentSubmenu; }
    // The pills' frames in the popup's coordinates.
    QRectF sourcePillFrame() const;
    QRectF targetPillFrame() const;

    void toggleSourceDropdown();
    void toggleTargetDropdown();
    void toggleAppMenu();
    void closeAppMenu();
    void setSourceLanguage(const std::optional<QString> &code);
    void setTargetLanguage(const std::optional<QString> &code);
    // The dropdowns' selection callbacks: close, and translate again when the language changed.
    void sourceDropdownClosed();
    void targetDropdownClosed();
    void dismissSourceDropdown();
    void dismissTargetDropdown();
    void swapLanguages();
    void setRecentSubmenuOpen(bool open);
    void scheduleCloseRecentSubmenu();
    // The keyboard into the submenu (opened if need be), and out of it back to its entry in the menu.
    void enterRecentSubmenu();
    void leaveRecentSubmenu();

    StyledButton *sourcePill() const { return m_sourcePill; }
    StyledButton *targetPill() const { return m_targetPill; }
    StyledButton *swapButton() const { return m_swapButton; }
    StyledButton *appMenuButton() const { return m_appMenuButton; }

protected:
    void hideEvent(QHideEvent *event) override;

Q_SIGNALS:
    // Any of the four open flags changed; the popup's overlays follow.
    void popupsChanged();
    // The app menu's entries, once the menu is closed (onSettings, onLibrary, onQuit).
    void settingsRequested();
    void libraryRequested();
    void quitRequested();
    // A recent translation was chosen in the submenu, once the menu is closed (onSelectRecentTranslation).
    void recentTranslationSelected(const Mac_MainViewModel::RecentTranslation &entry);
    // A dropdown closed after changing its language (onLanguageChanged).
    void languageChanged();

private:
    void refresh();
    void syncOverlays();
    Mac_LanguageDropdown *makeLanguageDropdown(bool isSource);
    void makeAppMenu();
    void makeRecentSubmenu();
    void setShowAppMenu(bool show);
    QRectF frameInWindow(const QWidget *widget) const;

    Mac_MainViewModel &m_viewModel;
    bool m_showSourceDropdown = false;
    bool m_showTargetDropdown = false;
    bool m_showAppMenu = false;
    bool m_showRecentSubmenu = false;
    std::optional<Scheduler::TimerId> m_closeRecentSubmenuTask;
    StyledButton *m_sourcePill;
    StyledButton *m_swapButton;
    ModifiedView *m_swapArrow;
    StyledButton *m_targetPill;
    StyledButton *m_appMenuButton;
    QPointer<Mac_PopupOverlayLayer> m_layer;
    QPointer<Mac_LanguageDropdown> m_sourceDropdown;
    QPointer<Mac_LanguageDropdown> m_targetDropdown;
    QPointer<QWidget> m_clickCatcher;
    QPointer<Mac_AppMenuPopover> m_appMenu;
    QPointer<QWidget> m_recentSubmenu;
    QPointer<QWidget> m_focusBeforeOverlay;
};

} // namespace quillbox
