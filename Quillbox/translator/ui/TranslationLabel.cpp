/*
 * Lays out, measures, paints and selects a label's plain text by itself, paragraph by paragraph,
 * so that text added at the end costs only the last paragraph again. Positions are indexes into
 * text(), breaks included; a paragraph's start turns them into positions in its own layout.
 * Painting, hit tests and size questions bring the cached layouts up to date when they need them,
 * and an outdated selection is dropped there too. m_shown keeps full layouts for the label's own
 * width, m_measured only the figures for two others. Mouse and keys end in select(), which asks
 * for the repaint.
 */
#include "Quillbox/translator/ui/TranslationLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillbox {

namespace {

// A line separator (U+2028) is not among these and stays inside its paragraph's text.
bool isParagraphBreak(QChar character)
{
    return character == u'\n' || character == u'\r' || character == QChar::ParagraphSeparator;
}

// How many characters the break at position takes: a carriage return and a line feed are one break.
qsizetype breakLength(const QString &text, qsizetype position)
{
    // In "a\r\nb" the break at 1 takes 2, so the next paragraph starts at 3. In "a\n\nb" each line
    // feed takes 1, which leaves an empty paragraph at 2.
    return text.at(position) == u'\r' && position + 1 < text.size() && text.at(position + 1) == u'\n' ? 2 : 1;
}

} // namespace

TranslationLabel::TranslationLabel(QWidget *parent)
    : QLabel(parent)
{
    // Texts from the gateway are never read as markup; the label lays out and selects them itself.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // As a selectable label: a click gives it the keyboard, Tab passes it by.
    setFocusPolicy(Qt::ClickFocus);
}

TranslationLabel::~TranslationLabel() = default;

// What the width loses to margins and indent. An indent counts only when positive and when the
// text is aligned to a side: margin 2, contents margins 3 and 3 and a left indent of 5 give 4 + 6
// + 5 = 15.
int TranslationLabel::extraWidth() const
{
    int extra = 2 * margin() + contentsMargins().left() + contentsMargins().right();
    if (indent() > 0 && (alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        extra += indent();
    return extra;
}

// Turns a widget width into the width lines may take, with 0 as the floor for a label narrower
// than its margins. Layouts are cached by this value, not by the widget's width.
qreal TranslationLabel::textWidthFor(int width) const
{
    return std::max(width - extraWidth(), 0);
}

int TranslationLabel::extraHeight() const
{
    int extra = 2 * margin() + contentsMargins().top() + contentsMargins().bottom();
    if (indent() > 0 && (alignment() & (Qt::AlignTop | Qt::AlignBottom)))
        extra += indent();
    return extra;
}

// Only a left or top indent moves the text; a right or bottom one just takes room. Spare height
// stays below the text. Painting and positionAt() both start here, so a click lands on what is
// drawn.
QPointF TranslationLabel::origin() const
{
    const QRect contents = contentsRect();
    QPointF point(contents.left() + margin(), contents.top() + margin());
    if (indent() > 0 && (alignment() & Qt::AlignLeft))
        point.rx() += indent();
    if (indent() > 0 && (alignment() & Qt::AlignTop))
        point.ry() += indent();
    return point;
}

// Needed when the font may have changed, as bringUp() compares only text and width and would keep
// the old figures. The selection survives: layOut() drops it only if the text does not begin with
// m_shown.text, which is empty after this.
void TranslationLabel::forgetLayout() const
{
    m_shown = {};
    m_measured = {};
}

// Expects paragraph.start to be set and end to be the position of its break or the end of the
// text. Lines are stacked from 0, so their positions are relative to the paragraph; top is added
// when drawing and hit testing.
void TranslationLabel::layOutParagraph(Paragraph &paragraph, qsizetype end, qreal top, qreal textWidth) const
{
    const QString text = this->text().mid(paragraph.start, end - paragraph.start);
    paragraph.layout = std::make_unique<QTextLayout>(text, font());
    // As in a text document: each paragraph runs in its own text's direction, its leading edge on that side.
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    // visualAlignment swaps left and right for a right-to-left text, so AlignLeft puts a Hebrew
    // paragraph at the right edge, unless AlignAbsolute is set.
    QTextOption option(QStyle::visualAlignment(direction, alignment() & Qt::AlignHorizontal_Mask));
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WordWrap);
    paragraph.layout->setTextOption(option);
    paragraph.layout->setCacheEnabled(true);
    qreal height = 0;
    paragraph.layout->beginLayout();
    // Even an empty text yields one line, so an empty paragraph is as high as a line and lineAt(0)
    // below is valid.
    for (QTextLine line = paragraph.layout->createLine(); line.isValid(); line = paragraph.layout->createLine()) {
        line.setLineWidth(textWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    paragraph.layout->endLayout();
    paragraph.top = top;
    paragraph.height = height;
    paragraph.firstLineHeight = paragraph.layout->lineAt(0).height();
    // What its runs between breaks measure, as the layout found them.
    paragraph.widestRun = paragraph.layout->minimumWidth();
    // The width without wrapping, which does not depend on textWidth, so hint() can read it from
    // layouts made at another width.
    paragraph.oneLineWidth = paragraph.layout->maximumWidth();
    // For "Hello  " visible stops at 5 and trailingSpaces is the width of the two spaces.
    qsizetype visible = text.size();
    while (visible > 0 && text.at(visible - 1).isSpace())
        --visible;
    paragraph.trailingSpaces = visible < text.size()
        ? QFontMetricsF(font()).horizontalAdvance(QStringView(text).mid(visible).toString())
        : 0;
}

// Has three outcomes: same text and width, nothing to do; text that only grew, the last paragraph
// and what follows it; anything else, all of it. When "One\nTw" becomes "One\nTwo", the paragraph
// at 4 is laid out again and "One" is kept.
void TranslationLabel::bringUp(Layouts &layouts, qreal textWidth, bool keepLayouts) const
{
    const QString current = text();
    std::vector<Paragraph> &paragraphs = layouts.paragraphs;
    const bool continues = current.startsWith(layouts.text) && textWidth == layouts.width;
    // With no paragraphs nothing has been laid out yet, so even an empty text goes on: callers
    // take the first or last paragraph without asking whether there is one.
    if (continues && current.size() == layouts.text.size() && !paragraphs.empty())
        return;
    qsizetype from = 0;
    qreal top = 0;
    if (continues && !paragraphs.empty()) {
        // Every paragraph but the last is whole; the last lays out again with what was added.
        from = paragraphs.back().start;
        top = paragraphs.back().top;
        // With "a\r" laid out, the last paragraph is empty and starts at 2; once "\n" arrives, it
        // has to start at 3.
        paragraphs.pop_back();
        // A line feed that came after a carriage return joins it in one break.
        if (from > 0 && current.at(from - 1) == u'\r' && from < current.size() && current.at(from) == u'\n')
            ++from;
    } else {
        paragraphs.clear();
    }
    // Runs at least once, so an empty text has one empty paragraph. A text ending in a break gets
    // an empty last one: "a\n" gives paragraphs at 0 and 2.
    while (true) {
        qsizetype end = from;
        while (end < current.size() && !isParagraphBreak(current.at(end)))
            ++end;
        Paragraph &paragraph = paragraphs.emplace_back();
        paragraph.start = from;
        layOutParagraph(paragraph, end, top, textWidth);
        // Only the figures stay. Such paragraphs can be measured but not drawn or hit tested,
        // which is why those paths read m_shown.
        if (!keepLayouts)
            paragraph.layout.reset();
        top += paragraph.height;
        if (end == current.size())
            break;
        from = end + breakLength(current, end);
    }
    layouts.text = current;
    layouts.width = textWidth;
}

// Has to come before any use of m_shown, which may still belong to an earlier text or width. The
// selection check must precede bringUp(), which overwrites the text it compares with. Growing from
// "Hel" to "Hello" keeps the selection; a change to "Hi" clears it.
void TranslationLabel::layOut(qreal textWidth) const
{
    // A text of its own, as a label's: nothing of the last one stays selected.
    if (!text().startsWith(m_shown.text))
        m_anchor = m_cursor = 0;
    bringUp(m_shown, textWidth, true);
}

const TranslationLabel::Layouts &TranslationLabel::laidOutAt(qreal textWidth) const
{
    // The shown layouts answer at the label's own width. A layout also asks at the width it would
    // give and at others; those are measured apart, heights only, the last two asked kept, so that
    // no width is laid out again for another.
    if (textWidth == m_shown.width || textWidth == textWidthFor(width())) {
        layOut(textWidth);
        return m_shown;
    }
    // The first slot is the width asked last. With widths 300 and 200 in the slots, asking for 200
    // swaps them and lays nothing out; asking then for 250 swaps again and overwrites the 300.
    if (m_measured[0].width != textWidth)
        std::swap(m_measured[0], m_measured[1]);
    bringUp(m_measured[0], textWidth, false);
    return m_measured[0];
}

// The bottom of the last paragraph, as paragraphs follow each other without a gap.
qreal TranslationLabel::heightOf(const Layouts &layouts)
{
    return layouts.paragraphs.empty() ? 0 : layouts.paragraphs.back().top + layouts.paragraphs.back().height;
}

// The widget's width loses its extras before the layout, and the height gets its own back after
// it. With 15 of extra width, 300 is laid out at 285; a text 50.4 high there counts as 51 plus
// extraHeight().
int TranslationLabel::heightForWidth(int width) const
{
    return std::max(int(std::ceil(heightOf(laidOutAt(textWidthFor(width))))) + extraHeight(), minimumHeight());
}

TranslationLabel::Hint TranslationLabel::hint() const
{
    // The width of the longest paragraph on one line, up to 80 characters; the height at the width
    // laid out last, so that no other width is laid out for it. Before anything is laid out, that
    // is the 80 characters: a text narrower on its lines has the same lines there.
    const int most = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(u'x') * 80));
    const Layouts &layouts = laidOutAt(m_shown.width > 0 ? m_shown.width : most);
    qreal longest = 0;
    qreal widestRun = 0;
    for (const Paragraph &paragraph : layouts.paragraphs) {
        // The text may go on after its last space: the spaces it ends in take no room yet.
        const bool last = &paragraph == &layouts.paragraphs.back();
        longest = std::max(longest, paragraph.oneLineWidth - (last ? paragraph.trailingSpaces : 0));
        widestRun = std::max(widestRun, paragraph.widestRun);
    }
    // Only the preferred width is capped; widestRun is not. The last member refers to m_shown or
    // m_measured, so it must be read before another width is asked for.
    return {int(std::ceil(std::min<qreal>(longest, most))), widestRun, layouts};
}

// Width and height may come from different layouts: the width is the unwrapped text's, the height
// that of the width laid out last. heightForWidth() answers for one given width.
QSize TranslationLabel::sizeHint() const
{
    const Hint hint = this->hint();
    return QSize(hint.width + extraWidth(), int(std::ceil(heightOf(hint.layouts))) + extraHeight())
        .expandedTo(minimumSize());
}

QSize TranslationLabel::minimumSizeHint() const
{
    // As narrow as its widest word, as low as its paragraphs on a line each.
    const Hint hint = this->hint();
    const int width = int(std::ceil(hint.widestRun)) + extraWidth();
    qreal height = 0;
    for (const Paragraph &paragraph : hint.layouts.paragraphs)
        height += paragraph.firstLineHeight;
    const int hintHeight = int(std::ceil(heightOf(hint.layouts))) + extraHeight();
    return QSize(width, std::min(int(std::ceil(height)) + extraHeight(), hintHeight)).expandedTo(minimumSize());
}

// Finds the first paragraph that starts after the position and steps back one. In "ab\r\ncd" the
// starts are 0 and 4, so position 3, inside the break, belongs to the first paragraph and is
// clamped to its end at 2. The returned pointer goes into m_shown and holds only until that is
// laid out again.
TranslationLabel::Place TranslationLabel::placeOf(qsizetype position) const
{
    layOut(textWidthFor(width()));
    const auto after = std::upper_bound(m_shown.paragraphs.begin(), m_shown.paragraphs.end(), position,
                                        [](qsizetype at, const Paragraph &paragraph) { return at < paragraph.start; });
    const Paragraph &paragraph = after == m_shown.paragraphs.begin() ? m_shown.paragraphs.front() : *std::prev(after);
    const int local = int(std::clamp<qsizetype>(position - paragraph.start, 0, paragraph.layout->text().size()));
    QTextLine line = paragraph.layout->lineForTextPosition(local);
    if (!line.isValid())
        line = paragraph.layout->lineAt(paragraph.layout->lineCount() - 1);
    return {&paragraph, line};
}

// A point above the text takes the first line and one below it the last, so a drag that leaves the
// label still gives a position. The result lies within a paragraph's text or at its end, not
// inside a two-character break.
qsizetype TranslationLabel::positionAt(QPointF point) const
{
    layOut(textWidthFor(width()));
    const QPointF local = point - origin();
    const auto below
        = std::find_if(m_shown.paragraphs.begin(), m_shown.paragraphs.end(),
                       [&](const Paragraph &paragraph) { return local.y() < paragraph.top + paragraph.height; });
    const Paragraph &paragraph = below == m_shown.paragraphs.end() ? m_shown.paragraphs.back() : *below;
    const QTextLayout &layout = *paragraph.layout;
    QTextLine line = layout.lineAt(layout.lineCount() - 1);
    for (int index = 0; index < layout.lineCount(); ++index) {
        if (local.y() - paragraph.top < layout.lineAt(index).rect().bottom()) {
            line = layout.lineAt(index);
            break;
        }
    }
    return paragraph.start + line.xToCursor(local.x());
}

// Stays within one paragraph. In "one two", position 5 gives 4 to 7, and position 3, on the space,
// gives 3 to 4. At the paragraph's end, 7, there is no word ahead, so the one before is taken,
// again 4 to 7. An empty paragraph gives an empty range.
std::pair<qsizetype, qsizetype> TranslationLabel::wordAround(qsizetype position) const
{
    const Place place = placeOf(position);
    const QString paragraph = place.paragraph->layout->text();
    const qsizetype local = std::clamp<qsizetype>(position - place.paragraph->start, 0, paragraph.size());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, paragraph);
    words.setPosition(local);
    qsizetype end = local < paragraph.size() ? words.toNextBoundary() : local;
    // toNextBoundary moved the finder, so it is put back before looking the other way.
    words.setPosition(local);
    const qsizetype start = words.isAtBoundary() && local < paragraph.size() ? local : words.toPreviousBoundary();
    if (end < 0)
        end = paragraph.size();
    return {place.paragraph->start + std::max<qsizetype>(start, 0), place.paragraph->start + end};
}

// Only works out where the cursor would go; the caller moves it. recognised tells a key that means
// no movement from a movement that ends where it began, such as Left at position 0.
qsizetype TranslationLabel::movedPosition(qsizetype position, const QKeyEvent *event, bool &recognised) const
{
    recognised = true;
    const Place place = placeOf(position);
    const Paragraph &paragraph = *place.paragraph;
    const QTextLayout &layout = *paragraph.layout;
    const int local = int(position - paragraph.start);
    const int length = int(layout.text().size());
    // Pointer arithmetic on the vector: valid because placeOf() has just laid out m_shown and
    // points into it.
    const qsizetype index = &paragraph - m_shown.paragraphs.data();
    const bool hasNext = index + 1 < qsizetype(m_shown.paragraphs.size());
    // Moving and selecting lead to the same place; keyPressEvent() looks at Shift to tell them
    // apart.
    const auto matches = [event](QKeySequence::StandardKey move, QKeySequence::StandardKey select) {
        return event->matches(move) || event->matches(select);
    };
    // At a paragraph's edge one step crosses the whole break: in "ab\r\ncd" forward from 2 goes to
    // 4, and back from 4 to 2. At either end of the text the position stays.
    const auto step = [&](QTextLayout::CursorMode mode, bool forward) -> qsizetype {
        if (forward)
            return local < length ? paragraph.start + layout.nextCursorPosition(local, mode)
                : hasNext         ? m_shown.paragraphs[index + 1].start
                                  : position;
        if (local > 0)
            return paragraph.start + layout.previousCursorPosition(local, mode);
        return index > 0 ? m_shown.paragraphs[index - 1].start + m_shown.paragraphs[index - 1].layout->text().size()
                         : position;
    };
    // Keeps the horizontal place, not the character count. The x can be carried into a
    // neighbouring paragraph because all paragraphs share the same left origin.
    const auto toLine = [&](int offset) -> qsizetype {
        const qreal x = place.line.cursorToX(local);
        const int target = place.line.lineNumber() + offset;
        if (target >= 0 && target < layout.lineCount())
            return paragraph.start + layout.lineAt(target).xToCursor(x);
        if (offset > 0 && hasNext)
            return m_shown.paragraphs[index + 1].start + m_shown.paragraphs[index + 1].layout->lineAt(0).xToCursor(x);
        if (offset < 0 && index > 0) {
            const QTextLayout &previous = *m_shown.paragraphs[index - 1].layout;
            return m_shown.paragraphs[index - 1].start + previous.lineAt(previous.lineCount() - 1).xToCursor(x);
        }
        return position;
    };
    if (matches(QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar))
        return step(QTextLayout::SkipCharacters, true);
    if (matches(QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar))
        return step(QTextLayout::SkipCharacters, false);
    if (matches(QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord))
        return step(QTextLayout::SkipWords, true);
    if (matches(QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord))
        return step(QTextLayout::SkipWords, false);
    if (matches(QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine))
        return toLine(1);
    if (matches(QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine))
        return toLine(-1);
    if (matches(QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine))
        return paragraph.start + place.line.textStart();
    if (matches(QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine)) {
        // If "one two" wraps after "one ", the line's end is 4, which is also where the next line
        // starts; stepping back to 3 keeps the cursor on this line. The paragraph's last line
        // keeps its trailing spaces.
        qsizetype end = place.line.textStart() + place.line.textLength();
        // A wrapped line ends before the space it broke at.
        if (end < length && end > place.line.textStart() && layout.text().at(end - 1).isSpace())
            --end;
        return paragraph.start + end;
    }
    if (matches(QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument))
        return 0;
    if (matches(QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument))
        return text().size();
    recognised = false;
    return position;
}

// The anchor stays where a selection began and may lie after the cursor; both at one position mean
// no selection. Out of range values are clamped, and an unchanged pair asks for no repaint.
void TranslationLabel::select(qsizetype anchor, qsizetype cursor)
{
    const qsizetype length = text().size();
    anchor = std::clamp<qsizetype>(anchor, 0, length);
    cursor = std::clamp<qsizetype>(cursor, 0, length);
    if (anchor == m_anchor && cursor == m_cursor)
        return;
    m_anchor = anchor;
    m_cursor = cursor;
    update();
}

QString TranslationLabel::selection() const
{
    // Brought up to the text first: a text that replaced the last selects nothing.
    layOut(textWidthFor(width()));
    const qsizetype from = std::min(m_anchor, m_cursor);
    const qsizetype to = std::max(m_anchor, m_cursor);
    QString selected = text().mid(from, to - from);
    // As a text document gives it: the breaks between paragraphs are line breaks.
    selected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Has to follow the replacement of "\r\n": done first, it would turn each such break into two
    // line feeds.
    selected.replace(u'\r', u'\n');
    selected.replace(QChar::ParagraphSeparator, u'\n');
    return selected;
}

void TranslationLabel::selectAll()
{
    select(0, text().size());
}

void TranslationLabel::copy() const
{
    copyTo(QClipboard::Clipboard);
}

// An empty selection leaves the clipboard as it was.
void TranslationLabel::copyTo(int mode) const
{
    const QString selected = selection();
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected, QClipboard::Mode(mode));
}

void TranslationLabel::paintEvent(QPaintEvent *event)
{
    // Comes before the anchor and cursor are read, since a replaced text resets them here.
    // QLabel's own painting is not called, so all that shows is drawn below.
    layOut(textWidthFor(width()));
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QPointF start = origin();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    const qsizetype from = std::min(m_anchor, m_cursor);
    const qsizetype to = std::max(m_anchor, m_cursor);
    // The area to repaint, moved into the coordinates of the paragraphs' tops, so that those
    // outside it are skipped.
    const QRectF exposed = QRectF(event->rect()).translated(-start);
    for (const Paragraph &paragraph : m_shown.paragraphs) {
        if (paragraph.top > exposed.bottom() || paragraph.top + paragraph.height < exposed.top())
            continue;
        QList<QTextLayout::FormatRange> selections;
        const qsizetype end = paragraph.start + paragraph.layout->text().size();
        // Cuts the selection to this paragraph in its own positions. With "ab\ncd" and 1 to 4
        // selected, the first paragraph gets one character from 1, the "b", and the second,
        // starting at 3, one from 0, the "c".
        if (from < to && from < end && to > paragraph.start) {
            const qsizetype first = std::max(from, paragraph.start);
            selections.append({int(first - paragraph.start), int(std::min(to, end) - first), selected});
        }
        const QPointF at = start + QPointF(0, paragraph.top);
        paragraph.layout->draw(&painter, at, selections, QRectF(event->rect()));
    }
    if (hasFocus()) {
        const Place place = placeOf(m_cursor);
        place.paragraph->layout->drawCursor(&painter, start + QPointF(0, place.paragraph->top),
                                            int(m_cursor - place.paragraph->start));
    }
}

void TranslationLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Taken before m_anchor is read, as finding the position may lay out a new text and reset the
    // anchor. A press with Shift extends from that anchor.
    const qsizetype position = positionAt(event->position());
    m_selectingWords = false;
    select(event->modifiers() & Qt::ShiftModifier ? m_anchor : position, position);
}

void TranslationLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const qsizetype position = positionAt(event->position());
    if (!m_selectingWords) {
        select(m_anchor, position);
        return;
    }
    // After a double click the selection grows by whole words and keeps the first one. In "one two
    // three" with "two" at 4 to 7, dragging to 1 selects from 7 back to 0, and dragging to 9
    // selects from 4 to 13; the anchor changes ends so that "two" stays in.
    const auto [wordStart, wordEnd] = wordAround(position);
    if (position < m_firstWord.first)
        select(m_firstWord.second, wordStart);
    else
        select(m_firstWord.first, std::max(wordEnd, m_firstWord.second));
}

void TranslationLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // As text selected anywhere on this desktop: what the middle button pastes.
    if (QGuiApplication::clipboard()->supportsSelection())
        copyTo(QClipboard::Selection);
}

void TranslationLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_firstWord = wordAround(positionAt(event->position()));
    // Lasts through the drag that may follow, until the next left press clears it.
    m_selectingWords = true;
    select(m_firstWord.first, m_firstWord.second);
}

void TranslationLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    bool recognised = false;
    const qsizetype position = movedPosition(m_cursor, event, recognised);
    if (!recognised) {
        // Passes an unused key on to the parent widget.
        event->ignore();
        return;
    }
    // Without Shift the anchor goes along with the cursor, which drops the selection.
    const bool extends = event->modifiers() & Qt::ShiftModifier;
    select(extends ? m_anchor : position, position);
}

void TranslationLabel::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself on closing. The focus it takes counts as a popup's, which focusOutEvent() lets the
    // selection survive.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyAction = menu->addAction(tr("&Copy"), this, &TranslationLabel::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(m_anchor != m_cursor);
    menu->addSeparator();
    QAction *selectAllAction = menu->addAction(tr("Select All"), this, &TranslationLabel::selectAll);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(!text().isEmpty());
    menu->popup(event->globalPos());
}

void TranslationLabel::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    // The cursor and the highlight's colour group depend on the focus, so both need a repaint.
    update();
}

void TranslationLabel::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    // Like a selectable label's: the selection goes with the keyboard, unless the window or a menu took it.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        select(m_cursor, m_cursor);
    // Needed even after select(), which asks for no repaint when nothing was selected, while the
    // cursor still has to disappear.
    update();
}

void TranslationLabel::changeEvent(QEvent *event)
{
    // Done before the base class reacts, so that a size asked for from there is measured afresh. A
    // palette change needs none of this, as colours are read at each paint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetLayout();
    QLabel::changeEvent(event);
}

} // namespace quillbox
