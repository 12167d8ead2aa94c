// The overlay over fields that show less than their text: a fixture's field taller and wider than its
// view, scrolled each way, and a textarea in a scrolled web page; and over findings that run from one
// line of a multi-line field to the next. Where each wave is drawn is compared with the characters' own
// extents and the field's frame, read over AT-SPI on a connection of the test's own; a finding out of
// view has no wave and no card. Apply writes the fix without selecting.
#include "../model/CheckerEngineFixture.h"
#include "checker/ui/CheckerScreenshots.h"
#include "platform/accessibility/FixtureApplication.h"

#include "Quillbox/checker/ui/Mac_OverlayController.h"
#include "Quillbox/checker/ui/Mac_SquiggleLayerView.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/platform/accessibility/AtspiBus.h"
#include "Quillbox/platform/accessibility/Mac_AXGeometry.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "support/AtspiTreeReader.h"
#include "support/ChromiumPage.h"
#include "support/RunTool.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

using namespace quillbox;
using namespace std::chrono_literals;
using test::saveCheckerShot;
using test::screenArea;

namespace {

struct Fixture {
    const char *name;
    const char *program;
};

void PrintTo(const Fixture &fixture, std::ostream *out)
{
    *out << fixture.name;
}

bool hasSquiggleRed(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color.red() > 180 && color.green() < 140 && color.blue() < 140)
                return true;
        }
    }
    return false;
}

ResolvedGrammarSpan spelling(const QString &text, const QString &word, const QString &suggestion)
{
    return {.range = {text.indexOf(word), word.size()},
            .type = QStringLiteral("Spelling"),
            .message = QStringLiteral("Check the word."),
            .original = word,
            .suggestion = suggestion};
}

// The overlay itself over a field of another application, with an AT-SPI reader of the test's own.
class ScrolledFieldOverlay : public test::CheckerEngineFixture
{
protected:
    ~ScrolledFieldOverlay() override
    {
        controller.reset();
        test::spinUntil([] { return false; }, 100ms);
    }

    bool startOverlay()
    {
        if (!awaitSettledStores())
            return false;
        controller = std::make_unique<Mac_OverlayController>(OverlayDesktop::standard(),
                                                             Mac_OverlayController::Stores{*words, dismissals});
        return true;
    }
    // The focused field of that process once it holds the text.
    std::optional<Mac_FocusedFieldSnapshot> awaitField(qint64 pid, const QString &text)
    {
        std::optional<Mac_FocusedFieldSnapshot> snapshot;
        test::spinUntil(
            [&] {
                snapshot = Mac_FocusedFieldSnapshot::capture();
                return snapshot && snapshot->pid == pid && snapshot->value == text;
            },
            30s);
        if (!snapshot || snapshot->pid != pid || snapshot->value != text)
            return std::nullopt;
        return snapshot;
    }
    // The finding's waves, one per line it runs over, in screen coordinates.
    QList<QRectF> drawnLines(const ResolvedGrammarSpan &span)
    {
        QList<QRectF> lines;
        for (const Mac_OverlayController::HitTarget &target : controller->hitTargets()) {
            if (target.span.id() == span.id())
                lines.append(target.rect.translated(controller->window().geometry().topLeft()));
        }
        return lines;
    }
    // The wave of the finding's first line; none when it is not drawn.
    std::optional<QRectF> drawn(const ResolvedGrammarSpan &span)
    {
        const QList<QRectF> lines = drawnLines(span);
        if (lines.isEmpty())
            return std::nullopt;
        return lines.first();
    }
    // Where the span's characters are, as the application tells on the test's own connection, in
    // logical pixels.
    std::optional<QRectF> characters(const AtspiBus::Address &field, const QString &text, TextRange range)
    {
        QRect united;
        for (qsizetype at = range.location; at < range.end(); ++at) {
            const std::optional<QRect> glyph
                = reader.characterExtents(field.service, field.path, Mac_AXElement::codePointOffset(text, at));
            if (!glyph)
                return std::nullopt;
            united = united.isNull() ? *glyph : united.united(*glyph);
        }
        return Mac_AXGeometry::toScreen(united, Mac_AXGeometry::devicePixelRatio());
    }
    // The first character after from that the view puts below from's line, as it tells on the test's
    // own connection; none when it puts none there.
    std::optional<qsizetype> nextLineStart(const AtspiBus::Address &field, const QString &text, qsizetype from)
    {
        const std::optional<QRect> line
            = reader.characterExtents(field.service, field.path, Mac_AXElement::codePointOffset(text, from));
        if (!line)
            return std::nullopt;
        for (qsizetype at = from + 1; at < text.size(); ++at) {
            const std::optional<QRect> glyph
                = reader.characterExtents(field.service, field.path, Mac_AXElement::codePointOffset(text, at));
            // Lines may overlap by a pixel or two: a glyph is below when its middle is.
            if (glyph && glyph->height() > 0 && glyph->y() + glyph->height() / 2 >= line->y() + line->height())
                return at;
        }
        return std::nullopt;
    }
    // Lays the findings out until the drawn ones are exactly those expected, as the field's view
    // settles after a scroll; false when it never does.
    bool awaitDrawn(const QList<ResolvedGrammarSpan> &spans, const QList<bool> &visible, const Mac_AXElement &element,
                    const QString &text)
    {
        return test::spinUntil(
            [&] {
                controller->show(spans, element, text, false);
                for (qsizetype i = 0; i < spans.size(); ++i) {
                    if (drawn(spans.at(i)).has_value() != visible.at(i))
                        return false;
                }
                return true;
            },
            20s);
    }
    // Each drawn wave is on screen along the bottom of its rectangle, once the overlay has painted it.
    void expectWavesOnScreen(const QList<ResolvedGrammarSpan> &spans)
    {
        for (const ResolvedGrammarSpan &span : spans) {
            for (const QRectF &wave : drawnLines(span)) {
                const QRect bottom(wave.bottomLeft().toPoint() + QPoint(2, -3), QSize(6, 7));
                EXPECT_TRUE(test::spinUntil([&] { return hasSquiggleRed(screenArea(bottom)); }, 20s))
                    << "no wave on screen under " << span.original.toStdString() << " at " << wave.x() << ","
                    << wave.y();
            }
        }
    }
    // Where each finding is drawn and where its characters are, for a failure's message.
    std::string describe(const QList<ResolvedGrammarSpan> &spans, const AtspiBus::Address &field, const QString &text)
    {
        QString out;
        const auto print = [](const std::optional<QRectF> &rect) {
            return rect
                ? QStringLiteral("(%1,%2 %3x%4)").arg(rect->x()).arg(rect->y()).arg(rect->width()).arg(rect->height())
                : QStringLiteral("none");
        };
        const std::optional<QRect> frame = reader.extents(field.service, field.path);
        out += QStringLiteral("the field's view %1;").arg(print(frame ? std::optional(QRectF(*frame)) : std::nullopt));
        for (const ResolvedGrammarSpan &span : spans)
            out += QStringLiteral(" %1 drawn %2, its characters %3;")
                       .arg(span.original, print(drawn(span)), print(characters(field, text, span.range)));
        return out.toStdString();
    }
    // Each drawn wave lies under its characters, within the field's frame.
    void expectUnderTheirCharacters(const QList<ResolvedGrammarSpan> &spans, const AtspiBus::Address &field,
                                    const QString &text)
    {
        const std::optional<QRect> frame = reader.extents(field.service, field.path);
        ASSERT_TRUE(frame);
        const QRectF view = Mac_AXGeometry::toScreen(*frame, Mac_AXGeometry::devicePixelRatio());
        for (const ResolvedGrammarSpan &span : spans) {
            const std::optional<QRectF> wave = drawn(span);
            if (!wave)
                continue;
            SCOPED_TRACE(span.original.toStdString());
            const std::optional<QRectF> glyphs = characters(field, text, span.range);
            ASSERT_TRUE(glyphs);
            EXPECT_TRUE(view.adjusted(-1, -1, 1, 1).contains(*wave))
                << "wave at " << wave->x() << "," << wave->y() << " " << wave->width() << "x" << wave->height()
                << ", the field's view at " << view.x() << "," << view.y() << " " << view.width() << "x"
                << view.height();
            const QRectF seen = glyphs->intersected(view);
            EXPECT_NEAR(wave->left(), seen.left(), 2);
            EXPECT_NEAR(wave->right(), seen.right(), 2);
            EXPECT_NEAR(wave->bottom(), seen.bottom(), 2);
        }
    }

    // Moves the pointer there and waits until it is there.
    static bool movePointer(QPoint to)
    {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
        return test::spinUntil([&] { return QCursor::pos() == to; }, 5s);
    }
    // Away from every field.
    static constexpr QPoint away{1900, 1000};

    // The pointer over where a finding out of view says its characters are opens no card there.
    void expectNoCardOutOfView(const QList<ResolvedGrammarSpan> &spans, const QList<bool> &visible,
                               const AtspiBus::Address &field, const QString &text)
    {
        for (qsizetype i = 0; i < spans.size(); ++i) {
            const std::optional<QRectF> glyphs = characters(field, text, spans.at(i).range);
            if (visible.at(i) || !glyphs || !QGuiApplication::primaryScreen()->geometry().contains(glyphs->toRect()))
                continue;
            SCOPED_TRACE(spans.at(i).original.toStdString());
            const QPoint over = glyphs->center().toPoint();
            ASSERT_TRUE(movePointer(over));
            controller->handleMouseMoved();
            EXPECT_NE(controller->popover().currentSpanID, std::optional(spans.at(i).id()))
                << "a card opened over text out of view";
        }
        movePointer(away);
    }

    test::AtspiTreeReader reader{test::AtspiTreeReader::accessibilityBusAddress()};
    std::unique_ptr<Mac_OverlayController> controller;
};

class OverlayScrolledFieldDesktopTest : public ScrolledFieldOverlay, public testing::WithParamInterface<Fixture>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fixture.start()) << "the fixture did not start";
        ASSERT_TRUE(startOverlay());
    }

    struct FocusedField {
        Mac_FocusedFieldSnapshot snapshot;
        AtspiBus::Address address;
    };
    // The fixture's field given the text and focused, as the checker reads it, with its address on the
    // bus; none when it never holds the focus with that text.
    std::optional<FocusedField> focusField(const QString &name, const QString &text)
    {
        if (!m_fixture.send(QStringLiteral("set %1 %2").arg(name, QString(text).replace(u'\n', QStringLiteral("\\n"))))
            || !m_fixture.send(QStringLiteral("focus ") + name))
            return std::nullopt;
        std::optional<Mac_FocusedFieldSnapshot> snapshot = awaitField(m_fixture.pid(), text);
        if (!snapshot)
            return std::nullopt;
        const std::optional<AtspiBus::Address> address = AtspiBus::addressOf(snapshot->element.object());
        if (!address)
            return std::nullopt;
        return FocusedField{std::move(*snapshot), *address};
    }

    // What a user sees of the field and around it, named after the fixture.
    void saveFieldShot(const AtspiBus::Address &field, const QString &name)
    {
        const std::optional<QRect> frame = reader.extents(field.service, field.path);
        ASSERT_TRUE(frame);
        const QRect area = Mac_AXGeometry::toScreen(*frame, Mac_AXGeometry::devicePixelRatio())
                               .toAlignedRect()
                               .adjusted(-40, -40, 40, 40);
        saveCheckerShot(screenArea(area),
                        QStringLiteral("%1-%2").arg(name, QString::fromLatin1(GetParam().name).toLower()));
    }

    test::FixtureApplication m_fixture{QString::fromUtf8(GetParam().program)};
};

// Thirty lines, the first long enough to run far past the view's right edge.
QString longText()
{
    QStringList lines{QStringLiteral("Teh first line runs on and on past the right edge of the view, far enough that "
                                     "its end shows only when the view is scrolled all the way: a wrod")};
    for (int line = 2; line <= 30; ++line)
        lines.append(line == 28 ? QStringLiteral("line 28 has a wrld in it") : QStringLiteral("line %1").arg(line));
    return lines.join(u'\n');
}

TEST_P(OverlayScrolledFieldDesktopTest, OnlyTheFindingsInViewAreDrawnAndEachUnderItsCharacters)
{
    const QString text = longText();
    const std::optional<FocusedField> focused = focusField(QStringLiteral("scrolled"), text);
    ASSERT_TRUE(focused) << "the scrolled field was not focused";
    const Mac_FocusedFieldSnapshot &snapshot = focused->snapshot;
    const AtspiBus::Address &field = focused->address;
    const QList<ResolvedGrammarSpan> spans{spelling(text, QStringLiteral("Teh"), QStringLiteral("The")),
                                           spelling(text, QStringLiteral("wrod"), QStringLiteral("word")),
                                           spelling(text, QStringLiteral("wrld"), QStringLiteral("world"))};
    struct Case {
        const char *view;
        const char *vertical;
        const char *horizontal;
        QList<bool> visible;
    };
    const Case cases[] = {
        {"top-left", "top", "left", {true, false, false}},
        {"bottom-left", "bottom", "left", {false, false, true}},
        {"top-right", "top", "right", {false, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.view);
        ASSERT_TRUE(m_fixture.send(QStringLiteral("scroll scrolled %1").arg(QLatin1String(c.vertical))));
        ASSERT_TRUE(m_fixture.send(QStringLiteral("scroll scrolled %1").arg(QLatin1String(c.horizontal))));
        EXPECT_TRUE(awaitDrawn(spans, c.visible, snapshot.element, text)) << describe(spans, field, text);
        expectUnderTheirCharacters(spans, field, text);
        expectNoCardOutOfView(spans, c.visible, field, text);

        // What a user sees: the field with the waves of the words in view, and nothing outside it.
        const std::optional<QRect> frame = reader.extents(field.service, field.path);
        ASSERT_TRUE(frame);
        const QRect area = Mac_AXGeometry::toScreen(*frame, Mac_AXGeometry::devicePixelRatio())
                               .toAlignedRect()
                               .adjusted(-40, -40, 40, 40);
        expectWavesOnScreen(spans);
        saveCheckerShot(screenArea(area),
                        QStringLiteral("scrolled-field-%1-%2")
                            .arg(QLatin1String(c.view), QString::fromLatin1(GetParam().name).toLower()));
    }
}

// A finding on the first line and one on the third: each wave is as long as its word and stands on its
// word's line. A view that reports every line at the first line's height, characters and ranges
// alike (Qt's plain text view), has the third line's wave below the first line; where exactly is
// checked against the view's own caret below.
TEST_P(OverlayScrolledFieldDesktopTest, EachWaveOfAMultiLineFieldStandsOnItsWordsLine)
{
    const QString text = QStringLiteral("Teh first line\nthe second line\nline three has a wrld in it");
    const std::optional<FocusedField> focused = focusField(QStringLiteral("multi"), text);
    ASSERT_TRUE(focused) << "the multi-line field was not focused";
    const Mac_FocusedFieldSnapshot &snapshot = focused->snapshot;
    const AtspiBus::Address &field = focused->address;
    const ResolvedGrammarSpan first = spelling(text, QStringLiteral("Teh"), QStringLiteral("The"));
    const ResolvedGrammarSpan third = spelling(text, QStringLiteral("wrld"), QStringLiteral("world"));
    ASSERT_TRUE(test::spinUntil(
        [&] {
            controller->show({first, third}, snapshot.element, text, false);
            return drawn(first).has_value();
        },
        20s))
        << describe({first, third}, field, text);
    const std::optional<QRectF> firstLine = characters(field, text, first.range);
    const std::optional<QRectF> thirdLine = characters(field, text, third.range);
    ASSERT_TRUE(firstLine && thirdLine);
    const bool tellsLinesApart = thirdLine->top() >= firstLine->bottom() - 1;
    expectUnderTheirCharacters(tellsLinesApart ? QList{first, third} : QList{first}, field, text);
    const std::optional<QRectF> wave = drawn(third);
    if (wave) {
        EXPECT_GE(wave->top(), firstLine->bottom() - 1) << "the third line's wave is on the first line";
    }
    // Where the view tells its lines apart, the third line's word has its wave.
    if (tellsLinesApart) {
        EXPECT_TRUE(wave) << describe({first, third}, field, text);
    }
    expectWavesOnScreen({first, third});
    saveFieldShot(field, QStringLiteral("multi-line-field"));
}

// A finding over the field's soft wrap, and one over a line break: a wave under each line's part of it,
// as long as that part's characters as the view tells them one by one, and the card opens over each.
// A view that puts the line after a break at the first line's height (Qt's plain text view) has the
// first line's wave alone.
TEST_P(OverlayScrolledFieldDesktopTest, AFindingOverTwoLinesHasAWaveUnderEachLinesCharacters)
{
    const QString text
        = QStringLiteral("Teh checker reads this paragraph as one long line that the field wraps at its right edge, "
                         "so that a finding runs on over the wrap, and then one over a line break: a secnd\nline");
    const std::optional<FocusedField> focused = focusField(QStringLiteral("multi"), text);
    ASSERT_TRUE(focused) << "the multi-line field was not focused";
    const Mac_FocusedFieldSnapshot &snapshot = focused->snapshot;
    const AtspiBus::Address &field = focused->address;
    const qsizetype lineBreak = text.indexOf(u'\n');
    // The field wraps after a space: the finding is the last word of the first line and the first of the next.
    const std::optional<qsizetype> wrap = nextLineStart(field, text, 0);
    ASSERT_TRUE(wrap && *wrap > 1 && *wrap < lineBreak && text.at(*wrap - 1) == u' ')
        << "the paragraph does not wrap at a space: " << wrap.value_or(-1);
    const qsizetype wrapped = text.lastIndexOf(u' ', *wrap - 2) + 1;
    const qsizetype broken = text.indexOf(QStringLiteral("secnd"));
    const auto grammar = [&](qsizetype from, qsizetype to) {
        return ResolvedGrammarSpan{.range = {from, to - from},
                                   .type = QStringLiteral("Grammar"),
                                   .message = QStringLiteral("Check the words."),
                                   .original = text.mid(from, to - from),
                                   .suggestion = text.mid(from, to - from).toUpper()};
    };
    struct Case {
        const char *what;
        ResolvedGrammarSpan span;
        // Where the span's first line ends and its second starts.
        qsizetype firstEnd;
        qsizetype secondStart;
    };
    const Case cases[] = {
        {"wrapped", grammar(wrapped, text.indexOf(u' ', *wrap)), *wrap, *wrap},
        {"broken", grammar(broken, text.size()), lineBreak, lineBreak + 1},
    };
    const std::optional<QRect> frame = reader.extents(field.service, field.path);
    ASSERT_TRUE(frame);
    const QRectF view = Mac_AXGeometry::toScreen(*frame, Mac_AXGeometry::devicePixelRatio());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TextRange range = c.span.range;
        const std::optional<QRectF> first = characters(field, text, {range.location, c.firstEnd - range.location});
        const std::optional<QRectF> second = characters(field, text, {c.secondStart, range.end() - c.secondStart});
        ASSERT_TRUE(first && second);
        QList<QRectF> lines{first->intersected(view)};
        if (second->center().y() >= first->bottom())
            lines.append(second->intersected(view));
        test::spinUntil(
            [&] {
                controller->show({c.span}, snapshot.element, text, false);
                return drawnLines(c.span).size() == lines.size();
            },
            10s);
        const QList<QRectF> waves = drawnLines(c.span);
        ASSERT_EQ(waves.size(), lines.size()) << describe({c.span}, field, text);
        for (qsizetype i = 0; i < waves.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "line " << i + 1);
            EXPECT_NEAR(waves.at(i).left(), lines.at(i).left(), 2);
            EXPECT_NEAR(waves.at(i).right(), lines.at(i).right(), 2);
            EXPECT_NEAR(waves.at(i).bottom(), lines.at(i).bottom(), 2);
        }
        expectWavesOnScreen({c.span});
        saveCheckerShot(screenArea(view.toAlignedRect().adjusted(-40, -40, 40, 40)),
                        QStringLiteral("two-line-finding-%1-%2")
                            .arg(QLatin1String(c.what), QString::fromLatin1(GetParam().name).toLower()));

        // The pointer over either line opens the finding's card and highlights that line.
        const QList<Mac_OverlayController::HitTarget> targets = controller->hitTargets();
        for (qsizetype i = 0; i < waves.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "the pointer over line " << i + 1);
            // A click away closes the card the line before opened.
            ASSERT_TRUE(movePointer(away));
            controller->handleClick();
            ASSERT_TRUE(movePointer(waves.at(i).center().toPoint()));
            controller->handleMouseMoved();
            EXPECT_EQ(controller->popover().currentSpanID, std::optional(c.span.id()));
            EXPECT_EQ(controller->squiggleView().highlight(), std::optional(targets.at(i).rect));
        }
        movePointer(away);
        controller->handleClick();
    }
}

// The fix goes in by the span's offsets: the field is given no selection, and its caret stands after
// the fix.
TEST_P(OverlayScrolledFieldDesktopTest, ApplyWritesTheFixWithoutSelectingIt)
{
    const QString text = longText();
    ASSERT_TRUE(m_fixture.send(QStringLiteral("set scrolled ") + QString(text).replace(u'\n', QStringLiteral("\\n"))));
    ASSERT_TRUE(m_fixture.send(QStringLiteral("focus scrolled")));
    ASSERT_TRUE(m_fixture.send(QStringLiteral("scroll scrolled top")));
    const std::optional<Mac_FocusedFieldSnapshot> snapshot = awaitField(m_fixture.pid(), text);
    ASSERT_TRUE(snapshot) << "the scrolled field was not focused";
    const ResolvedGrammarSpan span = spelling(text, QStringLiteral("Teh"), QStringLiteral("The"));
    ASSERT_TRUE(awaitDrawn({span}, {true}, snapshot->element, text));
    const int selectionsBefore = m_fixture.selectionsMade();

    controller->apply(span);
    const QString fixed = QString(text).replace(0, 3, QStringLiteral("The"));
    ASSERT_TRUE(test::spinUntil([&] { return snapshot->element.text() == fixed; }, 20s))
        << snapshot->element.text().value_or(QString()).left(40).toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return snapshot->element.selectedRange(fixed) == TextRange{3, 0}; }, 20s));
    ASSERT_TRUE(m_fixture.send(QStringLiteral("ping")));
    EXPECT_EQ(m_fixture.selectionsMade(), selectionsBefore) << "the fix was written over a selection";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OverlayScrolledFieldDesktopTest,
                         testing::Values(Fixture{"Qt", QUILLBOX_QT_FIXTURE}, Fixture{"Gtk", QUILLBOX_GTK_FIXTURE},
                                         Fixture{"Qt5", QUILLBOX_QT5_FIXTURE}),
                         [](const auto &info) { return std::string(info.param.name); });

// Qt's plain text views put every paragraph at the first line's height. A finding in a later
// paragraph, after one the view wraps softly, has its wave where the view itself draws its caret at
// the word, as the fixture tells it, at the first line's wave's distance from the caret on the first
// line; and the pointer over it opens its card.
class OverlayPlainTextViewDesktopTest : public OverlayScrolledFieldDesktopTest
{
};

TEST_P(OverlayPlainTextViewDesktopTest, ALaterParagraphsWaveStandsWhereTheViewDrawsItsLine)
{
    const QString text = QStringLiteral(
        "Teh first line\nthe second paragraph runs on long enough that the field wraps it softly at its right edge\n"
        "line three has a wrld in it");
    const std::optional<FocusedField> focused = focusField(QStringLiteral("multi"), text);
    ASSERT_TRUE(focused) << "the multi-line field was not focused";
    const AtspiBus::Address &field = focused->address;
    const ResolvedGrammarSpan first = spelling(text, QStringLiteral("Teh"), QStringLiteral("The"));
    const ResolvedGrammarSpan third = spelling(text, QStringLiteral("wrld"), QStringLiteral("world"));
    ASSERT_TRUE(test::spinUntil(
        [&] {
            controller->show({first, third}, focused->snapshot.element, text, false);
            return drawn(first) && drawn(third);
        },
        20s))
        << describe({first, third}, field, text);
    const auto caret = [&](qsizetype offset) {
        EXPECT_TRUE(m_fixture.send(QStringLiteral("cursor multi %1").arg(offset)));
        return QRectF(m_fixture.cursor());
    };
    const QRectF firstCaret = caret(first.range.location);
    const QRectF wordStart = caret(third.range.location);
    const QRectF wordEnd = caret(third.range.end());
    ASSERT_GT(wordStart.top(), firstCaret.bottom()) << "the fixture's view does not draw the word below the first line";
    const QRectF firstWave = *drawn(first);
    const QRectF wave = *drawn(third);
    EXPECT_NEAR(wave.left(), wordStart.left(), 2);
    EXPECT_NEAR(wave.right(), wordEnd.left(), 2);
    EXPECT_NEAR(wave.bottom() - firstWave.bottom(), wordStart.bottom() - firstCaret.bottom(), 2);
    expectWavesOnScreen({first, third});
    saveFieldShot(field, QStringLiteral("plain-text-paragraph"));

    ASSERT_TRUE(movePointer(wave.center().toPoint()));
    controller->handleMouseMoved();
    EXPECT_EQ(controller->popover().currentSpanID, std::optional(third.id()));
    movePointer(away);
    controller->handleClick();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OverlayPlainTextViewDesktopTest,
                         testing::Values(Fixture{"Qt", QUILLBOX_QT_FIXTURE}, Fixture{"Qt5", QUILLBOX_QT5_FIXTURE}),
                         [](const auto &info) { return std::string(info.param.name); });

// A textarea in a page scrolled so that its first two lines are above the browser's view, itself
// scrolled to its top: only the fourth line's finding is in view.
class OverlayScrolledPageDesktopTest : public ScrolledFieldOverlay
{
protected:
    void SetUp() override
    {
        if (!test::ChromiumPage::installed())
            GTEST_SKIP() << "chromium is not installed";
        ASSERT_TRUE(m_browser.start(R"(<!doctype html><html><body style="margin:0">
<div style="height:300px"></div>
<textarea id=t rows=6 cols=40 style="font:16px/20px monospace;padding:0;border:0;margin:0">Teh first line
the secnd line
the third line
a fourth wrod
the fifth line
the sixth line
the seventh line
line 8 has a wrld in it</textarea>
<div style="height:3000px"></div>
<script>
const t = document.getElementById('t');
t.focus({preventScroll: true});
t.setSelectionRange(0, 0);
t.scrollTop = 0;
window.scrollTo(0, t.offsetTop + 45);
</script></body></html>)"));
        ASSERT_TRUE(startOverlay());
        snapshot = awaitField(m_browser.pid(), text);
        ASSERT_TRUE(snapshot) << "Chromium's textarea was not focused";
        field = AtspiBus::addressOf(snapshot->element.object());
        ASSERT_TRUE(field);
        frame = reader.extents(field->service, field->path);
        ASSERT_TRUE(frame);
    }

    // The textarea's text, as the page holds it.
    const QString text
        = QStringLiteral("Teh first line\nthe secnd line\nthe third line\na fourth wrod\nthe fifth line\n"
                         "the sixth line\nthe seventh line\nline 8 has a wrld in it");
    test::ChromiumPage m_browser;
    // The focused textarea as the checker reads it, its address on the bus and its frame.
    std::optional<Mac_FocusedFieldSnapshot> snapshot;
    std::optional<AtspiBus::Address> field;
    std::optional<QRect> frame;
};

TEST_F(OverlayScrolledPageDesktopTest, OnlyTheFindingInViewIsDrawnUnderItsCharacters)
{
    const QList<ResolvedGrammarSpan> spans{spelling(text, QStringLiteral("Teh"), QStringLiteral("The")),
                                           spelling(text, QStringLiteral("secnd"), QStringLiteral("second")),
                                           spelling(text, QStringLiteral("wrod"), QStringLiteral("word")),
                                           spelling(text, QStringLiteral("wrld"), QStringLiteral("world"))};
    EXPECT_TRUE(awaitDrawn(spans, {false, false, true, false}, snapshot->element, text))
        << describe(spans, *field, text);
    expectUnderTheirCharacters(spans, *field, text);
    expectNoCardOutOfView(spans, {false, false, true, false}, *field, text);
    // The status glyph stands by what is in view, not above the page.
    const std::optional<Mac_StatusLine::Anchor> anchor = controller->statusAnchor();
    ASSERT_TRUE(anchor);
    const std::optional<QRectF> wave = drawn(spans.at(2));
    ASSERT_TRUE(wave);
    EXPECT_GT(anchor->centerY, wave->top() - 60) << "the glyph is above the part of the field in view";
    const QRect area = wave->toAlignedRect().adjusted(-80, -80, 200, 60);
    expectWavesOnScreen(spans);
    saveCheckerShot(screenArea(area), QStringLiteral("scrolled-page-chromium"));
}

// The wheel scrolls the page on until the whole textarea is above the view: the glyph goes with it, and
// comes back when the page is scrolled back.
TEST_F(OverlayScrolledPageDesktopTest, TheGlyphGoesWhileNoneOfTheFieldIsInView)
{
    controller->show({spelling(text, QStringLiteral("wrod"), QStringLiteral("word"))}, snapshot->element, text, false);
    controller->showStatus(Mac_CheckerStatus::issues(1), snapshot->element);
    ASSERT_TRUE(test::spinUntil([&] { return controller->statusLine().frameIfVisible().has_value(); }, 30s));
    ASSERT_TRUE(test::spinUntil(
        [&] { return drawn(spelling(text, QStringLiteral("wrod"), QStringLiteral("word"))).has_value(); }, 30s));

    const QRectF inView = Mac_AXGeometry::toScreen(*frame, Mac_AXGeometry::devicePixelRatio());
    const QPoint below = QPointF(inView.center().x(), inView.bottom() + 120).toPoint();
    ASSERT_TRUE(test::xdotool({QStringLiteral("mousemove"), QString::number(below.x()), QString::number(below.y())}));
    ASSERT_TRUE(test::xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("10"),
                               QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("5")}));
    const std::optional<QRectF> wave = drawn(spelling(text, QStringLiteral("wrod"), QStringLiteral("word")));
    ASSERT_TRUE(wave);
    EXPECT_TRUE(test::spinUntil([&] { return !controller->statusLine().frameIfVisible(); }, 30s))
        << "the glyph stays while the field is out of view";
    // Nor is the wave left where the word was.
    EXPECT_TRUE(test::spinUntil(
        [&] { return !hasSquiggleRed(screenArea(wave->toAlignedRect().adjusted(-2, -2, 2, 2))); }, 30s));
    saveCheckerShot(screenArea(inView.toAlignedRect().adjusted(-80, -320, 200, 60)),
                    QStringLiteral("scrolled-away-chromium"));

    ASSERT_TRUE(test::xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("10"),
                               QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("4")}));
    EXPECT_TRUE(test::spinUntil([&] { return controller->statusLine().frameIfVisible().has_value(); }, 30s))
        << "the glyph did not come back with the field";
}

} // namespace
