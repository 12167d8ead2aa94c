#pragma once

#include "Quillbox/app/Mac_AppDelegate.h"
#include "Quillbox/design/ColorScheme.h"
#include "Quillbox/shell/Mac_RegularWindowID.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>

class QSystemTrayIcon;
class QWidget;

namespace quillbox {

class AppState;
class Mac_MainView;
class Mac_MenuBarPopupWindow;

// The application object: the delegate, the shared application state, the tray icon with the
// translator popup, and the four regular windows opened by scene, one instance each.
// GUI thread only; one per process.
class Brindlex_MacApp : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Brindlex_MacApp)

public:
    enum class Resizability {
        // The window manager's default.
        automatic,
        // At least the content's minimum size.
        contentMinSize,
        // Exactly the content's size.
        contentSize,
    };
    // One regular window. Its content is made anew at each opening; a factory that gives none
    // means the window does not exist yet, and opening it does nothing.
    struct Scene {
        Mac_RegularWindowID id;
        QString identifier;
        QString title;
        Resizability resizability;
        std::function<QWidget *()> content;
    };

    // Without a delegate, one over the shared hot-key service and the program's folder.
    explicit Brindlex_MacApp(std::unique_ptr<Mac_AppDelegate> delegate = nullptr, QObject *parent = nullptr);
    ~Brindlex_MacApp() override;

    // The one application object while it lives; nullptr otherwise.
    static Brindlex_MacApp *current();

    // Shows the tray icon, runs the start-up sequence and makes the popup.
    void finishLaunching();

    Mac_AppDelegate &appDelegate() const;
    AppState &appState() const;

    // The scene list, in declared order.
    const QList<Scene> &scenes() const;
    // Opens the scene's window, or brings back the open one, then fronts it. False when the
    // window's content does not exist yet.
    bool openWindow(Mac_RegularWindowID id);
    QWidget *openedWindow(Mac_RegularWindowID id) const;

    void closeMenuBarPopover();
    // None until the start-up sequence has run.
    Mac_MenuBarPopupWindow *popupWindow() const;
    Mac_MainView *menuBarContent() const;
    QSystemTrayIcon *trayIcon() const;

    // The tray artwork for the panel's appearance, 16 points high.
    static QIcon menuBarIcon(ColorScheme scheme);
    // An image's size at 16 points high, its aspect kept.
    static QSizeF menuBarIconSize(const QSizeF &imageSize);

    // The regular windows' contents.
    static QWidget *imageTranslateWindowContent();
    static QWidget *settingsWindowContent();
    static QWidget *libraryWindowContent();
    static QWidget *checkerOnboardingWindowContent();

protected:
    // The tray artwork follows the desktop's palette when it changes while running.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Scene &scene(Mac_RegularWindowID id) const;
    void rebuildLibrary();
    void makePopup();

    std::unique_ptr<Mac_AppDelegate> m_appDelegate;
    AppState &m_appState;
    QList<Scene> m_scenes;
    Mac_MainView *m_mainView = nullptr;
    std::unique_ptr<Mac_MenuBarPopupWindow> m_popupWindow;
    QSystemTrayIcon *m_trayIcon;
    QHash<Mac_RegularWindowID, QPointer<QWidget>> m_windows;
};

} // namespace quillbox
