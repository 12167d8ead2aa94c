#include "CheckerEngineFixture.h"

#include "Quillbox/checker/engine/CheckerDesktop.h"
#include "Quillbox/checker/engine/CheckerGateway.h"
#include "support/LoopbackGateway.h"
#include "support/MemoryKeychain.h"
#include "support/RecordingErrorReporter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// The engine over Chromium showing a local page with a textarea, its renderer's accessibility on
// (the session's accessibility flag is on before it starts, as the headless desktop sets it).
class CheckerEngineChromiumTest : public test::CheckerEngineFixture
{
protected:
    void SetUp() override
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed";
        gateway.installAsGateway();
        gateway.on("/v3/grammar/deep").respond(200, R"({"text":"","errors":[]})");
        QFile page(m_profile.filePath(QStringLiteral("page.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<!doctype html><html><body><textarea id=t autofocus rows=6 cols=60></textarea></body></html>");
        page.close();
        m_browser.setProgram(chromium);
        m_browser.setArguments({QStringLiteral("--no-sandbox"), QStringLiteral("--no-first-run"),
                                QStringLiteral("--disable-gpu"), QStringLiteral("--password-store=basic"),
                                QStringLiteral("--force-renderer-accessibility"),
                                QStringLiteral("--user-data-dir=") + m_profile.filePath(QStringLiteral("profile")),
                                QStringLiteral("--window-position=0,0"), QStringLiteral("--window-size=800,600"),
                                QUrl::fromLocalFile(page.fileName()).toString()});
        m_browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_browser.start();
        ASSERT_TRUE(m_browser.waitForStarted(10000));
        ASSERT_TRUE(awaitSettledStores());
        engine = std::make_unique<Mac_CheckerEngine>(services(CheckerDesktop::standard(), CheckerGateway::standard()));
        engine->wire();
        ASSERT_TRUE(engine->isRunning());
    }
    void TearDown() override
    {
        // The engine's going cancels its tasks; they unwind on the next turns.
        engine.reset();
        test::spinUntil([] { return false; }, 200ms);
        if (m_browser.state() != QProcess::NotRunning) {
            m_browser.terminate();
            if (!m_browser.waitForFinished(10000))
                m_browser.kill();
            m_browser.waitForFinished(5000);
        }
    }

    // The textarea holds the focus, as far as the accessibility bus tells.
    bool awaitTextarea()
    {
        return test::spinUntil(
            [&] {
                const auto snapshot = Mac_FocusedFieldSnapshot::capture();
                return snapshot && snapshot->isTextRole && snapshot->element.states().multiLine;
            },
            20s);
    }

    test::RecordingErrorReporter reporter;
    test::MemoryKeychain keychain;
    test::LoopbackGateway gateway;
    QTemporaryDir m_profile;
    QProcess m_browser;
    std::unique_ptr<Mac_CheckerEngine> engine;
};

TEST_F(CheckerEngineChromiumTest, TypingInATextareaYieldsTheGatewaysFindings)
{
    gateway.on("/v3/grammar")
        .respond(
            200,
            R"({"text":"","errors":[{"type":"Grammar","message":"Verb.","original":"were","occurrence":1,"suggestion":"was"}]})");
    const bool found = awaitTextarea();
    const auto focused = Mac_FocusedFieldSnapshot::capture();
    ASSERT_TRUE(found) << "Chromium's textarea never held the focus on the accessibility bus; the focus is on a "
                       << (focused && focused->role ? qPrintable(*focused->role) : "nothing");
    const QString text = QStringLiteral("He were late today.");
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    EXPECT_TRUE(test::spinUntil(
        [&] { return engine->findings() && !engine->findings()->provisional && engine->findings()->text == text; },
        60s));
    ASSERT_TRUE(engine->findings());
    EXPECT_EQ(engine->findings()->spans.first().range, (TextRange{3, 4}));
}

} // namespace
