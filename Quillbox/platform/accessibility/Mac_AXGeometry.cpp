/*
 * Turns character ranges of a text field into rectangles by putting several questions to its
 * accessibility element and checking the answers against each other. spanRects carries the main
 * path: visibleArea finds the part in view, lineRects measures each range, a walk of the
 * static-text descendants steps in where that yields nothing, and what remains is size-checked,
 * cut to the view and converted by toScreen. textStartRect is a separate path, from the first
 * non-space glyph down to a marker at a line's frame. No state is kept between calls, and
 * rectangles stay in device pixels until toScreen.
 */
#include "Quillbox/platform/accessibility/Mac_AXGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <atspi/atspi.h>

#include <cmath>

namespace quillbox {

namespace {
// Limits in points.
constexpr qreal kMaxLineHeight = 80;
constexpr qreal kMaxGlyphWidth = 80;
constexpr qreal kMaxStartHeight = 22;
// Spans are short: a longer one is drawn as far as this.
constexpr qsizetype kMaxCharactersWalked = 200;
constexpr qsizetype kSilentProbesBeforeGivingUp = 4;
// The element asked about is depth 0, so twelve levels are searched.
constexpr int kMaxTreeDepth = 11;
// Deep enough for a field inside a web page inside a browser's window.
constexpr int kMaxAncestors = 32;
// How far, in device pixels, a range's edge may stray from its characters' and still agree.
constexpr int kEdgeTolerance = 2;

bool hasArea(const QRect &rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

// Whether the glyph's middle lies outside the line of the character before it.
bool onAnotherLine(const QRect &glyph, const QRect &before)
{
    // With the character before at y 100 and height 20, a glyph at y 96 and height 10 has its
    // middle at 101 and shares the line, while one at y 118 has it at 123 and does not. Comparing
    // middles lets raised or smaller glyphs stay on their line.
    const int middle = glyph.y() + glyph.height() / 2;
    return middle < before.y() || middle >= before.y() + before.height();
}

bool isLineBreak(QChar character)
{
    return character == u'\n' || character == u'\r' || character == QChar::LineSeparator
        || character == QChar::ParagraphSeparator;
}

// Ancestors whose frame is what the user sees of their content: scrolled views, documents, windows.
bool clipsContent(int role)
{
    // The window roles are also in isWindow, because a window both cuts the content and ends the
    // climb; an application only ends it.
    switch (role) {
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_VIEWPORT:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
        return true;
    default:
        return false;
    }
}

bool isWindow(int role)
{
    return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG
        || role == ATSPI_ROLE_APPLICATION;
}

} // namespace

bool Mac_AXGeometry::isLineSized(const QRect &rect, qreal devicePixelRatio)
{
    // At a ratio of 2 a height of 160 pixels passes and 161 does not.
    return hasArea(rect) && rect.height() <= kMaxLineHeight * devicePixelRatio;
}

QRect Mac_AXGeometry::startMarker(const QRect &frame, qreal devicePixelRatio)
{
    // At a ratio of 1.25 the marker is 1 pixel wide and 27 high (27.5 rounded down), or as high as
    // the frame if that is less. A ratio that rounds to 0 still gives a visible pixel.
    const int width = qMax(1, qRound(devicePixelRatio));
    return QRect(frame.topLeft(),
                 QSize(width, qMin(frame.height(), int(std::floor(kMaxStartHeight * devicePixelRatio)))));
}

bool Mac_AXGeometry::agreesWithCharacters(const QRect &range, const QRect &first, const QRect &last)
{
    // Taking the outer edges of both characters makes the test work whichever of them is further
    // left. Edges are x plus width because QRect::right() is one pixel less. With characters
    // spanning 10 to 58, a range from 9 to 60 agrees and one ending at 61 does not. Vertically the
    // range may be taller than its characters, but not shorter.
    const int left = qMin(first.x(), last.x());
    const int right = qMax(first.x() + first.width(), last.x() + last.width());
    return std::abs(range.x() - left) <= kEdgeTolerance && std::abs(range.x() + range.width() - right) <= kEdgeTolerance
        && range.y() <= qMin(first.y(), last.y()) + kEdgeTolerance
        && range.y() + range.height() >= qMax(first.y() + first.height(), last.y() + last.height()) - kEdgeTolerance;
}

bool Mac_AXGeometry::isBelow(const QRect &later, const QRect &earlier)
{
    // A line ending at 120 has text at y 118 below it, but not text at 117.
    return later.y() + kEdgeTolerance >= earlier.y() + earlier.height();
}

std::optional<QRect> Mac_AXGeometry::rect(TextRange range, const Mac_AXElement &element, const QString &value)
{
    const QList<QRect> lines = lineRects(range, element, value);
    // No view bottom is passed on here, so a range that would have to be placed from its earlier
    // paragraphs gives none.
    if (lines.size() != 1)
        return std::nullopt;
    return lines.first();
}

QList<QRect> Mac_AXGeometry::lineRects(TextRange range, const Mac_AXElement &element, const QString &value,
                                       std::optional<int> viewBottom)
{
    // The readers hold element and value by reference, so they must not outlive this call.
    return lineRects(range, value,
                     {.range = [&](TextRange part) { return element.boundsForRange(part, value); },
                      .character = [&](qsizetype at) { return element.characterBounds(at, value); },
                      .viewBottom = viewBottom});
}

QList<QRect> Mac_AXGeometry::lineRects(TextRange range, const QString &value, const TextReader &read)
{
    QList<QRect> lines = measured(range, value, read);
    if (lines.isEmpty() || range.length == 0)
        return lines;
    // Some views put every line at the first line's height, characters and ranges alike: text after
    // a line break that is not below the line before it is not where it says.
    // (From -1 the search would start at the end of the text.)
    qsizetype before = range.location > 0 ? value.lastIndexOf(u'\n', range.location - 1) : -1;
    // Steps over blank lines to the last paragraph with text. In "ab\n\ncd" with the range at 4,
    // before goes from 3 to 2, and the character compared is the b at 1.
    while (before > 0 && value.at(before - 1) == u'\n')
        --before;
    // There is no earlier line with text to compare with, so the measured lines stand.
    if (before <= 0)
        return lines;
    const std::optional<QRect> previousLine = read.character(before - 1);
    // An earlier character without a usable rectangle proves nothing, and the measured lines are
    // kept.
    if (previousLine && hasArea(*previousLine) && !isBelow(lines.first(), *previousLine))
        return placedBelowEarlierLines(lines, range, value, read);
    return lines;
}

QList<QRect> Mac_AXGeometry::placedBelowEarlierLines(QList<QRect> lines, TextRange range, const QString &value,
                                                     const TextReader &read)
{
    // Without the view's bottom edge there is no telling whether the text is scrolled, so no
    // position is given.
    if (!read.viewBottom)
        return {};
    // Only a view that puts the start of each paragraph where the text starts, at one height, is
    // placed from its paragraphs.
    const qsizetype paragraph = value.lastIndexOf(u'\n', range.location - 1) + 1;
    const std::optional<QRect> textStart = read.character(0);
    const std::optional<QRect> paragraphStart = read.character(paragraph);
    if (!textStart || !paragraphStart || !hasArea(*textStart) || !hasArea(*paragraphStart)
        || std::abs(paragraphStart->y() - textStart->y()) > kEdgeTolerance
        || std::abs(paragraphStart->height() - textStart->height()) > kEdgeTolerance)
        return {};
    // Above 0, since textStart has area; the division below depends on it.
    const int lineHeight = textStart->height();
    // Each paragraph has as many lines as its last character is lines below its start. The whole text
    // must end inside the view: a longer one may be scrolled, by how much such a view does not tell.
    qsizetype linesBefore = 0;
    qsizetype lineCount = 0;
    // The bound includes value.size() so that a final line break counts its empty last line:
    // "ab\ncd\n" is visited at 0, 3 and 6, giving three lines.
    for (qsizetype start = 0; start <= value.size();) {
        if (start == paragraph)
            linesBefore = lineCount;
        qsizetype end = value.indexOf(u'\n', start);
        if (end < 0)
            end = value.size();
        // One line for the paragraph itself, even when it is blank. linesBefore was taken above
        // this, so it leaves out the range's own paragraph.
        ++lineCount;
        if (end > start) {
            const std::optional<QRect> last = read.character(end - 1);
            if (!last || !hasArea(*last))
                return {};
            lineCount += qMax(0, qRound(qreal(last->y() - textStart->y()) / lineHeight));
        }
        // Checked after each paragraph, so a text that is too long ends the reading early. Five
        // lines of 18 from y 100 end at 190, which is refused for a view bottom of 187.
        if (textStart->y() + lineCount * lineHeight > *read.viewBottom + kEdgeTolerance)
            return {};
        start = end + 1;
    }
    // The soft wraps inside the paragraph are already in each rectangle, so only whole earlier
    // lines are added: 3 lines of 18 move it down by 54.
    for (QRect &line : lines)
        line.translate(0, int(linesBefore) * lineHeight);
    return lines;
}

QList<QRect> Mac_AXGeometry::characterLines(TextRange range, const QString &value,
                                            const std::function<std::optional<QRect>(qsizetype)> &read)
{
    QList<QRect> lines;
    QRect previous;
    bool afterBreak = false;
    const qsizetype walked = qMin(range.length, kMaxCharactersWalked);
    for (qsizetype i = 0; i < walked; ++i) {
        const qsizetype at = range.location + i;
        if (at < value.size() && isLineBreak(value.at(at))) {
            // Stays set over further breaks and silent characters until a glyph with area is read.
            afterBreak = true;
            continue;
        }
        if (const std::optional<QRect> glyph = read(at); glyph && hasArea(*glyph)) {
            if (lines.isEmpty()) {
                lines.append(*glyph);
            } else if (afterBreak || onAnotherLine(*glyph, previous)) {
                // A view that puts every line at the first line's height tells nothing true from here on.
                if (afterBreak && !isBelow(*glyph, previous))
                    break;
                lines.append(*glyph);
            } else {
                lines.last() = lines.last().united(*glyph);
            }
            // The next character is compared with this glyph, not with the united line, which may
            // have grown taller.
            previous = *glyph;
            afterBreak = false;
        }
        // On a long range this spares up to 196 more reads. Once a line exists, silent characters
        // no longer end the walk.
        if (i + 1 == kSilentProbesBeforeGivingUp && lines.isEmpty())
            return {};
    }
    return lines;
}

QList<QRect> Mac_AXGeometry::measured(TextRange range, const QString &value, const TextReader &read)
{
    if (std::optional<QRect> whole = read.range(range); whole && hasArea(*whole)) {
        if (range.length == 0)
            return {*whole};
        const std::optional<QRect> first = read.character(range.location);
        const std::optional<QRect> last = read.character(range.end() - 1);
        // With either end character silent there is nothing to check against, and the whole answer
        // is taken.
        if (!first || !last || !hasArea(*first) || !hasArea(*last)
            || (agreesWithCharacters(*whole, *first, *last) && !onAnotherLine(*last, *first)))
            return {*whole};
        // The range's answer is not where its characters are, or the range runs over more than one
        // line: the characters tell, line by line.
        if (QList<QRect> lines = characterLines(range, value, read.character); !lines.isEmpty())
            return lines;
        return {*whole};
    }
    if (range.length == 0)
        return {};
    // The element gave no rectangle for the whole range, so it is asked for ranges of one
    // character: {5, 3} becomes {5, 1}, {6, 1} and {7, 1}.
    return characterLines(range, value, [&](qsizetype at) { return read.range({at, 1}); });
}

void Mac_AXGeometry::staticTextLines(const Mac_AXElement &element, int depth, QList<Line> &lines)
{
    if (depth > kMaxTreeDepth)
        return;
    const std::optional<QString> role = element.roleName();
    if (role && (*role == u"static" || *role == u"label")) {
        const std::optional<QString> text = element.text();
        const std::optional<QRect> frame = element.frame();
        if (text && !text->isEmpty() && frame)
            lines.append(Line{*text, *frame, element, {}});
    }
    // Children are visited in order and after their parent, also below a static text; placeLines
    // relies on this order to match the lines to the value.
    for (const Mac_AXElement &child : element.children())
        staticTextLines(child, depth + 1, lines);
}

QList<Mac_AXGeometry::Line> Mac_AXGeometry::placeLines(const QList<Line> &found, const QString &value)
{
    QList<Line> placed;
    qsizetype cursor = 0;
    for (const Line &line : found) {
        if (cursor >= value.size())
            break;
        // Searching from the end of the previous match keeps repeated texts apart: in "one two
        // one", two lines "one" land at 0 and 8. A text that is not found is dropped without
        // moving the cursor.
        const qsizetype at = value.indexOf(line.text, cursor);
        if (at < 0)
            continue;
        Line copy = line;
        copy.valueRange = {at, line.text.size()};
        placed.append(copy);
        cursor = at + line.text.size();
    }
    return placed;
}

std::optional<QRect> Mac_AXGeometry::lineRect(TextRange range, const QList<Line> &lines)
{
    for (const Line &line : lines) {
        if (line.valueRange.location <= range.location && range.location < line.valueRange.end()) {
            // The line's element counts from its own text. For range {12, 6} and a line at {10,
            // 5}, local is 2 and count is 3, so only the part on this line is answered.
            const qsizetype local = range.location - line.valueRange.location;
            const qsizetype count = qMin(line.valueRange.length - local, range.length);
            if (count <= 0)
                return std::nullopt;
            const std::optional<QRect> rect = line.element.boundsForRange({local, count}, line.text);
            if (rect && isLineSized(*rect, devicePixelRatio()))
                return rect;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QList<Mac_AXGeometry::RangeRect> Mac_AXGeometry::spanRects(const QList<TextRange> &ranges, const Mac_AXElement &element,
                                                           const QString &value, QPointF origin)
{
    const qreal ratio = devicePixelRatio();
    // Without a frame, rectangles are neither cut nor left out for being out of view.
    const std::optional<QRect> visible = visibleArea(element);
    QList<RangeRect> placed;
    std::optional<QList<Line>> lines;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        QList<QRect> rects = lineRects(ranges.at(i), element, value,
                                       visible ? std::optional(visible->y() + visible->height()) : std::nullopt);
        if (rects.isEmpty()) {
            // The static-text tree is walked once per call, and only when a range needs it.
            if (!lines) {
                QList<Line> found;
                staticTextLines(element, 0, found);
                lines = placeLines(found, value);
            }
            if (const std::optional<QRect> rect = lineRect(ranges.at(i), *lines))
                rects.append(*rect);
        }
        for (QRect rect : rects) {
            // Tested before the cut, or an oversized rectangle could pass once trimmed to the
            // view.
            if (!isLineSized(rect, ratio))
                continue;
            // Text scrolled out of the field's view is not drawn over whatever lies there.
            if (visible) {
                rect = rect.intersected(*visible);
                if (!hasArea(rect))
                    continue;
            }
            // The index ties the rectangle to its range, as a range may give several or none. An x
            // of 300 at ratio 2 with an origin at 100 becomes 50.
            placed.append({i, toScreen(rect, ratio).translated(-origin)});
        }
    }
    return placed;
}

std::optional<QRect> Mac_AXGeometry::firstGlyphRect(const QString &text, const Mac_AXElement &element)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    if (first == text.size())
        return std::nullopt;
    const qreal ratio = devicePixelRatio();
    const std::optional<QRect> glyph = element.boundsForRange({first, 1}, text);
    // The width limit refuses an answer that covers a whole line instead of the one glyph.
    if (glyph && isLineSized(*glyph, ratio) && glyph->width() <= kMaxGlyphWidth * ratio)
        return glyph;
    return std::nullopt;
}

std::optional<QRect> Mac_AXGeometry::textStartRect(const Mac_AXElement &element)
{
    const std::optional<QString> value = element.text();
    if (!value)
        return std::nullopt;
    if (std::optional<QRect> glyph = firstGlyphRect(*value, element))
        return glyph;
    QList<Line> found;
    staticTextLines(element, 0, found);
    // An empty value places no lines, so a field without text has no start rectangle.
    const QList<Line> lines = placeLines(found, *value);
    if (lines.isEmpty())
        return std::nullopt;
    if (std::optional<QRect> glyph = firstGlyphRect(lines.first().text, lines.first().element))
        return glyph;
    const QRect frame = lines.first().frame;
    if (!hasArea(frame))
        return std::nullopt;
    return startMarker(frame, devicePixelRatio());
}

std::optional<QRect> Mac_AXGeometry::visibleArea(const Mac_AXElement &element)
{
    std::optional<QRect> area = element.frame();
    if (!area)
        return std::nullopt;
    Mac_AXElement ancestor = element.parent();
    for (int depth = 0; depth < kMaxAncestors && !ancestor.isNull(); ++depth) {
        const std::optional<int> role = ancestor.role();
        if (role && clipsContent(*role)) {
            if (const std::optional<QRect> frame = ancestor.frame())
                *area = area->intersected(*frame);
        }
        // Tested after the cut, so the window's own frame still counts. An ancestor without a role
        // ends the climb with the area as cut so far.
        if (!role || isWindow(*role))
            break;
        ancestor = ancestor.parent();
    }
    return area;
}

QRectF Mac_AXGeometry::toScreen(const QRect &rect, qreal devicePixelRatio)
{
    // Guards the divisions against a zero or negative ratio.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return QRectF(rect.x() / ratio, rect.y() / ratio, rect.width() / ratio, rect.height() / ratio);
}

QRectF Mac_AXGeometry::allScreensFrame()
{
    QRectF united;
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Uniting with a null rectangle gives the other one unchanged, so the first screen sets the
    // frame. Screens from -1280 to 0 and from 0 to 1920 give x -1280 and width 3200.
    for (const QScreen *screen : screens)
        united |= QRectF(screen->geometry());
    return united;
}

qreal Mac_AXGeometry::devicePixelRatio()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace quillbox
