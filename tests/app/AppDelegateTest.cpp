/*
 * Drives the application delegate through start-up, sign-in links and the hot key's toggle, with
 * fakes for the display, the authentication service, the keychain and error reporting. Tests that
 * make a delegate first write an Info.json and point QUILLBOX_INFO at it, because start-up takes
 * its options file from there. Much of the state is process-wide (defaults, information
 * dictionary, cloud services, popup state), so the fixture clears part of it and the tests set the
 * rest before relying on it. Results are read back from what the fakes recorded.
 */
#include "Quillbox/app/Mac_AppDelegate.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/cloud/CloudDocuments.h"
#include "Quillbox/platform/cloud/FirebaseCloudAuth.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/shell/AppState.h"
#include "Quillbox/shell/HotkeyCombo.h"
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"
#include "Quillbox/store/SessionService.h"
#include "Quillbox/store/SignInConfirmation.h"
#include "app/StartUpReset.h"
#include "support/FakeCloudAuth.h"
#include "support/FakeGlobalHotKeys.h"
#include "support/MemoryKeychain.h"
#include "support/MessageRecorder.h"
#include "support/RecordingErrorReporter.h"
#include "support/SpinUntil.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace quillbox;
using namespace quillbox::test;

namespace {

// These three keys are enough for start-up to choose the Firebase backend, as the "options" case
// below expects.
const QByteArray validOptions = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>API_KEY</key><string>AIza-test</string>
<key>PROJECT_ID</key><string>demo-quillbox</string>
<key>GOOGLE_APP_ID</key><string>1:1:ios:1</string>
</dict></plist>)";

// Says yes to every sign-in link the program did not ask for.
class AlwaysConfirm : public SignInConfirmation
{
public:
    // Registers itself for its own lifetime only. The tests declare it before the delegate, so it
    // is destroyed after it and is still there while links are handled.
    AlwaysConfirm() { SessionService::setSignInConfirmation(this); }
    ~AlwaysConfirm() override { SessionService::setSignInConfirmation(nullptr); }
    QCoro::Task<bool> confirmSignIn() override { co_return true; }
};

// A private information dictionary with its resources beside it, a hot-key service over a pretend display,
// a scripted authentication service and a recording error reporter.
class AppDelegateTest : public testing::Test
{
protected:
    // Defaults outlive a test, so a combination stored by an earlier one would otherwise be
    // registered here.
    AppDelegateTest() { UserDefaults::standard().remove(QString::fromLatin1(Mac_AppDelegate::hotkeyDefaultsKey)); }
    ~AppDelegateTest() override
    {
        // The variable goes first and the reload second; the other way round the dictionary would
        // be read again from this test's folder, which is about to be deleted.
        qunsetenv("QUILLBOX_INFO");
        InfoDictionary::reload();
        CloudDocuments::setShared(nullptr);
    }

    // Info.json naming the options file (nothing named when none), and the file itself when given.
    void writeResources(std::optional<QString> optionsName, std::optional<QByteArray> optionsFile)
    {
        QJsonObject info;
        // No name leaves the key out, while an empty name writes it with an empty string; the
        // cases below test the two separately.
        if (optionsName)
            info.insert(QString::fromLatin1(Mac_AppDelegate::optionsFileKey), *optionsName);
        QFile json(folder.filePath(QStringLiteral("Info.json")));
        // A failed ASSERT returns from this helper only: the test is marked as failed, but its
        // body goes on.
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(QJsonDocument(info).toJson());
        // Closed before the reload, so that the whole text is on disk when it is read.
        json.close();
        qputenv("QUILLBOX_INFO", json.fileName().toUtf8());
        InfoDictionary::reload();
        if (optionsName && optionsFile) {
            // The name in Info.json has no extension: "GoogleService-Info" stands for
            // GoogleService-Info.plist beside it. Without file contents nothing is written, which
            // gives the named but absent case.
            QFile plist(folder.filePath(*optionsName + QStringLiteral(".plist")));
            ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
            plist.write(*optionsFile);
        }
    }

    // Start-up may report other things as well; filtering by this word keeps them out of the
    // comparison.
    QStringList firebaseReports() const
    {
        QStringList messages;
        for (const RecordingErrorReporter::Report &report : reporter.reports()) {
            if (report.message.contains(QStringLiteral("Firebase")))
                messages.append(report.message);
        }
        return messages;
    }

    QTemporaryDir folder;
    FakeCloudAuth auth;
    StartUpReset startUpReset;
    MemoryKeychain keychain;
    RecordingErrorReporter reporter;
    FakeGlobalHotKeys hotKeys;
    // Declared after hotKeys, whose address it is given, so that it is destroyed first.
    Mac_GlobalHotkeyService hotkeyService{&hotKeys};
};

TEST_F(AppDelegateTest, TheStoredHotKeyIsRegisteredOrElseShiftOptionT)
{
    writeResources(std::nullopt, std::nullopt);
    struct Case {
        std::optional<QString> stored;
        quint32 keyCode;
        quint32 modifiers;
    };
    // The stored form is key code and modifiers in decimal: "17:2560" is key 17 with 0x0A00, that
    // is 0x0200 for shift plus 0x0800 for option. Unreadable text falls back to the same pair.
    // "0:256" shows that key code 0 is a real key and not taken for a missing value.
    const Case cases[] = {
        {std::nullopt, 17, 0x0A00},
        {QStringLiteral("17:2560"), 17, 0x0A00},
        {QStringLiteral("abc"), 17, 0x0A00},
        {QStringLiteral("0:256"), 0, 0x0100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("(nothing)")).toStdString());
        const QString key = QString::fromLatin1(Mac_AppDelegate::hotkeyDefaultsKey);
        if (c.stored)
            UserDefaults::standard().setValue(key, *c.stored);
        else
            UserDefaults::standard().remove(key);
        Mac_AppDelegate delegate(&hotkeyService);
        delegate.finishLaunching();
        // The fake's list is not cleared between cases, so a count of 1 also shows that the
        // previous case's key was given up. It has to be an ASSERT, as the next line dereferences
        // the first entry.
        ASSERT_EQ(hotKeys.registered.size(), 1u);
        EXPECT_EQ(hotKeys.registered.begin()->second, std::make_pair(c.keyCode, c.modifiers));
        EXPECT_TRUE(hotkeyService.hasEventHandler());
        ASSERT_TRUE(hotkeyService.hasHandler());
    }
}

TEST_F(AppDelegateTest, TheOptionsFileDecidesTheCloudBackends)
{
    struct Case {
        const char *name;
        std::optional<QString> optionsName;
        std::optional<QByteArray> optionsFile;
        QStringList reports;
        bool firebase;
    };
    const QString missing = QStringLiteral("[\"Firebase config file is missing\"]");
    // A file that is absent and one that is present but not a property list give different
    // reports; neither selects Firebase.
    const Case cases[] = {
        {"not named", std::nullopt, std::nullopt, {missing}, false},
        {"named empty", QString(), std::nullopt, {missing}, false},
        {"named but absent", QStringLiteral("GoogleService-Info"), std::nullopt, {missing}, false},
        {"not options",
         QStringLiteral("GoogleService-Info"),
         QByteArray("{\"API_KEY\": \"json\"}"),
         {QStringLiteral("[\"Couldn't Firebase load config file\"]")},
         false},
        {"options", QStringLiteral("GoogleService-Info"), validOptions, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all cases, so reports and keys of the previous one are dropped
        // first.
        reporter.clear();
        hotKeys.registered.clear();
        writeResources(c.optionsName, c.optionsFile);
        {
            Mac_AppDelegate delegate(&hotkeyService);
            delegate.finishLaunching();
            EXPECT_EQ(firebaseReports(), c.reports);
            // Checked while the delegate is alive, because its backends go away with it. The
            // pointer cast yields null for any other service instead of throwing.
            EXPECT_EQ(dynamic_cast<FirebaseCloudAuth *>(&CloudAuth::shared()) != nullptr, c.firebase);
            EXPECT_EQ(hotKeys.registered.size(), 1u) << "start-up goes on after the cloud step";
        }
        // The delegate took its backends with it; the test's service is back.
        CloudAuth::setShared(&auth);
        // Removed so that no case finds the file of an earlier one, whatever their order.
        QFile::remove(folder.filePath(QStringLiteral("GoogleService-Info.plist")));
    }
}

TEST_F(AppDelegateTest, ASecondStartUpAddsNoSecondAuthenticationListener)
{
    writeResources(std::nullopt, std::nullopt);
    // Handles are handed out in order, so two probes show how many listeners came between them.
    const auto probe = [this] {
        // Adding and at once removing a listener uses up one handle and leaves no listener behind.
        const CloudAuth::ListenerHandle handle
            = auth.addStateListener([](CloudAuth &, const std::optional<CloudUser> &) {});
        auth.removeStateListener(handle);
        return handle;
    };
    Mac_AppDelegate delegate(&hotkeyService);
    delegate.finishLaunching();
    const std::optional<CloudAuth::ListenerHandle> first = Mac_AppDelegate::authStateListenerHandle();
    ASSERT_TRUE(first);
    // The first start-up also wires the checker, whose stores follow the user with listeners of their own.
    const CloudAuth::ListenerHandle afterFirst = probe();
    // Called again on the same delegate, which must keep the listener it already has.
    delegate.finishLaunching();
    EXPECT_EQ(Mac_AppDelegate::authStateListenerHandle(), first);
    // If the first probe got handle 7, this one must get 8; a 9 would mean that one listener was
    // added in between.
    EXPECT_EQ(probe() - afterFirst, 1u) << "the second start-up added a listener";
}

TEST_F(AppDelegateTest, TheLinksOfOneLaunchReachTheSignInHandlerInTheirOrder)
{
    writeResources(std::nullopt, std::nullopt);
    const AlwaysConfirm confirmation;
    Mac_AppDelegate delegate(&hotkeyService);
    // The middle link carries no token: it must add nothing and must not hold up the link after
    // it.
    delegate.openURLs({QUrl(QStringLiteral("quillbox://signin?token=tok-first")),
                       QUrl(QStringLiteral("https://quillbox.app/elsewhere")),
                       QUrl(QStringLiteral("quillbox://signin?token=tok-second"))});
    // Sign-in finishes through the event loop, hence the wait. It ends at two or more, so a
    // surplus token already there fails the comparison below instead of running into the time
    // limit.
    ASSERT_TRUE(spinUntil([&] { return auth.customTokens().size() >= 2; }));
    EXPECT_EQ(auth.customTokens(), (QStringList{QStringLiteral("tok-first"), QStringLiteral("tok-second")}));
}

TEST_F(AppDelegateTest, TheHotKeyTogglesThePopupAndLogsBothValues)
{
    MessageRecorder log("QuillboxMac.MenuBar");
    // The popup state is shared by the whole process, so the test sets its starting point; the 0
    // -> 1 line in the log depends on it.
    AppState::shared().setMenuPresented(false);
    Mac_AppDelegate::toggleMenuFromHotkey();
    EXPECT_TRUE(AppState::shared().isMenuPresented());
    Mac_AppDelegate::toggleMenuFromHotkey();
    EXPECT_FALSE(AppState::shared().isMenuPresented());
    EXPECT_EQ(log.texts(),
              (QStringList{QStringLiteral("hotkey toggle isMenuPresented: 0 -> 1"),
                           QStringLiteral("hotkey toggle isMenuPresented: 1 -> 0")}));
}

// A launch without links (the desktop's list of applications, a shortcut bound to the command) is the
// hot key's toggle; one with links only hands them over.
TEST_F(AppDelegateTest, ALaterLaunchWithoutLinksTogglesThePopupAndOneWithLinksLeavesIt)
{
    writeResources(std::nullopt, std::nullopt);
    const AlwaysConfirm confirmation;
    Mac_AppDelegate delegate(&hotkeyService);
    AppState::shared().setMenuPresented(false);
    delegate.openLaunch({});
    EXPECT_TRUE(AppState::shared().isMenuPresented());
    delegate.openLaunch({QUrl(QStringLiteral("quillbox://signin?token=tok-later"))});
    // Waiting for the token first makes the next check meaningful: by then the link has been
    // handled, and the popup is still open.
    ASSERT_TRUE(spinUntil([&] { return !auth.customTokens().isEmpty(); }));
    EXPECT_TRUE(AppState::shared().isMenuPresented());
    // A second launch without links closes the popup again, which shows a toggle and not merely an
    // opening.
    delegate.openLaunch({});
    EXPECT_FALSE(AppState::shared().isMenuPresented());
}

} // namespace
