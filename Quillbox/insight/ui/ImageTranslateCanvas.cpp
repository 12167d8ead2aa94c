/*
 * Draws an image scaled by one factor, covers its recognised lines with white boxes holding their
 * translations, and lets the keyboard step through them. Setters store state, then schedule a
 * repaint; the image and the scale also fix the widget's size. Box geometry stays in image pixels:
 * the painter is scaled for drawing, while lineRect scales by hand for its callers. Fitted font
 * sizes are cached by box id until the next setRectangles, and the current line is an index that
 * must stay within the list.
 */
#include "Quillbox/insight/ui/ImageTranslateCanvas.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/insight/ui/ImageTranslateCanvasAccessible.h"
#include "Quillbox/insight/ui/RectanglePath.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace quillbox {

namespace {

constexpr qreal largestPointSize = 500;
// 500 pt at the minimum scale factor of 0.01.
constexpr qreal smallestPointSize = 5;
constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;

} // namespace

ImageTranslateCanvas::ImageTranslateCanvas(QWidget *parent)
    : QWidget(parent)
{
    ImageTranslateCanvasAccessible::install();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setObjectName(QStringLiteral("image.lines"));
    setAccessibleName(tr("Recognized text"));
    // Nothing to reach before a line is recognised.
    setFocusPolicy(Qt::NoFocus);
}

void ImageTranslateCanvas::setImage(const QImage &image)
{
    m_image = image;
    resizeToScale();
    update();
}

void ImageTranslateCanvas::setRectangles(const QList<RecognizedText> &rectangles)
{
    m_rectangles = rectangles;
    // Sizes are keyed by id alone, so a box that keeps its id but gains another translation would
    // otherwise be drawn at the old size.
    m_pointSizes.clear();
    // The same lines translated keep their place; other lines start over at the first.
    if (m_currentLine && *m_currentLine >= m_rectangles.size())
        m_currentLine.reset();
    // Focus is passed on before the policy becomes NoFocus, which by itself would not take it from
    // the widget.
    if (m_rectangles.isEmpty() && hasFocus())
        focusNextChild();
    // Tab only: a press on the picture shows the original and leaves the keyboard where it was.
    setFocusPolicy(m_rectangles.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void ImageTranslateCanvas::setShowTranslated(bool showTranslated)
{
    m_showTranslated = showTranslated;
    update();
    if (hasFocus())
        announceCurrentLine();
}

void ImageTranslateCanvas::setScale(double scale)
{
    m_scale = scale;
    resizeToScale();
    update();
}

qreal ImageTranslateCanvas::fittedPointSize(const QString &text, QSizeF frame)
{
    if (frame.width() <= 0 || frame.height() <= 0)
        return smallestPointSize;
    const auto fits = [&](qreal size) {
        const QFontMetricsF metrics(Fonts::system(size));
        // The height is left practically unlimited so that wrapping shows how tall the text
        // becomes; a word too long for the frame shows up as excess width.
        const QRectF needed = metrics.boundingRect(QRectF(0, 0, frame.width(), 1e9), textFlags, text);
        return needed.width() <= frame.width() + 0.5 && needed.height() <= frame.height() + 0.5;
    };
    if (fits(largestPointSize))
        return largestPointSize;
    qreal low = smallestPointSize, high = largestPointSize;
    // Bisection: low moves up to sizes that fit, high down to those that do not. The span of 495
    // falls to about 0.24 after eleven halvings, which ends the loop. The starting low of 5 is
    // never tested, so it is returned even for text that overflows.
    while (high - low > 0.25) {
        const qreal middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

QString ImageTranslateCanvas::shownText(int line) const
{
    const RecognizedText &box = m_rectangles.at(line);
    return m_showTranslated && box.translated ? *box.translated : box.original;
}

QRect ImageTranslateCanvas::lineRect(int line) const
{
    const QRectF bounds = RectanglePath::of(m_rectangles.at(line)).path().boundingRect();
    // Rounded outwards to whole pixels, so that the rectangle contains the whole outline.
    return QRectF(bounds.topLeft() * m_scale, bounds.size() * m_scale).toAlignedRect();
}

void ImageTranslateCanvas::keyPressEvent(QKeyEvent *event)
{
    const int count = int(m_rectangles.size());
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int current = m_currentLine.value_or(-1);
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        setCurrentLine(std::min(current + 1, count - 1));
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        setCurrentLine(std::max(current - 1, 0));
        break;
    case Qt::Key_Home:
        setCurrentLine(0);
        break;
    case Qt::Key_End:
        setCurrentLine(count - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ImageTranslateCanvas::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (!m_currentLine && !m_rectangles.isEmpty())
        setCurrentLine(0);
    else
        announceCurrentLine();
    update();
}

void ImageTranslateCanvas::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ImageTranslateCanvas::setCurrentLine(int line)
{
    const bool moved = m_currentLine != line;
    m_currentLine = line;
    update();
    // Pressing Down on the last line stays there: nothing moved, so no signal goes out, yet the
    // line is announced again.
    if (moved)
        Q_EMIT currentLineMoved(lineRect(line));
    announceCurrentLine();
}

void ImageTranslateCanvas::announceCurrentLine()
{
    if (!m_currentLine || !hasFocus() || !QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(*m_currentLine);
    QAccessible::updateAccessibility(&event);
}

QSize ImageTranslateCanvas::sizeHint() const
{
    return (QSizeF(m_image.size()) * m_scale).toSize();
}

void ImageTranslateCanvas::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    // Smoothing is limited to shrinking; from factor 1 up, the pixels keep hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_scale < 1.0);
    painter.scale(m_scale, m_scale);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(m_image.size())), m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_showTranslated) {
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Later boxes paint over earlier ones. A line with no translation keeps its original text in view:
        // an empty white box would only hide it.
        for (const RecognizedText &box : m_rectangles) {
            if (!box.translated)
                continue;
            paintBox(painter, box);
            paintTranslation(painter, box);
        }
    }
    if (hasFocus() && m_currentLine) {
        // The painter is scaled, so dividing by the factor keeps the ring 2 wide on the widget: at
        // 0.5 the pen is 4 image pixels.
        QPen ring(Palette::accent().resolve(Appearance::of(this)), 2.0 / m_scale);
        ring.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(RectanglePath::of(m_rectangles.at(*m_currentLine)).path(), ring);
    }
}

void ImageTranslateCanvas::paintBox(QPainter &painter, const RecognizedText &box) const
{
    const QPainterPath outline = RectanglePath::of(box).path();
    // A gray line with the white fill over it, so only its outer half shows; a soft edge stands in
    // for the one-point blur.
    QPen gray(QColor(142, 142, 147), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    gray.setMiterLimit(10);
    QPen halo(QColor(142, 142, 147, 70), 2.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.strokePath(outline, halo);
    painter.strokePath(outline, gray);
    painter.fillPath(outline, Qt::white);
}

void ImageTranslateCanvas::paintTranslation(QPainter &painter, const RecognizedText &box)
{
    const RectanglePath shape = RectanglePath::of(box);
    const QSizeF frame = shape.textFrameSize();
    // The frame is in image pixels, so a change of zoom leaves the cached size valid.
    auto found = m_pointSizes.find(box.id);
    if (found == m_pointSizes.end())
        found = m_pointSizes.insert(box.id, fittedPointSize(*box.translated, frame));
    painter.save();
    // With the origin at the box's centre and the axes turned by the text's angle, the frame can
    // be an upright rectangle around zero.
    painter.translate(shape.centre());
    painter.rotate(shape.textAngle());
    painter.setFont(Fonts::system(*found));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(QPointF(-frame.width() / 2, -frame.height() / 2), frame), textFlags, *box.translated);
    painter.restore();
}

void ImageTranslateCanvas::resizeToScale()
{
    setFixedSize(sizeHint());
}

} // namespace quillbox
