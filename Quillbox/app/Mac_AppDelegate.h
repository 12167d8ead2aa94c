#pragma once

#include "Quillbox/core/Logger.h"
#include "Quillbox/platform/cloud/CloudAuth.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace quillbox {

class CloudDocuments;
class Mac_GlobalHotkeyService;

// The program's start-up and the links it is asked to open. finishLaunching() runs once, when the
// application object is up; later launches hand their links to openURLs(). GUI thread only.
class Mac_AppDelegate : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_AppDelegate)

public:
    static constexpr auto optionsFileKey = "FIREBASE_FILE_NAME";
    static constexpr auto hotkeyDefaultsKey = "macGlobalHotkey";
    static constexpr auto activationEventName = "fb_mobile_activate_app";

    // Without a hot-key service, Mac_GlobalHotkeyService::shared(). The options file is a resource
    // of the bundle (InfoDictionary::resourceDirectory()).
    explicit Mac_AppDelegate(Mac_GlobalHotkeyService *hotkeyService = nullptr, QObject *parent = nullptr);
    ~Mac_AppDelegate() override;

    // The start-up sequence, in order: the cloud backends, the authentication-state listener, the
    // activation event, the hot key.
    void finishLaunching();
    // Hands each link, in order, to the sign-in deep-link handler.
    void openURLs(const QList<QUrl> &urls);
    // A later launch of the program: its links go to openURLs; a launch without any (from the desktop's
    // list of applications, or a shortcut bound to the command) opens or closes the popup as the hot key does.
    void openLaunch(const QList<QUrl> &urls);

    // Installs the Firebase backends when the options file reads as options; otherwise logs and
    // reports why and leaves the embedded backends in place.
    void configureCloudServices();
    // Opens the popup (activating the program first) or closes it.
    static void toggleMenuFromHotkey();

    // The process-wide listener's handle; none until the first start-up sequence added it.
    static std::optional<CloudAuth::ListenerHandle> authStateListenerHandle();
    // For the tests' cases, each with services of its own: undoes what the start-up sequences left
    // for the whole process. The writing checker's overlay, engine and cloud-backed stores go (the
    // next start-up makes them again over the services of then) and the listener's handle is
    // forgotten. Call it while the services they were made with still live.
    static void resetForTesting();
    const Logger &logger() const;

private:
    Logger m_logger;
    Mac_GlobalHotkeyService *m_hotkeyService;
    // The Firebase backends installed as the shared ones live as long as the delegate.
    std::unique_ptr<CloudAuth> m_cloudAuth;
    std::unique_ptr<CloudDocuments> m_cloudDocuments;
};

} // namespace quillbox
