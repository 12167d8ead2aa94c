/*
 * Keeps a tray icon, the popup it toggles and four regular windows made on demand from a scene
 * table. The menu flag in the shared AppState is the hub: tray clicks and close requests just
 * change the flag, and a connection to its change signal shows or hides the popup.
 * finishLaunching() comes after construction and runs the delegate's start-up before it makes the
 * popup. openWindow() builds a window from its scene when none is open and reuses it until closing
 * destroys it.
 */
#include "Quillbox/app/Brindlex_MacApp.h"

#include "Quillbox/app/Mac_MenuBarPopupWindow.h"
#include "Quillbox/checker/model/Mac_CheckerOnboardingCoordinator.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/SymbolIcon.h"
#include "Quillbox/insight/ui/Mac_ImageTranslateView.h"
#include "Quillbox/library/ui/Mac_LibraryView.h"
#include "Quillbox/platform/display/DesktopCompositor.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "Quillbox/settings/Mac_CheckerOnboardingPresenter.h"
#include "Quillbox/settings/Mac_CheckerOnboardingView.h"
#include "Quillbox/settings/Mac_SettingsView.h"
#include "Quillbox/shell/AppState.h"
#include "Quillbox/shell/Mac_RegularWindowSessionModifier.h"
#include "Quillbox/shell/RegularWindowRegistry.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentLanguageStore.h"
#include "Quillbox/translator/ui/Mac_MainView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

// The artwork lives in a static library; naming it keeps the linker from dropping it.
static void initAppResources()
{
    // The macro declares a function of its own, so it has to be expanded outside any namespace;
    // that is why this helper stands above quillbox.
    Q_INIT_RESOURCE(app);
}

namespace quillbox {

namespace {

// Set by the constructor and cleared by the destructor, so a callback that may run without an
// application object can test it for null.
Brindlex_MacApp *s_current = nullptr;

// Opening a regular window closes the popup, whichever path opened it.
class AppearanceWatcher : public QObject
{
public:
    // The watcher is a child of the window it filters, so it is destroyed with that window and
    // needs no other owner.
    AppearanceWatcher(QWidget *window, std::function<void()> onAppear)
        : QObject(window)
        , m_onAppear(std::move(onAppear))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window shown minimised gets a Show event too, but it covers nothing, so the popup may
        // stay.
        if (event->type() == QEvent::Show && !static_cast<QWidget *>(watched)->isMinimized())
            m_onAppear();
        // False lets the event go on to the window, which still has to handle its own showing.
        return false;
    }

private:
    std::function<void()> m_onAppear;
};

// The screen holding the pointer, where every window opens.
QScreen *screenUnderPointer()
{
    // screenAt() gives null when the pointer lies on no screen, as in a gap between monitors of
    // different heights. With no screens at all the fallback is null as well, so the caller tests
    // the result.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Puts the content in the window. Content whose minimum does not fit the available area of the
// window's screen keeps that minimum inside a scroll area, so the window can be as small as the area.
void setWindowContent(QWidget *window, QWidget *content)
{
    QWidget *shown = content;
    const QScreen *screen = window->screen();
    // minimumSize() holds just what was set explicitly, while minimumSizeHint() comes from the
    // content's layout, so the larger of the two in each direction counts. Without a screen the
    // available size equals the need and no scroll area is made.
    const QSize needed = content->minimumSize().expandedTo(content->minimumSizeHint());
    const QSize available = screen ? screen->availableGeometry().size() : needed;
    // One direction is enough: content needing 700x900 on an area of 1440x860 is wrapped because
    // 900 exceeds 860, although its width fits.
    if (needed.width() > available.width() || needed.height() > available.height()) {
        auto *scroller = new QScrollArea;
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setAutoFillBackground(false);
        scroller->viewport()->setAutoFillBackground(false);
        scroller->setWidget(content);
        shown = scroller;
    }
    window->layout()->addWidget(shown);
}

// Centres the window, at least as large as its content asks, in the available area of its screen; a window
// larger than the area takes all of it.
void placeOnScreen(QWidget *window, QSize least)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The order matters: growing to the least size comes first and the screen's limit last, so the
    // screen wins. A window of 800x600 with a least size of 900x500 on an area of 1440x860 becomes
    // 900x600.
    QRect frame(QPoint(), window->size().expandedTo(least).boundedTo(available.size()));
    frame.moveCenter(available.center());
    window->resize(frame.size());
    window->move(frame.topLeft());
}

// Escape and the platform's Close keys (Ctrl+W) close the window, after whatever overlay inside it
// takes Escape first.
void closeOnKeys(QWidget *window)
{
    // A platform can bind several key sequences to Close, so each one gets a shortcut of its own.
    QList<QKeySequence> closing = QKeySequence::keyBindings(QKeySequence::Close);
    closing.append(QKeySequence(Qt::Key_Escape));
    for (const QKeySequence &keys : std::as_const(closing)) {
        auto *shortcut = new QShortcut(keys, window);
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}

} // namespace

// Takes over the delegate if one is given. The scenes' factories are static members, so the table
// holds no pointer back to this object. Nothing is shown yet: the tray icon stays hidden until
// finishLaunching().
Brindlex_MacApp::Brindlex_MacApp(std::unique_ptr<Mac_AppDelegate> delegate, QObject *parent)
    : QObject(parent)
    , m_appDelegate(delegate ? std::move(delegate) : std::make_unique<Mac_AppDelegate>())
    , m_appState(AppState::shared())
    , m_scenes({
          {Mac_RegularWindowID::imageTranslate, QStringLiteral("ImageTranslate"), tr("Image Translation"),
           Resizability::automatic, &Brindlex_MacApp::imageTranslateWindowContent},
          {Mac_RegularWindowID::settings, QStringLiteral("SettingsView"), tr("Quillbox Settings"),
           Resizability::contentMinSize, &Brindlex_MacApp::settingsWindowContent},
          {Mac_RegularWindowID::library, QStringLiteral("LibraryView"), tr("Library"), Resizability::automatic,
           &Brindlex_MacApp::libraryWindowContent},
          {Mac_RegularWindowID::checkerOnboarding, QStringLiteral("CheckerOnboarding"), QString(),
           Resizability::contentSize, &Brindlex_MacApp::checkerOnboardingWindowContent},
      })
{
    // s_current has room for one object: a second would replace the first here and set the pointer
    // to null when it goes, while the first still lives.
    Q_ASSERT(!s_current);
    s_current = this;
    CoreDataController::shared();

    // menuBarIcon() registers the app resources on its first call, so it runs before the window
    // icon is loaded from a resource path below.
    m_trayIcon = new QSystemTrayIcon(menuBarIcon(Appearance::current()), this);
    m_trayIcon->setToolTip(QStringLiteral("Quillbox"));
    // Installed after the tray icon exists, because the filter uses m_trayIcon as soon as a
    // palette change arrives.
    QCoreApplication::instance()->installEventFilter(this);
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/app/quillbox.svg")));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activation reasons, such as a double click, a middle click or a request for a
        // context menu, leave the popup as it is.
        if (reason == QSystemTrayIcon::Trigger)
            m_appState.setMenuPresented(!m_appState.isMenuPresented());
    });

    // The popup follows the flag; the flag follows the popup closing itself (Escape, a click elsewhere).
    connect(&m_appState, &AppState::isMenuPresentedChanged, this, [this](bool presented) {
        // The flag can change before the popup is made. Nothing is lost then, since
        // finishLaunching() reads the flag again once the popup exists.
        if (!m_popupWindow)
            return;
        if (presented)
            m_popupWindow->present();
        else
            m_popupWindow->hide();
    });
    connect(&m_appState, &AppState::libraryOpenRequestChanged, this, &Brindlex_MacApp::rebuildLibrary);
    // Behind the tray icon, for as long as it lives.
    new Mac_CheckerOnboardingPresenter(
        Mac_CheckerOnboardingCoordinator::shared(), [this] { openWindow(Mac_RegularWindowID::checkerOnboarding); },
        this);
}

Brindlex_MacApp::~Brindlex_MacApp()
{
    // The windows have no parent, so nothing else deletes them when this object goes. Entries of
    // windows closed earlier are null by now, and deleting null does nothing.
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
    s_current = nullptr;
}

Brindlex_MacApp *Brindlex_MacApp::current()
{
    return s_current;
}

void Brindlex_MacApp::finishLaunching()
{
    m_trayIcon->show();
    m_appDelegate->finishLaunching();
    // The popup's content uses the cloud backends, which the start-up sequence chose.
    makePopup();
    // Catches up with a flag set while there was no popup, for instance by a hot key pressed
    // during start-up, which the change handler had to skip.
    if (m_appState.isMenuPresented())
        m_popupWindow->present();
}

void Brindlex_MacApp::makePopup()
{
    m_mainView = new Mac_MainView({
        .appState = &m_appState,
        .modelContext = &RecentLanguageStore::shared(),
        .openWindow = [this](Mac_RegularWindowID id) { openWindow(id); },
        .speechSynthesizer = nullptr,
    });
    // The popup's layout makes the view a child of the popup, so m_mainView is a plain pointer
    // that is valid as long as m_popupWindow lives.
    m_popupWindow = std::make_unique<Mac_MenuBarPopupWindow>(m_mainView);
    m_popupWindow->setWindowTitle(QStringLiteral("Quillbox"));
    connect(m_popupWindow.get(), &Mac_MenuBarPopupWindow::closeRequested, this, &Brindlex_MacApp::closeMenuBarPopover);

    m_popupWindow->setTrayIconFrame([this] {
        // An empty rectangle tells the popup that there is no icon to hang from, and it goes to
        // the top right of the screen.
        return QSystemTrayIcon::isSystemTrayAvailable() && m_trayIcon->isVisible() ? m_trayIcon->geometry() : QRect();
    });
    // A click on the icon takes the activation from an open popup before the click's own toggle
    // arrives. If the popup asked to be closed at that point, the flag would already be false and
    // the toggle would open it again.
    m_popupWindow->setPressOnTrayIcon([this] { return m_trayIcon->geometry().contains(QCursor::pos()); });
}

Mac_AppDelegate &Brindlex_MacApp::appDelegate() const
{
    return *m_appDelegate;
}

AppState &Brindlex_MacApp::appState() const
{
    return m_appState;
}

const QList<Brindlex_MacApp::Scene> &Brindlex_MacApp::scenes() const
{
    return m_scenes;
}

const Brindlex_MacApp::Scene &Brindlex_MacApp::scene(Mac_RegularWindowID id) const
{
    // The result is dereferenced without a test for the end, so the id must have a row in
    // m_scenes; a new window id needs its row there before anything opens it.
    return *std::find_if(m_scenes.begin(), m_scenes.end(), [id](const Scene &scene) { return scene.id == id; });
}

QWidget *Brindlex_MacApp::openedWindow(Mac_RegularWindowID id) const
{
    // An id never opened gives a null pointer, and so does a window that was closed, because
    // QPointer clears itself when the widget is destroyed. Both read as not open.
    return m_windows.value(id).data();
}

bool Brindlex_MacApp::openWindow(Mac_RegularWindowID id)
{
    QWidget *window = openedWindow(id);
    if (!window) {
        const Scene &entry = scene(id);
        QWidget *content = entry.content();
        if (!content)
            return false;
        window = new QWidget(nullptr, Qt::Window);
        // Closing destroys the window and its content, so the next opening builds both anew.
        window->setAttribute(Qt::WA_DeleteOnClose);
        // A content that draws its own rounded surface gets round corners where a compositor shows what
        // lies behind them; without one the window stays opaque and the content squares its corners.
        if (content->testAttribute(Qt::WA_TranslucentBackground) && DesktopCompositor::isCompositing())
            window->setAttribute(Qt::WA_TranslucentBackground);
        window->setWindowTitle(entry.title);
        // The screen is chosen before the content goes in, because setWindowContent() and
        // placeOnScreen() both measure against window->screen().
        if (QScreen *screen = screenUnderPointer())
            window->setScreen(screen);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        setWindowContent(window, content);
        switch (entry.resizability) {
        case Resizability::automatic:
            break;
        case Resizability::contentMinSize:
            layout->setSizeConstraint(QLayout::SetMinimumSize);
            break;
        case Resizability::contentSize:
            layout->setSizeConstraint(QLayout::SetFixedSize);
            break;
        }
        new AppearanceWatcher(window, [this] { closeMenuBarPopover(); });
        // The other two windows get no closing shortcuts from here.
        if (id == Mac_RegularWindowID::library || id == Mac_RegularWindowID::settings)
            closeOnKeys(window);
        Mac_RegularWindowSessionModifier::install(window, id);
        // Gives the window its layout's size first, since placeOnScreen() starts from
        // window->size().
        window->adjustSize();
        // The content's chrome raises the window to its minimum once shown; place it at that size already.
        placeOnScreen(window, content->minimumSize());
        m_windows.insert(id, window);
    }
    window->show();
    bringRegularWindowToFront(id);
    return true;
}

void Brindlex_MacApp::rebuildLibrary()
{
    QWidget *window = openedWindow(Mac_RegularWindowID::library);
    if (!window)
        return;
    // The new view is made before the old one is touched, so the window keeps its content if the
    // factory gives none.
    QWidget *content = libraryWindowContent();
    if (!content)
        return;
    QLayout *layout = window->layout();
    // takeAt() hands over the layout item but leaves its widget a child of the window, so both are
    // deleted. When the content sat in a scroll area, deleting that takes the content with it.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Decides afresh whether a scroll area is needed, as the window may have moved to another
    // screen since it was opened.
    setWindowContent(window, content);
}

void Brindlex_MacApp::closeMenuBarPopover()
{
    // Hiding is left to the connection on the flag, so that the flag and the popup stay in step.
    m_appState.setMenuPresented(false);
}

Mac_MenuBarPopupWindow *Brindlex_MacApp::popupWindow() const
{
    return m_popupWindow.get();
}

Mac_MainView *Brindlex_MacApp::menuBarContent() const
{
    return m_mainView;
}

QSystemTrayIcon *Brindlex_MacApp::trayIcon() const
{
    return m_trayIcon;
}

bool Brindlex_MacApp::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees the events of other objects too, hence the test of
    // the receiver before the event's type.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        m_trayIcon->setIcon(menuBarIcon(Appearance::current()));
    return QObject::eventFilter(watched, event);
}

QSizeF Brindlex_MacApp::menuBarIconSize(const QSizeF &imageSize)
{
    // Also keeps a zero width or height out of the divisions below.
    if (imageSize.isEmpty())
        return {16, 16};
    // An image of 44x22 has a ratio of 0.5 and comes out as 32x16.
    const qreal ratio = imageSize.height() / imageSize.width();
    return {16 / ratio, 16};
}

QIcon Brindlex_MacApp::menuBarIcon(ColorScheme scheme)
{
    // A static local is initialised once, on the first call, and before the renderer looks up its
    // file.
    static const bool resources = (initAppResources(), true);
    Q_UNUSED(resources);
    QSvgRenderer renderer(scheme == ColorScheme::dark ? QStringLiteral(":/app/MenuBarIcon-dark.svg")
                                                      : QStringLiteral(":/app/MenuBarIcon.svg"));
    QIcon icon;
    const QSizeF size = renderer.isValid() ? menuBarIconSize(renderer.defaultSize()) : QSizeF(16, 16);
    // One pixmap for normal and one for doubled screens: a size of 20x16 gives 20x16 and 40x32
    // pixels. The device pixel ratio lets both be painted in the same 20x16 coordinates.
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap((size * scale).toSize());
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        if (renderer.isValid()) {
            renderer.render(&painter, QRectF(QPointF(), size));
        } else {
            const QColor ink = scheme == ColorScheme::dark ? Qt::white : Qt::black;
            SymbolIcon::paint(painter, QStringLiteral("character.book.closed"), QRectF(QPointF(), size), ink);
        }
        // Painting has to end before the pixmap is handed to the icon, and the painter would
        // otherwise stay active on it until the end of the loop body.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QWidget *Brindlex_MacApp::imageTranslateWindowContent()
{
    return new Mac_ImageTranslateView(AppState::shared());
}

QWidget *Brindlex_MacApp::settingsWindowContent()
{
    Mac_SettingsView::Options options;
    // Captures nothing and looks up the application object when called, so the settings view also
    // works where no such object exists.
    options.checker.openOnboarding = [] {
        if (Brindlex_MacApp *app = current())
            app->openWindow(Mac_RegularWindowID::checkerOnboarding);
    };
    return new Mac_SettingsView(options);
}

QWidget *Brindlex_MacApp::libraryWindowContent()
{
    return new Mac_LibraryView();
}

QWidget *Brindlex_MacApp::checkerOnboardingWindowContent()
{
    return new Mac_CheckerOnboardingView({});
}

} // namespace quillbox
