/*
 * Drives the checker engine against live Qt and GTK windows and checks what it finds, sends and
 * shows. A test commands the window's process, the engine hears the change over the accessibility
 * bus, asks a loopback gateway, and its findings come back through a signal into a list. Tests
 * therefore set the canned answer first, then the field's text and focus, and spin the event loop
 * until the expected state holds or a time limit passes. A second suite adds the overlay and the
 * field's own spelling marks.
 */
#include "CheckerEngineFixture.h"
#include "platform/accessibility/FixtureApplication.h"

#include "Quillbox/checker/model/CheckerDesktop.h"
#include "Quillbox/checker/model/CheckerGateway.h"
#include "Quillbox/checker/model/TextCheck.h"
#include "Quillbox/checker/ui/Mac_OverlayController.h"
#include "support/LoopbackGateway.h"
#include "support/MemoryKeychain.h"
#include "support/RecordingErrorReporter.h"
#include "support/RunTool.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// One toolkit's window to run the suite against: the name becomes the test's suffix, the program
// is what gets started.
struct Fixture {
    const char *name;
    const char *program;
    // Here it only tells the two toolkits apart: the test that switches applications starts the Qt
    // window when it is true and the GTK one when it is false.
    bool countsPasswordReads;
};

// GoogleTest finds this by its name and prints the parameter with it; without it a failure would
// show the struct as raw bytes.
void PrintTo(const Fixture &fixture, std::ostream *out)
{
    *out << fixture.name;
}

// A grammar answer with one error, as JSON.
QByteArray answerWith(const QString &original, const QString &suggestion)
{
    // The same answer goes to each request, whatever sentence it carries, so a test's text should
    // hold the original word only where a finding is wanted.
    const QJsonObject error{{"type", "Grammar"},
                            {"message", "Check the verb."},
                            {"original", original},
                            {"occurrence", 1},
                            {"suggestion", suggestion}};
    return QJsonDocument(QJsonObject{{"text", ""}, {"errors", QJsonArray{error}}}).toJson(QJsonDocument::Compact);
}

// Reads the sentence back out of a request's JSON body; a body without a text gives an empty
// string, which then fails the comparison.
QString sentText(const test::LoopbackGateway::RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object().value(u"text").toString();
}

// The engine over the real desktop and the real gateway client, aimed at the loopback gateway,
// following the Qt or the GTK fixture window.
class CheckerEngineDesktopTest : public test::CheckerEngineFixture, public testing::WithParamInterface<Fixture>
{
protected:
    // The gateway is in place before SetUp builds the engine with the standard client. The deep
    // check gets an empty list, so the findings a test counts come from the plain check and local
    // spelling alone.
    CheckerEngineDesktopTest()
    {
        gateway.installAsGateway();
        gateway.on("/v3/grammar/deep").respond(200, R"({"text":"","errors":[]})");
    }
    ~CheckerEngineDesktopTest() override
    {
        // The engine goes before the members it was built on, and the short spin lets its
        // cancelled tasks unwind while the gateway and the stores still exist.
        engine.reset();
        test::spinUntil([] { return false; }, 100ms);
    }

    // These steps can fail, so they are here and not in the constructor, where a fatal assertion
    // cannot be used. The window is up and the stores have settled before the engine exists.
    void SetUp() override
    {
        ASSERT_TRUE(m_fixture.start()) << "the fixture did not start";
        ASSERT_TRUE(awaitSettledStores());
        engine = std::make_unique<Mac_CheckerEngine>(services(CheckerDesktop::standard(), CheckerGateway::standard()));
        // Connected before wire, so that the first findings are recorded too; the tests rely on
        // the list's order.
        QObject::connect(engine.get(), &Mac_CheckerEngine::findingsShown,
                         [this](const Mac_CheckerEngine::Findings &findings) { shown.append(findings); });
        engine->wire();
        ASSERT_TRUE(engine->isRunning());
    }

    // Gives the field the focus until the engine follows it in the fixture.
    bool focus(const char *field)
    {
        // A window may not take the focus at the first request, so it is asked for up to eight
        // times with three seconds each, 24 seconds in all. A command that cannot be sent ends it
        // at once.
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (!m_fixture.send(QStringLiteral("focus %1").arg(QLatin1String(field))))
                return false;
            const bool held = test::spinUntil(
                [&] {
                    // Only "multi" is told apart, by its multi-line state. For another name a
                    // focused field in the fixture's process is enough, so a caller that needs the
                    // right one waits for findings with that field's text, as checkIn does.
                    const auto snapshot = Mac_FocusedFieldSnapshot::capture();
                    return snapshot && snapshot->pid == m_fixture.pid()
                        && (QLatin1String(field) != "multi" || snapshot->element.states().multiLine);
                },
                3s);
            if (held)
                return true;
        }
        return false;
    }
    bool set(const char *field, const QString &text)
    {
        return m_fixture.send(QStringLiteral("set %1 %2").arg(QLatin1String(field), text));
    }
    // Puts the text into the field and gives it the focus, until its final findings are in.
    bool checkIn(const char *field, const QString &text)
    {
        // The text is put in before the focus, so the engine meets the field with its text already
        // there. A step that fails skips the later ones.
        return set(field, text) && focus(field) && awaitFinal(text);
    }
    // Waits for findings that are no longer provisional, belong to this very text and come with an
    // Issues status. A text without errors never satisfies this and runs into the 30 seconds.
    bool awaitFinal(const QString &text)
    {
        return test::spinUntil(
            [&] {
                return engine->findings() && !engine->findings()->provisional && engine->findings()->text == text
                    && engine->status() && engine->status()->kind == Mac_CheckerStatus::Kind::Issues;
            },
            30s);
    }
    QList<test::LoopbackGateway::RecordedRequest> grammarRequests() const
    {
        QList<test::LoopbackGateway::RecordedRequest> requests = gateway.requests();
        // An exact match on the path keeps the deep checks out of the counts.
        requests.removeIf([](const auto &request) { return request.path != "/v3/grammar"; });
        return requests;
    }

    test::RecordingErrorReporter reporter;
    test::MemoryKeychain keychain;
    test::LoopbackGateway gateway;
    std::unique_ptr<Mac_CheckerEngine> engine;
    QList<Mac_CheckerEngine::Findings> shown;
    test::FixtureApplication m_fixture{QString::fromUtf8(GetParam().program)};
};

// Local spelling knows only "teh", so the first findings hold one span; the gateway's "were" joins
// it in the final ones. In the second sentence "were" starts at 3 and the sentence starts at 30,
// which gives 33 in the whole text.
TEST_P(CheckerEngineDesktopTest, TypingShowsLocalSpellingFirstThenTheGatewaysFindingsAtTheirRanges)
{
    // The emoji is one character to AT-SPI and two UTF-16 units to the ranges.
    const QString text = QStringLiteral("I \U0001F600 seen teh film yesterday. It were good.");
    gateway.on("/v3/grammar").respond(200, answerWith(QStringLiteral("were"), QStringLiteral("was")));
    ASSERT_TRUE(focus("multi"));
    ASSERT_TRUE(set("multi", text));
    ASSERT_TRUE(awaitFinal(text));

    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().provisional);
    ASSERT_EQ(shown.first().spans.size(), 1);
    // "I" and a space take units 0 and 1, the emoji 2 and 3, a space 4, "seen" and a space 5 to 9,
    // so "teh" starts at 10. Counting the emoji as one unit would give 9.
    EXPECT_EQ(shown.first().spans.first().range, (TextRange{10, 3}));
    const QList<ResolvedGrammarSpan> spans = engine->findings()->spans;
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans.at(0).original, QStringLiteral("were"));
    EXPECT_EQ(spans.at(0).range, (TextRange{33, 4}));
    EXPECT_EQ(spans.at(1).type, QStringLiteral("Suggestion"));
    EXPECT_EQ(spans.at(1).range, (TextRange{10, 3}));
    // One request for each of the two sentences; a third would mean a sentence was sent twice.
    EXPECT_EQ(grammarRequests().size(), 2);
}

TEST_P(CheckerEngineDesktopTest, TheFieldIsFollowedAcrossFieldsAndWindows)
{
    gateway.on("/v3/grammar").respond(200, answerWith(QStringLiteral("were"), QStringLiteral("was")));
    struct Case {
        const char *field;
        QString text;
    };
    // The word sits at a different place in each text, at 3, 5 and 4, so a range left over from
    // the field before would not match.
    const Case cases[] = {
        {"single", QStringLiteral("We were here.")},
        {"second", QStringLiteral("They were there.")},
        {"multi", QStringLiteral("You were everywhere.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(checkIn(c.field, c.text));
        EXPECT_EQ(engine->findings()->spans.first().range.location, c.text.indexOf(u"were"));
    }
}

// The second window is of the other toolkit, so the engine has to leave one process and take up
// another whose accessibility bridge differs.
TEST_P(CheckerEngineDesktopTest, SwitchingToAnotherApplicationFollowsItsField)
{
    gateway.on("/v3/grammar").respond(200, answerWith(QStringLiteral("were"), QStringLiteral("was")));
    const QString first = QStringLiteral("We were here first.");
    ASSERT_TRUE(checkIn("single", first));

    // The other toolkit's window becomes the active one: the engine follows its process.
    test::FixtureApplication other(
        QString::fromUtf8(GetParam().countsPasswordReads ? QUILLBOX_QT_FIXTURE : QUILLBOX_GTK_FIXTURE));
    ASSERT_TRUE(other.start());
    const QString second = QStringLiteral("They were there later.");
    ASSERT_TRUE(other.send(QStringLiteral("set single %1").arg(second)));
    bool followed = false;
    // The focus is asked for again every five seconds, up to eight times, since the new window may
    // not become active at once.
    for (int attempt = 0; attempt < 8 && !followed; ++attempt) {
        ASSERT_TRUE(other.send(QStringLiteral("focus single")));
        followed = test::spinUntil(
            [&] {
                return engine->findings() && engine->findings()->text == second && !engine->findings()->provisional;
            },
            5s);
    }
    EXPECT_TRUE(followed);
}

TEST_P(CheckerEngineDesktopTest, MovingOrResizingTheFieldsWindowAsksForTheFindingsToFollowIt)
{
    gateway.on("/v3/grammar").respond(200, answerWith(QStringLiteral("were"), QStringLiteral("was")));
    ASSERT_TRUE(checkIn("single", QStringLiteral("We were here.")));
    // The field has just been checked with the focus in it, so the active window is the fixture's.
    const std::optional<QString> window
        = test::toolOutput(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    ASSERT_TRUE(window);
    int requests = 0;
    QObject::connect(engine.get(), &Mac_CheckerEngine::repositionRequested, [&] { ++requests; });

    struct Case {
        const char *what;
        QStringList command;
    };
    // The move is relative, so the window changes its place wherever it stood.
    const Case cases[] = {
        {"a move",
         {QStringLiteral("windowmove"), QStringLiteral("--relative"), *window, QStringLiteral("120"),
          QStringLiteral("90")}},
        {"a change of size", {QStringLiteral("windowsize"), *window, QStringLiteral("520"), QStringLiteral("360")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One move may ask more than once, so each case compares with the count just before its
        // own command rather than with a fixed number.
        const int before = requests;
        ASSERT_TRUE(test::xdotool(c.command));
        EXPECT_TRUE(test::spinUntil([&] { return requests > before; }, 30s));
    }
}

TEST_P(CheckerEngineDesktopTest, ThePasswordFieldIsNeverReadNorChecked)
{
    gateway.on("/v3/grammar").respond(200, answerWith(QStringLiteral("were"), QStringLiteral("was")));
    // A change of the field makes the toolkit's own accessibility bridge describe it to whoever
    // listens (GTK puts the bullets it shows into that event); that is the toolkit's reading, not ours.
    ASSERT_TRUE(set("password", QStringLiteral("We were secret.")));
    ASSERT_TRUE(m_fixture.send(QStringLiteral("ping")));
    // The baseline is taken after the text was set, so reads caused by the change itself are
    // already in it and only later ones make a difference.
    const int readsByTheToolkit = m_fixture.passwordReads();
    ASSERT_TRUE(focus("password"));
    // Long enough for a debounced check and its follow-ups.
    test::spinUntil([] { return false; }, 1500ms);
    ASSERT_TRUE(m_fixture.send(QStringLiteral("ping")));
    EXPECT_EQ(m_fixture.passwordReads(), readsByTheToolkit);
    EXPECT_TRUE(grammarRequests().isEmpty());
    EXPECT_FALSE(engine->findings());
}

TEST_P(CheckerEngineDesktopTest, AStaleCheckNeverOverwritesANewerOne)
{
    // The first check's request is never answered; the second one's is, at once.
    gateway.on("/v3/grammar").hang().respond(200, answerWith(QStringLiteral("were"), QStringLiteral("was")));
    ASSERT_TRUE(focus("multi"));
    const QString older = QStringLiteral("The cats were hungry.");
    ASSERT_TRUE(set("multi", older));
    // The older check's request must have reached the gateway before the text changes; otherwise
    // the newer request would be the one that hangs.
    ASSERT_TRUE(gateway.waitForRequests(1, 20s));
    const QString newer = QStringLiteral("The dogs were asleep.");
    ASSERT_TRUE(set("multi", newer));
    ASSERT_TRUE(awaitFinal(newer));
    // The superseded request was given up rather than left to answer later.
    EXPECT_TRUE(gateway.waitForDisconnect(20s));
    // Leaves time for a late result of the older check to show itself, which the loop below would
    // then find among the recorded findings, provisional ones included.
    test::spinUntil([] { return false; }, 1500ms);
    EXPECT_EQ(engine->findings()->text, newer);
    for (const Mac_CheckerEngine::Findings &findings : shown)
        EXPECT_NE(findings.text, older);
}

TEST_P(CheckerEngineDesktopTest, TwelveSentencesWithTheCaretInTheSixthSendTheFiveNearestFirst)
{
    gateway.on("/v3/grammar").respond(200, R"({"text":"","errors":[]})");
    QString text;
    qsizetype sixth = 0;
    for (int i = 1; i <= 12; ++i) {
        // Each sentence before the tenth takes 27 units with its space, so the sixth starts at 5 *
        // 27 = 135, and the caret at 138 lies inside its first word.
        if (i == 6)
            sixth = text.size();
        text += QStringLiteral("Sentence number %1 is here. ").arg(i);
    }
    text = text.trimmed();
    ASSERT_TRUE(focus("multi"));
    ASSERT_TRUE(set("multi", text));
    ASSERT_TRUE(m_fixture.send(QStringLiteral("caret multi %1").arg(sixth + 3)));
    ASSERT_TRUE(gateway.waitForRequests(12, 30s));

    // The expected order comes from TextCheck itself, so this test is about the sending following
    // that order, not about the order's rule.
    const auto ordered = TextCheck::orderByCaret(Mac_SentenceSegmenter::segments(text), sixth + 3);
    QStringList nearest;
    for (qsizetype i = 0; i < 5; ++i)
        nearest.append(ordered.at(i).text);
    QStringList first;
    const auto requests = grammarRequests();
    for (qsizetype i = 0; i < 5; ++i)
        first.append(sentText(requests.at(i)));
    // The five may arrive in any order among themselves, so both lists are sorted and only their
    // membership is compared.
    nearest.sort();
    first.sort();
    EXPECT_EQ(first, nearest);
    EXPECT_EQ(requests.size(), 12);
}

// The GTK fixture's multi-line view, whose own spell checker marks words as the test tells it, with
// the overlay drawing what the engine shows.
class FieldSpellingDesktopTest : public CheckerEngineDesktopTest
{
protected:
    void SetUp() override
    {
        // The base class starts the window and the engine first; the controller needs the stores
        // and the signal's sender.
        CheckerEngineDesktopTest::SetUp();
        controller = std::make_unique<Mac_OverlayController>(OverlayDesktop::standard(),
                                                             Mac_OverlayController::Stores{*words, dismissals});
        QObject::connect(engine.get(), &Mac_CheckerEngine::findingsShown,
                         [this](const Mac_CheckerEngine::Findings &findings) {
                             controller->show(findings.spans, findings.element, findings.text, findings.provisional);
                         });
    }
    // The overlay goes before the base class's destructor resets the engine.
    void TearDown() override { controller.reset(); }

    std::unique_ptr<Mac_OverlayController> controller;
};

// A word the field marks misspelled itself keeps the field's underline alone: the checker draws no
// wave there, while the grammar finding beside it stays; a word the field leaves unmarked has the
// checker's wave.
TEST_P(FieldSpellingDesktopTest, AWordTheFieldMarksMisspelledHasNoSecondWave)
{
    gateway.on("/v3/grammar").respond(200, answerWith(QStringLiteral("were"), QStringLiteral("was")));
    struct Case {
        const char *mark;
        QStringList shown;
    };
    // Two ways of marking a word, then no mark at all. The expected words are in the order of the
    // findings, with the gateway's "were" ahead of the local spelling.
    const Case cases[] = {
        {"invalid:spelling", {"were"}},
        {"text-spelling:misspelled", {"were"}},
        {nullptr, {"were", "wrold"}},
    };
    for (qsizetype i = 0; i < std::ssize(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.mark ? c.mark : "unmarked");
        // The number makes each case's text different, so awaitFinal cannot be satisfied by the
        // findings of the case before.
        const QString text = QStringLiteral("The wrold were round in take %1.").arg(i + 1);
        ASSERT_TRUE(set("multi", text));
        if (c.mark) {
            ASSERT_TRUE(m_fixture.send(QStringLiteral("misspell multi %1 wrold").arg(QLatin1String(c.mark))));
        }
        ASSERT_TRUE(focus("multi"));
        ASSERT_TRUE(awaitFinal(text));
        QStringList originals;
        for (const ResolvedGrammarSpan &span : engine->findings()->spans)
            originals.append(span.original);
        EXPECT_EQ(originals.join(u',').toStdString(), c.shown.join(u',').toStdString());
        // The status counts what is shown: one issue when the field marks "wrold" itself, two when
        // it does not.
        EXPECT_EQ(engine->status(), Mac_CheckerStatus::issues(int(c.shown.size())));

        // What a user sees: the field's own underline under a word it marks, the checker's waves under the rest.
        const std::optional<QRect> frame = engine->field().frame();
        ASSERT_TRUE(frame);
        test::spinUntil([] { return false; }, 300ms);
        // The margin of 20 pixels keeps underlines at the field's edge in the picture. Window 0
        // means the whole screen, so the overlay's own window is captured along with the field;
        // the wait above gives it time to draw.
        const QRect area = frame->adjusted(-20, -20, 20, 20);
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                .toImage();
        const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/checker");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The file is named by the part of the mark before the colon, so "invalid:spelling" gives
        // field-spelling-invalid.png.
        EXPECT_TRUE(shot.save(
            QStringLiteral("%1/field-spelling-%2.png")
                .arg(folder, c.mark ? QString::fromLatin1(c.mark).section(u':', 0, 0) : QStringLiteral("unmarked"))));
    }
}

// Only the GTK window is used here. The tests of the base class are not repeated for this suite.
INSTANTIATE_TEST_SUITE_P(Fixtures, FieldSpellingDesktopTest,
                         testing::Values(Fixture{"Gtk", QUILLBOX_GTK_FIXTURE, true}),
                         [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Fixtures, CheckerEngineDesktopTest,
                         testing::Values(Fixture{"Qt", QUILLBOX_QT_FIXTURE, false},
                                         Fixture{"Gtk", QUILLBOX_GTK_FIXTURE, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
