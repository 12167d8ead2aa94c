// The whole road on a real desktop: the engine checks what is typed into a fixture's field, the squiggle
// shows under the word, the pointer resting on it opens the card, and a real click on Apply fixes the word
// in the field while the user's clipboard stays as it was; To Library takes the squiggle away.
#include "checker/ui/FollowingCheckerFixture.h"
#include "platform/accessibility/FixtureApplication.h"

#include "Quillbox/checker/model/CheckerDesktop.h"
#include "Quillbox/checker/model/CheckerGateway.h"
#include "Quillbox/checker/ui/Mac_OverlayController.h"
#include "Quillbox/checker/ui/Mac_SquiggleLayerView.h"
#include "Quillbox/checker/ui/Mac_SuggestionPanel.h"
#include "Quillbox/checker/ui/Mac_SuggestionPopoverView.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "Quillbox/platform/display/DesktopCompositor.h"
#include "support/LoopbackGateway.h"
#include "support/MemoryKeychain.h"
#include "support/RecordingErrorReporter.h"
#include "support/RunTool.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

using namespace quillbox;
using namespace std::chrono_literals;
using test::xdotool;

namespace {

// One application whose field is typed into. The name ends up in the test's name and, in lower
// case, in the screenshots' file names, so it must differ between fixtures; the program is what
// the test starts.
struct Fixture {
    const char *name;
    const char *program;
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter. Without it the
// struct would be shown as raw bytes.
void PrintTo(const Fixture &fixture, std::ostream *out)
{
    *out << fixture.name;
}

// One error of the gateway's answer. answerWith gives every error occurrence 1, so the words used
// here stand once in the typed text.
struct Error {
    const char *type;
    const char *original;
    const char *suggestion;
};

// A grammar answer with these errors, as JSON.
QByteArray answerWith(std::initializer_list<Error> errors)
{
    QJsonArray list;
    for (const Error &error : errors) {
        list.append(QJsonObject{{"type", error.type},
                                {"message", "Check the word."},
                                {"original", error.original},
                                {"occurrence", 1},
                                {"suggestion", error.suggestion}});
    }
    return QJsonDocument(QJsonObject{{"text", ""}, {"errors", list}}).toJson(QJsonDocument::Compact);
}

QImage screenArea(const QRect &area)
{
    // Window 0 stands for the whole screen, so the area is in the primary screen's own coordinates
    // and whatever lies on top, the overlay included, is in the picture.
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

bool isSquiggleRed(const QColor &color)
{
    // The bounds part the underline colours: the light red (255, 59, 48) passes, the orange (255,
    // 149, 0) fails on green and the blue (0, 122, 255) on red. A pixel mixed half with white,
    // about (255, 157, 152), fails too, so a well covered one is needed.
    return color.red() > 180 && color.green() < 140 && color.blue() < 140;
}

// The file name ends in fixture, compositor and scheme, as in overlay-card-qt-compositor-dark.png,
// so the runs do not overwrite each other's pictures. The scheme is read at the moment of saving:
// force it first, then save.
void saveShot(const QImage &image, const QString &name, const char *fixture)
{
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/checker");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString compositor
        = DesktopCompositor::isCompositing() ? QStringLiteral("compositor") : QStringLiteral("no-compositor");
    const QString scheme
        = Appearance::current() == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
    EXPECT_TRUE(image.save(QStringLiteral("%1/%2-%3-%4-%5.png")
                               .arg(folder, name, QString::fromLatin1(fixture).toLower(), compositor, scheme)));
}

class OverlayControllerDesktopTest : public test::FollowingCheckerFixture, public testing::WithParamInterface<Fixture>
{
protected:
    // The gateway goes in before SetUp starts the engine. The deep check answers with no errors in
    // both tests, so a test sets up just the answer of /v3/grammar.
    OverlayControllerDesktopTest()
    {
        gateway.installAsGateway();
        gateway.on("/v3/grammar/deep").respond(200, R"({"text":"","errors":[]})");
    }
    // Runs after a failed assertion too, so the forced scheme is undone in any case and does not
    // carry over into the next test of the process. The controller goes before the engine it
    // follows, and the 100 ms of event loop let what is still queued run while the gateway exists.
    ~OverlayControllerDesktopTest() override
    {
        Appearance::setForcedColorScheme(std::nullopt);
        controller.reset();
        engine.reset();
        test::spinUntil([] { return false; }, 100ms);
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_fixture.start()) << "the fixture did not start";
        ASSERT_TRUE(m_clipboardOwner.start()) << "the clipboard's application did not start";
        // The clipboard belongs to a second process, and its dump is taken before the checker
        // starts, so nothing the checker does to the clipboard can be in the text compared at the
        // end.
        ASSERT_TRUE(m_clipboardOwner.send(QStringLiteral("clipboard-set the user's words")));
        ASSERT_TRUE(m_clipboardOwner.send(QStringLiteral("clipboard-dump")));
        m_usersClipboard = m_clipboardOwner.clipboard();
        ASSERT_EQ(m_usersClipboard.count(u'='), 3) << m_usersClipboard.toStdString();
        ASSERT_NO_FATAL_FAILURE(startChecker());
    }

    // Sends the command up to 8 times and waits 3 s after each, so it gives up after about 24 s.
    // The field counts as focused once the accessibility snapshot comes from the fixture's
    // process; a command that cannot be sent ends it at once.
    bool focusSingle()
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (!m_fixture.send(QStringLiteral("focus single")))
                return false;
            if (test::spinUntil(
                    [&] {
                        const auto snapshot = Mac_FocusedFieldSnapshot::capture();
                        return snapshot && snapshot->pid == m_fixture.pid();
                    },
                    3s))
                return true;
        }
        return false;
    }
    // The squiggle of the finding at that range in screen coordinates, once it is drawn.
    std::optional<QRectF> drawnSquiggle(TextRange at)
    {
        if (!controller->window().isVisible() || controller->squiggleView().underlines().isEmpty())
            return std::nullopt;
        for (const Mac_OverlayController::HitTarget &target : controller->hitTargets()) {
            // Targets are relative to the overlay's window, so its corner is added to get back to
            // the screen. A finding over several lines gives the first matching target in the
            // list.
            if (target.span.range == at)
                return target.rect.translated(controller->window().geometry().topLeft());
        }
        return std::nullopt;
    }
    bool pointAt(QPointF at)
    {
        // xdotool moves the real pointer, so the controller hears of it from the desktop's own
        // monitor. It is given whole pixels, hence the rounding.
        return xdotool({QStringLiteral("mousemove"), QString::number(qRound(at.x())), QString::number(qRound(at.y()))});
    }
    Mac_SuggestionPopoverView *openCard()
    {
        return controller->popover().visibleFrame() ? controller->popover().panel().content() : nullptr;
    }
    // Types the text into the single-line field until its final findings are drawn.
    std::optional<QRectF> typeAndAwaitSquiggle(const QString &text, TextRange at)
    {
        if (!focusSingle() || !xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}))
            return std::nullopt;
        std::optional<QRectF> squiggle;
        test::spinUntil(
            [&] {
                // A squiggle can already be drawn for part of the text or for provisional
                // findings. Waiting for final findings over exactly this text keeps a later result
                // from changing things under the test.
                squiggle = drawnSquiggle(at);
                return squiggle && engine->findings() && !engine->findings()->provisional
                    && engine->findings()->text == text;
            },
            60s);
        if (!squiggle) {
            const auto field = Mac_FocusedFieldSnapshot::capture();
            ADD_FAILURE() << "the field holds \"" << (field ? field->value.toStdString() : std::string("(none)"))
                          << "\", the engine's findings are for \""
                          << (engine->findings() ? engine->findings()->text.toStdString() : std::string("(none)"))
                          << "\"";
        }
        return squiggle;
    }

    test::RecordingErrorReporter reporter;
    test::MemoryKeychain keychain;
    test::LoopbackGateway gateway;
    test::FixtureApplication m_fixture{QString::fromUtf8(GetParam().program)};
    test::FixtureApplication m_clipboardOwner{QStringLiteral(QUILLBOX_QT_FIXTURE),
                                              {QStringLiteral("--clipboard-only")}};
    QString m_usersClipboard;
};

TEST_P(OverlayControllerDesktopTest, TypingAMisspeltWordShowsItsSquiggleAndApplyOnItsCardFixesIt)
{
    // One finding of each colour.
    gateway.on("/v3/grammar")
        .respond(
            200,
            answerWith(
                {{"Punctuation", "Well", "Well,"}, {"Grammar", "wrld", "world"}, {"Word Choice", "fine", "good"}}));
    // "Well " takes 5 characters and "hello " 6, so wrld starts at 11.
    const TextRange word{11, 4};
    std::optional<QRectF> squiggle = typeAndAwaitSquiggle(QStringLiteral("Well hello wrld its fine"), word);
    ASSERT_TRUE(squiggle) << "no squiggle under the word";
    // The wave runs along the bottom of the word's rectangle, in red over the field.
    const QRect field = squiggle->toAlignedRect().adjusted(-140, -20, 160, 20);
    ASSERT_TRUE(test::spinUntil(
        [&] {
            squiggle = drawnSquiggle(word);
            const QImage shot = screenArea({squiggle->bottomLeft().toPoint() + QPoint(2, -3), QSize(6, 7)});
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (isSquiggleRed(shot.pixelColor(x, y)))
                        return true;
            return false;
        },
        30s))
        << "the squiggle is not on screen under the word";
    saveShot(screenArea(field), QStringLiteral("overlay-squiggle"), GetParam().name);
    ASSERT_TRUE(test::spinUntil([&] { return controller->statusLine().frameIfVisible().has_value(); }, 30s));

    // The pointer resting on the squiggle opens the card; the field keeps the keyboard.
    ASSERT_TRUE(pointAt(squiggle->center()));
    ASSERT_TRUE(test::spinUntil([&] { return openCard() != nullptr; }, 30s)) << "the card did not open";
    EXPECT_EQ(openCard()->span().original, QStringLiteral("wrld"));
    // Apply writes into the focused field, so the card must not become the active window.
    EXPECT_FALSE(controller->popover().panel().isActiveWindow());
    const QRect withCard
        = field.united(controller->popover().visibleFrame()->toAlignedRect()).adjusted(-20, -20, 20, 20);
    // A plain wait, since the predicate is never true: it gives the card time to be painted before
    // the picture is taken.
    test::spinUntil([] { return false; }, 300ms);
    saveShot(screenArea(withCard), QStringLiteral("overlay-card"), GetParam().name);

    // The dark card, opened again.
    Appearance::setForcedColorScheme(ColorScheme::dark);
    // The card has to close first, so the pointer goes 200 below the squiggle; the one opened next
    // is built in the dark scheme.
    ASSERT_TRUE(pointAt(squiggle->center() + QPointF(0, 200)));
    ASSERT_TRUE(test::spinUntil([&] { return openCard() == nullptr; }, 30s));
    ASSERT_TRUE(test::spinUntil([&] { return drawnSquiggle(word).has_value(); }, 30s));
    // The next safety tick lays the squiggle out again, in the dark colours.
    test::spinUntil([] { return false; }, 1200ms);
    saveShot(screenArea(field), QStringLiteral("overlay-squiggle"), GetParam().name);
    ASSERT_TRUE(pointAt(squiggle->center()));
    ASSERT_TRUE(test::spinUntil([&] { return openCard() != nullptr; }, 30s));
    test::spinUntil([] { return false; }, 1200ms);
    saveShot(screenArea(withCard), QStringLiteral("overlay-card"), GetParam().name);

    // A real click on Apply.
    const StyledButton *apply = openCard()->findChild<StyledButton *>();
    // A search without a name gives the first StyledButton found in the card, which is Apply. A
    // StyledButton put ahead of it would be clicked instead.
    ASSERT_TRUE(apply);
    const QPoint at = apply->mapToGlobal(apply->rect().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    const QString fixed = QStringLiteral("Well hello world its fine");
    // Kept outside the wait so that the failure message and the caret check below can use the last
    // one read.
    std::optional<Mac_FocusedFieldSnapshot> snapshot;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            snapshot = Mac_FocusedFieldSnapshot::capture();
            return snapshot && snapshot->pid == m_fixture.pid() && snapshot->value == fixed;
        },
        30s))
        << (snapshot ? snapshot->value.toStdString() : std::string("no field"));
    // The fix ends at 11 + 5 = 16, and an empty selection there is the caret right after "world".
    EXPECT_TRUE(test::spinUntil([&] { return snapshot->element.selectedRange(fixed) == TextRange{16, 0}; }, 10s));
    EXPECT_TRUE(test::spinUntil(
        [&] {
            // Asked for in each round, because the old content may come back some time after the
            // field has changed.
            m_clipboardOwner.send(QStringLiteral("clipboard-dump"));
            return m_clipboardOwner.clipboard() == m_usersClipboard;
        },
        10s))
        << m_clipboardOwner.clipboard().toStdString();
    // Typing goes on into the field, at the caret after the fix.
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("!")}));
    EXPECT_TRUE(test::spinUntil(
        [&] {
            const auto now = Mac_FocusedFieldSnapshot::capture();
            return now && now->value == QStringLiteral("Well hello world! its fine");
        },
        10s));
}

TEST_P(OverlayControllerDesktopTest, ToLibraryAddsTheWordAndTakesItsSquiggleAway)
{
    // The gateway finds nothing: the local spelling finding stays, as a suggestion.
    gateway.on("/v3/grammar").respond(200, R"({"text":"","errors":[]})");
    // The account's library outlives one test: the word an earlier one added goes first.
    words->remove(QStringLiteral("wrld"));
    // Waits until the removal shows in the store; with the word still in the library no squiggle
    // would come.
    ASSERT_TRUE(test::spinUntil([&] { return !words->words().contains(QStringLiteral("wrld")); }, 30s));
    // "Hello " takes 6 characters, so wrld is at 6.
    const std::optional<QRectF> squiggle = typeAndAwaitSquiggle(QStringLiteral("Hello wrld again"), {6, 4});
    ASSERT_TRUE(squiggle) << "no squiggle under the word";
    ASSERT_TRUE(pointAt(squiggle->center()));
    ASSERT_TRUE(test::spinUntil([&] { return openCard() != nullptr; }, 30s)) << "the card did not open";
    const StyledButton *library = openCard()->findChild<StyledButton *>(QStringLiteral("library"));
    ASSERT_TRUE(library) << "To Library is offered for one misspelt word";
    const QPoint at = library->mapToGlobal(library->rect().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(test::spinUntil([&] { return words->words().contains(QStringLiteral("wrld")); }, 30s));
    // The engine checks again and leaves the word out.
    EXPECT_TRUE(test::spinUntil([&] { return !drawnSquiggle({6, 4}) && openCard() == nullptr; }, 30s));
}

// Runs both tests once per application. The generator's result becomes the end of the test's name
// and may hold only letters, digits and underscores, as "Qt" and "Gtk" do.
INSTANTIATE_TEST_SUITE_P(Fixtures, OverlayControllerDesktopTest,
                         testing::Values(Fixture{"Qt", QUILLBOX_QT_FIXTURE}, Fixture{"Gtk", QUILLBOX_GTK_FIXTURE}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
