/*
 * Runs the checker engine against a real browser: Chromium shows a local page, xdotool types into
 * its textarea, and a loopback gateway answers with scripted JSON. SetUp depends on its order: the
 * gateway is installed before the engine is built, and the stores have settled before the engine
 * is wired. The test then scripts its own answer, waits until the textarea holds the focus, types,
 * and polls the engine until the findings for the whole sentence are in.
 */
#include "CheckerEngineFixture.h"

#include "Quillbox/checker/engine/CheckerDesktop.h"
#include "Quillbox/checker/engine/CheckerGateway.h"
#include "support/ChromiumPage.h"
#include "support/LoopbackGateway.h"
#include "support/MemoryKeychain.h"
#include "support/RecordingErrorReporter.h"

#include <QProcess>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// The engine over Chromium showing a local page with a textarea.
class CheckerEngineChromiumTest : public test::CheckerEngineFixture
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp with engine still null; gtest calls TearDown all the same,
        // where resetting a null pointer does nothing.
        if (!test::ChromiumPage::installed())
            GTEST_SKIP() << "chromium is not installed";
        gateway.installAsGateway();
        gateway.on("/v3/grammar/deep").respond(200, R"({"text":"","errors":[]})");
        ASSERT_TRUE(m_browser.start(
            "<!doctype html><html><body><textarea id=t autofocus rows=6 cols=60></textarea></body></html>"));
        ASSERT_TRUE(awaitSettledStores());
        engine = std::make_unique<Mac_CheckerEngine>(services(CheckerDesktop::standard(), CheckerGateway::standard()));
        engine->wire();
        ASSERT_TRUE(engine->isRunning());
    }
    void TearDown() override
    {
        // The engine's going cancels its tasks; they unwind on the next turns.
        engine.reset();
        // The predicate is never true, so the loop turns for the full 200 ms.
        test::spinUntil([] { return false; }, 200ms);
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
    test::ChromiumPage m_browser;
    std::unique_ptr<Mac_CheckerEngine> engine;
};

TEST_F(CheckerEngineChromiumTest, TypingInATextareaYieldsTheGatewaysFindings)
{
    gateway.on("/v3/grammar")
        .respond(
            200,
            R"({"text":"","errors":[{"type":"Grammar","message":"Verb.","original":"were","occurrence":1,"suggestion":"was"}]})");
    const bool found = awaitTextarea();
    // Captured once more after the wait, so that a failure can name the role that holds the focus
    // instead.
    const auto focused = Mac_FocusedFieldSnapshot::capture();
    ASSERT_TRUE(found) << "Chromium's textarea never held the focus on the accessibility bus; the focus is on a "
                       << (focused && focused->role ? qPrintable(*focused->role) : "nothing");
    const QString text = QStringLiteral("He were late today.");
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    // Provisional findings and findings for a half-typed sentence do not end the wait: the text
    // has to equal the whole sentence.
    EXPECT_TRUE(test::spinUntil(
        [&] { return engine->findings() && !engine->findings()->provisional && engine->findings()->text == text; },
        60s));
    ASSERT_TRUE(engine->findings());
    // "He " takes 3 UTF-16 units and "were" takes 4, hence {3, 4}.
    EXPECT_EQ(engine->findings()->spans.first().range, (TextRange{3, 4}));
}

} // namespace
