#include "platform/accessibility/FixtureApplication.h"

#include "Quillbox/app/Brindlex_MacApp.h"
#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerOnboardingCoordinator.h"
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/accessibility/Mac_AccessibilityPermissionMonitor.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "Quillbox/settings/Mac_CheckerAppRulesView.h"
#include "Quillbox/settings/Mac_CheckerCustomRulesView.h"
#include "Quillbox/settings/Mac_CheckerIgnoreWordsView.h"
#include "Quillbox/settings/Mac_CheckerOnboardingView.h"
#include "Quillbox/settings/SettingsTextField.h"
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"
#include "support/FakeCloudAuth.h"
#include "support/FakeGlobalHotKeys.h"
#include "support/LoopbackGateway.h"
#include "support/SpinUntil.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;

// The session's accessibility flag, written as any other client of the bus would.
bool setAccessibility(bool enabled)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                         QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
         << QVariant::fromValue(QDBusVariant(enabled));
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

// A grammar answer flagging each original with its suggestion.
QByteArray answerWith(const QList<std::pair<QString, QString>> &findings)
{
    QJsonArray errors;
    for (const auto &[original, suggestion] : findings)
        errors.append(QJsonObject{{"type", "Spelling"},
                                  {"message", "Check this word."},
                                  {"original", original},
                                  {"occurrence", 1},
                                  {"suggestion", suggestion}});
    return QJsonDocument(QJsonObject{{"text", ""}, {"errors", errors}}).toJson(QJsonDocument::Compact);
}

// The program's tray owner and the shared checker engine in this process, the shared checker stores
// over the embedded cloud, and the Qt fixture application to be checked; the session starts with
// accessibility off and gets it back at the end, whatever happened.
class CheckerOnboardingDesktopTest : public testing::Test
{
protected:
    CheckerOnboardingDesktopTest() { gateway.installAsGateway(); }
    ~CheckerOnboardingDesktopTest() override { setAccessibility(true); }

    void SetUp() override
    {
        ASSERT_TRUE(setAccessibility(false));
        ASSERT_FALSE(Mac_AccessibilityPermissionMonitor::isProcessTrusted());
        // Qt applications of the tests expose their fields whatever the flag said when they started.
        ASSERT_TRUE(fixture.start()) << "the fixture did not start";
        QObject::connect(&Mac_CheckerOnboardingCoordinator::shared(),
                         &Mac_CheckerOnboardingCoordinator::shouldPresentChanged, &application, [this](bool raised) {
                             if (raised)
                                 ++requests;
                         });
        Mac_CheckerEngine::shared().wire();
        ASSERT_FALSE(Mac_CheckerEngine::shared().isRunning());
    }

    static int onboardingWindows()
    {
        int count = 0;
        for (const QWidget *window : QApplication::topLevelWidgets())
            count += window->isVisible() && window->findChild<Mac_CheckerOnboardingView *>() ? 1 : 0;
        return count;
    }
    QWidget *onboardingWindow() const { return application.openedWindow(Mac_RegularWindowID::checkerOnboarding); }
    // Gives the field the focus until the desktop reports it focused in the fixture.
    bool focusFixture()
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (!fixture.send(QStringLiteral("focus multi")))
                return false;
            const bool held = test::spinUntil(
                [&] {
                    const auto snapshot = Mac_FocusedFieldSnapshot::capture();
                    return snapshot && snapshot->pid == fixture.pid() && snapshot->element.states().multiLine;
                },
                3s);
            if (held)
                return true;
        }
        return false;
    }
    int grammarRequests() const
    {
        int count = 0;
        for (const auto &request : gateway.requests())
            count += request.path == "/v3/grammar" ? 1 : 0;
        return count;
    }
    QJsonObject lastGrammarRequest() const
    {
        const auto requests = gateway.requests();
        for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
            if (it->path == "/v3/grammar")
                return QJsonDocument::fromJson(it->body).object();
        }
        return {};
    }
    // The engine's final findings for the text, with the originals they mark.
    bool awaitFinal(const QString &text, const QStringList &marked)
    {
        return test::spinUntil(
            [&] {
                const auto &findings = Mac_CheckerEngine::shared().findings();
                QStringList originals;
                if (findings && findings->text == text && !findings->provisional) {
                    for (const ResolvedGrammarSpan &span : findings->spans)
                        originals.append(span.original);
                }
                const bool clean = marked.isEmpty() && Mac_CheckerEngine::shared().status()
                    && Mac_CheckerEngine::shared().status()->kind == Mac_CheckerStatus::Kind::Clean
                    && !Mac_CheckerEngine::shared().isChecking() && lastGrammarText() == text;
                return clean || (!originals.isEmpty() && originals == marked);
            },
            30s);
    }
    QString lastGrammarText() const { return lastGrammarRequest().value(u"text").toString(); }
    bool setText(const QString &text) { return fixture.send(QStringLiteral("set multi %1").arg(text)); }

    test::FakeCloudAuth auth;
    test::LoopbackGateway gateway;
    test::FakeGlobalHotKeys hotKeys;
    Mac_GlobalHotkeyService hotkeyService{&hotKeys};
    Brindlex_MacApp application{std::make_unique<Mac_AppDelegate>(&hotkeyService)};
    test::FixtureApplication fixture{QStringLiteral(QUILLBOX_QT_FIXTURE)};
    int requests = 0;
};

TEST_F(CheckerOnboardingDesktopTest, SigningInAsksOnceTheButtonEnablesAccessibilityAndThePagesSteerTheChecks)
{
    gateway.on("/v3/grammar/deep").respond(200, R"({"text":"","errors":[]})");
    gateway.on("/v3/grammar").respond(200, answerWith({{"Quillboxy", "Quillbox"}}));
    ASSERT_TRUE(setText(QStringLiteral("We saw Quillboxy today.")));

    // Signing in starts the checker, which finds accessibility off and asks for the window once.
    auth.setCurrentUser(CloudUser(QStringLiteral("alice"), QStringLiteral("alice@example.com"), false));
    ASSERT_TRUE(test::spinUntil([&] { return onboardingWindow() && onboardingWindow()->isVisible(); }, 10s));
    test::spinUntil([] { return false; }, 1500ms);
    // The start after sign-in may ask more than once (the settings store's first answer restarts the
    // decision); every request brings the same single window forward.
    EXPECT_GE(requests, 1);
    EXPECT_EQ(onboardingWindows(), 1);
    EXPECT_FALSE(Mac_CheckerOnboardingCoordinator::shared().shouldPresent());
    EXPECT_FALSE(Mac_AccessibilityPermissionMonitor::isProcessTrusted()) << "only the button turns it on";
    EXPECT_FALSE(Mac_CheckerEngine::shared().isRunning());

    auto *onboarding = onboardingWindow()->findChild<Mac_CheckerOnboardingView *>();
    ASSERT_TRUE(onboarding);
    QElapsedTimer sincePress;
    sincePress.start();
    onboarding->button()->click();
    ASSERT_TRUE(test::spinUntil([] { return Mac_CheckerEngine::shared().isRunning(); }, 20s));
    // Designed for at most one poll interval; told, not asserted, under a loaded machine.
    RecordProperty("milliseconds_from_press_to_running", int(sincePress.elapsed()));
    EXPECT_TRUE(Mac_AccessibilityPermissionMonitor::isProcessTrusted());
    EXPECT_TRUE(test::spinUntil([&] { return onboarding->isTrusted(); }, 10s)) << "the window offers Done";

    ASSERT_TRUE(focusFixture());
    ASSERT_TRUE(awaitFinal(QStringLiteral("We saw Quillboxy today."), {"Quillboxy"}));

    // A rule added on the custom-rules page goes with the next check.
    Mac_CheckerCustomRulesView rulesPage(Mac_CheckerCustomRulesStore::shared(), auth);
    rulesPage.setNewName(QStringLiteral("House names"));
    rulesPage.setNewInstruction(QStringLiteral("Never flag product names of the house."));
    rulesPage.addButton()->click();
    ASSERT_TRUE(test::spinUntil(
        [&] {
            const QJsonArray rules = lastGrammarRequest().value(u"customRules").toArray();
            return std::any_of(rules.begin(), rules.end(), [](const QJsonValue &rule) {
                return rule.toString().contains(QStringLiteral("Never flag product names of the house."));
            });
        },
        30s));

    // A word added to the library is no longer marked.
    Mac_CheckerIgnoreWordsView wordsPage(Mac_CheckerIgnoreWordsStore::shared());
    wordsPage.setNewWord(QStringLiteral("Quillboxy"));
    wordsPage.wordField()->returnPressed();
    ASSERT_TRUE(test::spinUntil([] { return Mac_CheckerIgnoreWordsStore::shared().words().size() == 1; }, 10s));
    ASSERT_TRUE(setText(QStringLiteral("Quillboxy is here.")));
    ASSERT_TRUE(awaitFinal(QStringLiteral("Quillboxy is here."), {}));

    // Blocked on the rules page, the fixture is no longer checked.
    Mac_CheckerAppRulesView appsPage(Mac_CheckerSettingsStore::shared(), {});
    appsPage.loadRunningApps();
    const auto snapshot = Mac_FocusedFieldSnapshot::capture();
    ASSERT_TRUE(snapshot && snapshot->appId);
    QAction *block = nullptr;
    for (QAction *action : appsPage.addMenu()->actions()) {
        if (action->text() == appsPage.appName(*snapshot->appId))
            block = action;
    }
    ASSERT_TRUE(block) << "the fixture is among the running applications";
    block->trigger();
    EXPECT_TRUE(Mac_CheckerSettingsStore::shared().selectedBundleIDs().contains(*snapshot->appId));
    const int before = grammarRequests();
    ASSERT_TRUE(setText(QStringLiteral("We saw Quillboxy again.")));
    // Long enough for a debounced check and its follow-ups.
    test::spinUntil([] { return false; }, 2s);
    EXPECT_EQ(grammarRequests(), before);
    EXPECT_FALSE(Mac_CheckerEngine::shared().findings());
}

} // namespace
} // namespace quillbox
