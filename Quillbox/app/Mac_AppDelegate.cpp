/*
 * Runs the start-up sequence and answers links and the hot key. finishLaunching() installs the
 * cloud backends first, because the listener is added to whichever CloudAuth is shared at that
 * moment, and then sets up the hot key and the writing checker. The hot key and a later launch
 * without links both end in toggleMenuFromHotkey(), which changes the AppState flag and leaves the
 * popup to whoever watches it.
 */
#include "Quillbox/app/Mac_AppDelegate.h"

#include "Quillbox/app/MenuBarLog.h"
#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/checker/ui/Mac_OverlayController.h"
#include "Quillbox/platform/application/ApplicationActivation.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/cloud/CloudDocuments.h"
#include "Quillbox/platform/cloud/CloudOptions.h"
#include "Quillbox/platform/cloud/FirebaseCloudAuth.h"
#include "Quillbox/platform/cloud/FirebaseCloudDocuments.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/settings/Mac_UpdaterController.h"
#include "Quillbox/shell/AppState.h"
#include "Quillbox/shell/HotkeyCombo.h"
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"
#include "Quillbox/shell/Mac_MetaAppEventsService.h"
#include "Quillbox/store/SessionService.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace quillbox {

namespace {

// Kept for the process, not for a delegate: a second start-up, even by another delegate, finds the
// handle and adds no second listener.
std::optional<CloudAuth::ListenerHandle> s_authStateListenerHandle;
// Whether a start-up sequence made the writing checker's shared objects.
bool s_madeChecker = false;

const QString missingOptionsFile = QStringLiteral("Firebase config file is missing");
const QString unreadableOptionsFile = QStringLiteral("Couldn't Firebase load config file");

} // namespace

Mac_AppDelegate::Mac_AppDelegate(Mac_GlobalHotkeyService *hotkeyService, QObject *parent)
    : QObject(parent)
    , m_logger(QStringLiteral("AppDelegate"))
    , m_hotkeyService(hotkeyService ? hotkeyService : &Mac_GlobalHotkeyService::shared())
{
}

Mac_AppDelegate::~Mac_AppDelegate() = default;

const Logger &Mac_AppDelegate::logger() const
{
    return m_logger;
}

std::optional<CloudAuth::ListenerHandle> Mac_AppDelegate::authStateListenerHandle()
{
    return s_authStateListenerHandle;
}

void Mac_AppDelegate::finishLaunching()
{
    configureCloudServices();

    if (!s_authStateListenerHandle) {
        s_authStateListenerHandle
            = CloudAuth::shared().addStateListener([](CloudAuth &auth, const std::optional<CloudUser> &user) {
                  SessionService::handleAuthStateChange(auth, user);
              });
    }

    Mac_MetaAppEventsService::shared().logEvent(QString::fromLatin1(activationEventName));

    const QString stored = UserDefaults::standard().string(QString::fromLatin1(hotkeyDefaultsKey)).value_or(QString());
    // A missing setting becomes an empty string and goes through the same parser, so missing and
    // unparsable settings both end at the default combination.
    const HotkeyCombo combo = parseHotkeyCombo(stored).value_or(HotkeyCombo::defaultCombo());
    // Connected before the key is registered, so that even the first press finds its receiver.
    connect(m_hotkeyService, &Mac_GlobalHotkeyService::hotkeyPressed, this, &Mac_AppDelegate::toggleMenuFromHotkey);
    m_hotkeyService->installHandlerIfNeeded();
    m_hotkeyService->registerHotkey(combo);

    // Set before the shared objects are first used here, so resetForTesting() knows there is
    // something to delete.
    s_madeChecker = true;
    // The overlay follows the engine before the engine is wired, so it is already in place for
    // whatever the wiring sets off.
    Mac_OverlayController::shared().follow(Mac_CheckerEngine::shared());
    Mac_CheckerEngine::shared().wire();
    Mac_UpdaterController::shared();
}

void Mac_AppDelegate::resetForTesting()
{
    s_authStateListenerHandle.reset();
    // Reads and clears the flag in one step, so a second reset without a start-up in between
    // deletes nothing.
    if (!std::exchange(s_madeChecker, false))
        return;
    // The followers first: the overlay draws for the engine, which works through the stores.
    delete &Mac_OverlayController::shared();
    delete &Mac_CheckerEngine::shared();
    delete &Mac_CheckerSettingsStore::shared();
    delete &Mac_CheckerCustomRulesStore::shared();
    delete &Mac_CheckerIgnoreWordsStore::shared();
}

void Mac_AppDelegate::openURLs(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls)
        SessionService::handleDeepLink(url);
}

void Mac_AppDelegate::openLaunch(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        toggleMenuFromHotkey();
    else
        openURLs(urls);
}

void Mac_AppDelegate::configureCloudServices()
{
    const QString name = InfoDictionary::main().value(QString::fromLatin1(optionsFileKey));
    const QFileInfo file(QDir(InfoDictionary::resourceDirectory()), name + QStringLiteral(".plist"));
    // Without the test for an empty name, a file called just .plist would be accepted. Either
    // failure returns before anything is installed, so the shared backends stay as they were.
    if (name.isEmpty() || !file.isFile()) {
        m_logger.logAndReport(missingOptionsFile);
        return;
    }
    const std::optional<CloudOptions> options = CloudOptions::fromFile(file.filePath());
    if (!options) {
        m_logger.logAndReport(unreadableOptionsFile);
        return;
    }
    // Both backends are complete before either is installed.
    m_cloudAuth = std::make_unique<FirebaseCloudAuth>(*options);
    m_cloudDocuments = std::make_unique<FirebaseCloudDocuments>(
        FirebaseCloudDocuments::Configuration{.projectId = options->projectId, .tokens = {}});
    // Just the plain pointers are passed on; ownership stays with this delegate, so it has to
    // outlive the use of the shared backends.
    CloudAuth::setShared(m_cloudAuth.get());
    CloudDocuments::setShared(m_cloudDocuments.get());
}

void Mac_AppDelegate::toggleMenuFromHotkey()
{
    AppState &state = AppState::shared();
    const bool old = state.isMenuPresented();
    if (old) {
        state.setMenuPresented(false);
    } else {
        // Activation comes before the flag, because setting the flag can show the popup at once,
        // and the popup wants the keyboard focus.
        ApplicationActivation::shared().activateIgnoringOtherApps();
        state.setMenuPresented(true);
    }
    // The flag is read again rather than assumed, so the log shows the state that really resulted.
    qCDebug(menuBarLog, "hotkey toggle isMenuPresented: %d -> %d", old, state.isMenuPresented());
}

} // namespace quillbox
