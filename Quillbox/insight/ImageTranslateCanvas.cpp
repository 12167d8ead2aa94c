/*
 * Shows an image at a scale and, when asked, covers its recognized lines with white boxes holding
 * their translations. Setters store their input and request a repaint; a new image or scale also
 * resizes the widget. Painting works in image coordinates under one scaling transform, so the font
 * sizes cached for each box stay valid when the scale changes.
 */
#include "Quillbox/insight/ImageTranslateCanvas.h"

#include "Quillbox/design/Fonts.h"
#include "Quillbox/insight/RectanglePath.h"

#include <QFontMetricsF>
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
    setAttribute(Qt::WA_OpaquePaintEvent, false);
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
    // Sizes are cached by box id and were fitted to the old text and frames, so they must not
    // outlive them.
    m_pointSizes.clear();
    update();
}

void ImageTranslateCanvas::setShowTranslated(bool showTranslated)
{
    m_showTranslated = showTranslated;
    update();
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
        // The height is practically unlimited, so the text wraps at the frame's width and the
        // result tells how tall it gets. A single word too wide to wrap fails the width test
        // instead.
        const QRectF needed = metrics.boundingRect(QRectF(0, 0, frame.width(), 1e9), textFlags, text);
        return needed.width() <= frame.width() + 0.5 && needed.height() <= frame.height() + 0.5;
    };
    if (fits(largestPointSize))
        return largestPointSize;
    qreal low = smallestPointSize, high = largestPointSize;
    // Bisection: low moves only to sizes that fit, high only to ones that do not. The span of 495
    // falls below 0.25 after 11 halvings. If nothing fits, low is still the smallest size and is
    // returned anyway.
    while (high - low > 0.25) {
        const qreal middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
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
    // Smooths only when shrinking; at full size or enlarged, pixels keep hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_scale < 1.0);
    painter.scale(m_scale, m_scale);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(m_image.size())), m_image);
    if (!m_showTranslated)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Later boxes paint over earlier ones. A line with no translation keeps its original text in view:
    // an empty white box would only hide it.
    for (const RecognizedText &box : m_rectangles) {
        // paintTranslation() dereferences the translation, so this check must come before it.
        if (!box.translated)
            continue;
        paintBox(painter, box);
        paintTranslation(painter, box);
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
    auto found = m_pointSizes.find(box.id);
    if (found == m_pointSizes.end())
        found = m_pointSizes.insert(box.id, fittedPointSize(*box.translated, frame));
    painter.save();
    // Moving to the centre before rotating makes the text turn about the box's middle. The
    // rectangle drawn is centred on that origin: a 200 x 40 frame starts at (-100, -20).
    painter.translate(shape.centre());
    painter.rotate(shape.textAngle());
    painter.setFont(Fonts::system(*found));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(QPointF(-frame.width() / 2, -frame.height() / 2), frame), textFlags, *box.translated);
    painter.restore();
}

void ImageTranslateCanvas::resizeToScale()
{
    // An 800 x 600 image at scale 0.5 fixes the widget at 400 x 300; with no image it is 0 x 0.
    setFixedSize(sizeHint());
}

} // namespace quillbox
