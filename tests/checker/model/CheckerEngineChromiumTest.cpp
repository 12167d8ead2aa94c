#include "CheckerEngineFixture.h"

#include "Quillbox/checker/model/CheckerDesktop.h"
#include "Quillbox/checker/model/CheckerGateway.h"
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
        if (!test::ChromiumPage::installed())
            GTEST_SKIP() << "chromium is not installed";
        gateway.installAsGateway();
        gateway.on("/v3/grammar/deep").respond(200, R"({"text":"","errors":[]})");
        // An input named only by its id, which says it takes a one-time code, before the textarea.
        ASSERT_TRUE(m_browser.start(page()));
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
    }

    virtual QByteArray page() const
    {
        return "<!doctype html><html><body><textarea id=t autofocus rows=6 cols=60></textarea></body></html>";
    }

    // The textarea holds the focus, as far as the accessibility bus tells.
    bool awaitTextarea(std::chrono::milliseconds timeout = 20s)
    {
        return test::spinUntil(
            [&] {
                const auto snapshot = Mac_FocusedFieldSnapshot::capture();
                return snapshot && snapshot->isTextRole && snapshot->element.states().multiLine;
            },
            timeout);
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

// A web page's input for a one-time code has no label; its id is what names it.
class CheckerEngineChromiumCodeTest : public CheckerEngineChromiumTest
{
protected:
    QByteArray page() const override
    {
        return "<!doctype html><html><body><input id=one-time-code autofocus>"
               "<textarea id=t rows=6 cols=60></textarea></body></html>";
    }
};

TEST_F(CheckerEngineChromiumCodeTest, AnInputWhoseIdNamesAOneTimeCodeIsNeverRead)
{
    gateway.on("/v3/grammar")
        .respond(
            200,
            R"({"text":"","errors":[{"type":"Grammar","message":"Verb.","original":"were","occurrence":1,"suggestion":"was"}]})");
    std::optional<Mac_FocusedFieldSnapshot> code;
    const auto awaitCodeInput = [&] {
        return test::spinUntil(
            [&] {
                code = Mac_FocusedFieldSnapshot::capture();
                return code && code->pid == m_browser.pid() && code->isTextRole && !code->element.states().multiLine;
            },
            20s);
    };
    ASSERT_TRUE(awaitCodeInput()) << "the input never held the focus";
    const QString typed = QStringLiteral("A7K9Q2");
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed});
    // The browser may move the focus away for a moment while it takes the keys.
    ASSERT_TRUE(awaitCodeInput()) << "the input lost the focus";
    EXPECT_TRUE(code->refusedUnread);
    EXPECT_TRUE(code->value.isEmpty());

    // The engine checks the textarea after it, and sent nothing of the code. A busy browser may
    // drop the Tab, so it is pressed again while the input still holds the focus.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            const auto focused = Mac_FocusedFieldSnapshot::capture();
            if (focused && focused->pid == m_browser.pid() && !focused->element.states().multiLine)
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Tab")});
            return awaitTextarea(2s);
        },
        40s))
        << "the textarea never took the focus";
    const QString text = QStringLiteral("He were late today.");
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    EXPECT_TRUE(test::spinUntil(
        [&] { return engine->findings() && !engine->findings()->provisional && engine->findings()->text == text; },
        60s));
    for (const test::LoopbackGateway::RecordedRequest &request : gateway.requests())
        EXPECT_FALSE(request.body.contains(typed.toUtf8())) << request.body.toStdString();
}

} // namespace
