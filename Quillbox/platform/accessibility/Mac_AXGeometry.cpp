#include "Quillbox/platform/accessibility/Mac_AXGeometry.h"

namespace quillbox {

namespace {
constexpr int kMaxLineHeight = 80;
constexpr int kMaxGlyphWidth = 80;
constexpr qsizetype kMaxProbes = 200;
constexpr qsizetype kSilentProbesBeforeGivingUp = 4;
constexpr int kMaxTreeDepth = 11;
constexpr int kMaxStartHeight = 22;

bool hasArea(const QRect &rect)
{
    return rect.width() > 0 && rect.height() > 0;
}
} // namespace

bool Mac_AXGeometry::isLineSized(const QRect &rect)
{
    return hasArea(rect) && rect.height() <= kMaxLineHeight;
}

std::optional<QRect> Mac_AXGeometry::rect(TextRange range, const Mac_AXElement &element, const QString &value)
{
    if (std::optional<QRect> whole = element.boundsForRange(range, value); whole && hasArea(*whole))
        return whole;
    if (range.length == 0)
        return std::nullopt;
    QRect united;
    const qsizetype probes = qMin(range.length, kMaxProbes);
    for (qsizetype i = 0; i < probes; ++i) {
        const std::optional<QRect> glyph = element.boundsForRange({range.location + i, 1}, value);
        if (glyph && hasArea(*glyph))
            united = united.isNull() ? *glyph : united.united(*glyph);
        if (i + 1 == kSilentProbesBeforeGivingUp && united.isNull())
            return std::nullopt;
    }
    if (united.isNull())
        return std::nullopt;
    return united;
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
            const qsizetype local = range.location - line.valueRange.location;
            const qsizetype count = qMin(line.valueRange.length - local, range.length);
            if (count <= 0)
                return std::nullopt;
            const std::optional<QRect> rect = line.element.boundsForRange({local, count}, line.text);
            if (rect && isLineSized(*rect))
                return rect;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<QRect> Mac_AXGeometry::firstGlyphRect(const QString &text, const Mac_AXElement &element)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    if (first == text.size())
        return std::nullopt;
    const std::optional<QRect> glyph = element.boundsForRange({first, 1}, text);
    if (glyph && isLineSized(*glyph) && glyph->width() <= kMaxGlyphWidth)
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
    const QList<Line> lines = placeLines(found, *value);
    if (lines.isEmpty())
        return std::nullopt;
    if (std::optional<QRect> glyph = firstGlyphRect(lines.first().text, lines.first().element))
        return glyph;
    const QRect frame = lines.first().frame;
    if (!hasArea(frame))
        return std::nullopt;
    return QRect(frame.topLeft(), QSize(1, qMin(frame.height(), kMaxStartHeight)));
}

QRectF Mac_AXGeometry::toScreen(const QRect &rect, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return QRectF(rect.x() / ratio, rect.y() / ratio, rect.width() / ratio, rect.height() / ratio);
}

} // namespace quillbox
