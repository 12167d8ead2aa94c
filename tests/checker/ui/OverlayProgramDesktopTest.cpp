// The writing checker's overlay as a user meets it in the program itself: signed in earlier, with the
// checker on, a misspelt word typed into another application's field gets its squiggle under it, a click
// goes through the overlay into the field, the pointer resting on the squiggle opens the card, a real
// click on Apply fixes the word and leaves the user's clipboard alone, and the squiggle follows the
// field's window when it moves.
#include "checker/ui/SignedInCheckerProgram.h"
#include "platform/accessibility/FixtureApplication.h"

#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "Quillbox/platform/display/DesktopCompositor.h"
#include "support/LoopbackGateway.h"
#include "support/ProgramOnDesktop.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;

namespace {

const QString typed = QStringLiteral("Hello wrld again");
constexpr TextRange misspelt{6, 4};

QImage screenArea(const QRect &area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

bool isSquiggleRed(const QColor &color)
{
    return color.red() > 180 && color.green() < 140 && color.blue() < 140;
}

// The box of the squiggle-red pixels of that screen area; none when there are none.
std::optional<QRect> redIn(const QRect &area)
{
    const QImage shot = screenArea(area);
    QRect found;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (isSquiggleRed(shot.pixelColor(x, y)))
                found |= QRect(area.x() + x, area.y() + y, 1, 1);
    return found.isNull() ? std::nullopt : std::optional(found);
}

// Around a word: a little beyond it on each side, never as far as the glyph before the field's text.
std::optional<QRect> redAround(const QRect &word)
{
    return redIn(word.adjusted(-16, -4, 16, 10));
}

// The status glyph stands inside the field, by its left edge, red while the field has findings; none of
// it lies over what is left of the field.
bool glyphShowsIssues(const QRect &field)
{
    return redIn({field.left(), field.top(), 12, field.height()}).has_value()
        && !redIn({field.left() - 16, field.top(), 16, field.height()});
}

// The wave runs along the word's bottom edge, from its left to its right end.
bool liesUnder(const QRect &squiggle, const QRect &word)
{
    return squiggle.left() >= word.left() - 3 && squiggle.right() <= word.right() + 3
        && squiggle.width() >= word.width() * 2 / 3 && squiggle.top() >= word.bottom() - 5
        && squiggle.bottom() <= word.bottom() + 5;
}

void saveShot(const QRect &area, const QString &name)
{
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/checker");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString compositor
        = DesktopCompositor::isCompositing() ? QStringLiteral("compositor") : QStringLiteral("no-compositor");
    EXPECT_TRUE(screenArea(area).save(QStringLiteral("%1/%2-qt-%3-light.png").arg(folder, name, compositor)));
}

class OverlayProgramDesktopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AtspiSession::ensure());
        // A grammar finding, red, with the gateway's own suggestion.
        ASSERT_NO_FATAL_FAILURE(prepareSignedInCheckerProgram(gateway));

        ASSERT_TRUE(m_clipboardOwner.start()) << "the clipboard's application did not start";
        ASSERT_TRUE(m_fixture.start()) << "the fixture did not start";
        ASSERT_TRUE(focusSingle());
        // Away from where the squiggle will be: resting on it opens the card.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_TRUE(xdotool(
            {QStringLiteral("mousemove"), QString::number(screen.right() - 4), QString::number(screen.center().y())}));

        m_program.setProgram(QStringLiteral(QUILLBOX_PROGRAM));
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start();
        QString output;
        ASSERT_TRUE(spinUntil(
            [&] {
                output += QString::fromUtf8(m_program.readAllStandardOutput());
                return output.contains(QStringLiteral("Quillbox started"));
            },
            60s))
            << output.toStdString();
    }
    void TearDown() override
    {
        m_program.terminate();
        if (!m_program.waitForFinished(20'000)) {
            m_program.kill();
            m_program.waitForFinished(10'000);
        }
    }

    bool focusSingle()
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (!m_fixture.send(QStringLiteral("focus single")))
                return false;
            if (spinUntil(
                    [&] {
                        const auto snapshot = Mac_FocusedFieldSnapshot::capture();
                        if (!snapshot || snapshot->pid != m_fixture.pid())
                            return false;
                        m_field = snapshot->element;
                        return true;
                    },
                    3s))
                return true;
        }
        return false;
    }
    std::optional<QString> fieldText() const { return m_field.text(); }
    std::optional<QRect> wordRect() const
    {
        const std::optional<QString> text = fieldText();
        return text ? m_field.boundsForRange(misspelt, *text) : std::nullopt;
    }
    // Types the text into the fixture's field; then waits until the program draws the squiggle under the
    // misspelt word, and gives the word's rectangle.
    std::optional<QRect> typeAndAwaitSquiggle()
    {
        if (!xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), typed}))
            return std::nullopt;
        std::optional<QRect> word;
        std::optional<QRect> squiggle;
        const bool drawn = spinUntil(
            [&] {
                word = fieldText() == typed ? wordRect() : std::nullopt;
                squiggle = word ? redAround(*word) : std::nullopt;
                return squiggle && liesUnder(*squiggle, *word);
            },
            90s);
        if (!drawn) {
            ADD_FAILURE() << "the field holds \"" << fieldText().value_or(QStringLiteral("(none)")).toStdString()
                          << "\"; the red box is "
                          << (squiggle ? QStringLiteral("%1,%2 %3x%4")
                                             .arg(squiggle->x())
                                             .arg(squiggle->y())
                                             .arg(squiggle->width())
                                             .arg(squiggle->height())
                                             .toStdString()
                                       : std::string("(none)"));
            return std::nullopt;
        }
        return word;
    }
    // The fixture's window as the screen shows it.
    std::optional<QRect> fixtureWindow() const
    {
        const std::optional<Mac_AXElement> window = findElement(m_fixture.pid(), [](const Mac_AXElement &element) {
            return element.name() == QStringLiteral("Qt fields");
        });
        return window ? window->frame() : std::nullopt;
    }

    LoopbackGateway gateway;
    FixtureApplication m_clipboardOwner{QStringLiteral(QUILLBOX_QT_FIXTURE), {QStringLiteral("--clipboard-only")}};
    FixtureApplication m_fixture{QStringLiteral(QUILLBOX_QT_FIXTURE)};
    Mac_AXElement m_field;
    QProcess m_program;
};

TEST_F(OverlayProgramDesktopTest, AMisspeltWordGetsItsSquiggleAndApplyOnItsCardFixesIt)
{
    ASSERT_TRUE(m_clipboardOwner.send(QStringLiteral("clipboard-set the user's words")));
    ASSERT_TRUE(m_clipboardOwner.send(QStringLiteral("clipboard-dump")));
    const QString usersClipboard = m_clipboardOwner.clipboard();
    ASSERT_EQ(usersClipboard.count(u'='), 3) << usersClipboard.toStdString();

    const std::optional<QRect> word = typeAndAwaitSquiggle();
    ASSERT_TRUE(word) << "no squiggle under the word";
    const std::optional<QRect> window = fixtureWindow();
    ASSERT_TRUE(window);
    const std::optional<QRect> field = m_field.frame();
    ASSERT_TRUE(field);
    EXPECT_TRUE(spinUntil([&] { return glyphShowsIssues(*field); }, 30s)) << "the glyph does not show the finding";
    saveShot(window->adjusted(-20, -20, 20, 20), QStringLiteral("program-squiggle"));

    // The overlay is one of the program's windows, over the whole screen and outside the window
    // manager's control, and a click on the field beneath it reaches the field.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QStringList overlays = [&] {
        QStringList found;
        for (const QString &id : shownWindows(m_program.processId(), QString())) {
            const QString info
                = toolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).value_or(QString());
            if (info.contains(QStringLiteral("Override Redirect State: yes"))
                && info.contains(QStringLiteral("Width: %1\n").arg(screen.width()))
                && info.contains(QStringLiteral("Height: %1\n").arg(screen.height())))
                found.append(id);
        }
        return found;
    }();
    EXPECT_EQ(overlays.size(), 1) << "the program's screen-sized unmanaged windows";
    const std::optional<QRect> again = m_field.boundsForRange({11, 5}, typed);
    ASSERT_TRUE(again);
    ASSERT_TRUE(clickAt(again->center()));
    EXPECT_TRUE(spinUntil(
        [&] {
            const std::optional<TextRange> caret = m_field.selectedRange(typed);
            return caret && caret->length == 0 && caret->location > 11 && caret->location < 16;
        },
        30s))
        << "the click did not reach the field";

    // The pointer resting on the squiggle opens the card, and the field keeps the keyboard.
    const qint64 pid = m_program.processId();
    ASSERT_TRUE(xdotool(
        {QStringLiteral("mousemove"), QString::number(word->center().x()), QString::number(word->center().y())}));
    std::optional<QRect> apply;
    ASSERT_TRUE(spinUntil(
        [&] {
            const std::optional<Mac_AXElement> button = elementNamed(pid, QStringLiteral("Apply"));
            apply = button ? button->frame() : std::nullopt;
            return apply && !apply->isEmpty();
        },
        30s))
        << "the card did not open";
    const std::optional<Mac_AXElement> card = elementNamed(pid, QStringLiteral("Suggestion"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(elementNamed(pid, QStringLiteral("world"))) << "the card shows the suggestion";
    EXPECT_TRUE(m_field.states().focused);
    const std::optional<QRect> cardFrame = card->frame();
    ASSERT_TRUE(cardFrame);
    saveShot(window->united(*cardFrame).adjusted(-20, -20, 20, 20), QStringLiteral("program-card"));

    // A real click on Apply.
    ASSERT_TRUE(clickAt(apply->center()));
    const QString fixed = QStringLiteral("Hello world again");
    EXPECT_TRUE(spinUntil([&] { return fieldText() == fixed; }, 30s))
        << fieldText().value_or(QStringLiteral("(none)")).toStdString();
    EXPECT_TRUE(spinUntil([&] { return m_field.selectedRange(fixed) == TextRange{11, 0}; }, 10s));
    EXPECT_TRUE(spinUntil(
        [&] {
            m_clipboardOwner.send(QStringLiteral("clipboard-dump"));
            return m_clipboardOwner.clipboard() == usersClipboard;
        },
        10s))
        << m_clipboardOwner.clipboard().toStdString();
    EXPECT_TRUE(spinUntil([&] { return !elementNamed(pid, QStringLiteral("Apply")); }, 30s)) << "the card closed";
    // Typing goes on into the field, at the caret after the fix.
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("!")}));
    EXPECT_TRUE(spinUntil([&] { return fieldText() == QStringLiteral("Hello world! again"); }, 10s));
}

TEST_F(OverlayProgramDesktopTest, TheSquiggleFollowsTheFieldsWindowWhenItMoves)
{
    const std::optional<QRect> before = typeAndAwaitSquiggle();
    ASSERT_TRUE(before) << "no squiggle under the word";
    const QStringList windows = shownWindows(m_fixture.pid(), QStringLiteral("^Qt fields$"));
    ASSERT_EQ(windows.size(), 1);
    const std::optional<QRect> frame = fixtureWindow();
    ASSERT_TRUE(frame);
    const QPoint to = frame->topLeft() + QPoint(240, 180);
    ASSERT_TRUE(
        xdotool({QStringLiteral("windowmove"), windows.first(), QString::number(to.x()), QString::number(to.y())}));

    std::optional<QRect> after;
    std::optional<QRect> squiggle;
    EXPECT_TRUE(spinUntil(
        [&] {
            after = wordRect();
            if (!after || (after->topLeft() - before->topLeft()).manhattanLength() < 200)
                return false;
            squiggle = redAround(*after);
            return squiggle && liesUnder(*squiggle, *after) && !redAround(*before);
        },
        60s))
        << "the squiggle did not follow the word";
}

} // namespace
