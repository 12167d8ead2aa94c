#include "Quillbox/platform/capture/RegionPickerWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillbox {

namespace {

// Between the hint's label and the screen's edge.
constexpr int hintMargin = 24;

// The rectangle between two corners of a drag, as wide and high as the pointer travelled.
QRect spanned(QPoint from, QPoint to)
{
    return QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                 QSize(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())));
}

} // namespace

RegionPickerWindow::RegionPickerWindow(QPixmap still, QRect screenGeometry)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint)
    , m_still(std::move(still))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setMouseTracking(false);
    setAccessibleName(tr("Select a region to translate"));
    setAccessibleDescription(hint());
    setGeometry(screenGeometry);
}

QString RegionPickerWindow::hint()
{
    return tr("Drag over the text to translate, Escape to cancel");
}

QImage RegionPickerWindow::crop(const QPixmap &still, const QRect &selection)
{
    const qreal ratio = still.devicePixelRatio();
    const QRect pixels = QRectF(QPointF(selection.topLeft()) * ratio, QSizeF(selection.size()) * ratio)
                             .toAlignedRect()
                             .intersected(QRect(QPoint(), still.size()));
    QImage region = still.copy(pixels).toImage();
    region.setDevicePixelRatio(1);
    return region;
}

void RegionPickerWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_still);
    // Dim everything but the selection, which shows the screen as it will be captured.
    const QColor dim(0, 0, 0, 100);
    QRegion outside(rect());
    outside -= QRegion(m_selection);
    painter.setClipRegion(outside);
    painter.fillRect(rect(), dim);
    painter.setClipping(false);
    if (!m_selection.isEmpty()) {
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(m_selection.adjusted(0, 0, -1, -1));
    }
    paintHint(painter);
}

void RegionPickerWindow::paintHint(QPainter &painter) const
{
    // One line on a dark label at the top centre, or at the bottom while the selection reaches under it.
    QFont font = painter.font();
    font.setPixelSize(15);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString text = metrics.elidedText(hint(), Qt::ElideRight, std::max(width() - 64, 0));
    QRect label(QPoint(), QSize(metrics.horizontalAdvance(text) + 32, metrics.height() + 16));
    label.moveCenter(QPoint(rect().center().x(), hintMargin + label.height() / 2));
    if (label.intersects(m_selection))
        label.moveBottom(height() - hintMargin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(24, 24, 28, 220));
    painter.drawRoundedRect(label, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, text);
}

void RegionPickerWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window manager does not give an unmanaged window focus: take the keyboard for Escape, and
    // the pointer, which shows the crosshair wherever it is and whatever held it before.
    activateWindow();
    grabKeyboard();
    grabMouse(Qt::CrossCursor);
}

void RegionPickerWindow::hideEvent(QHideEvent *event)
{
    releaseMouse();
    releaseKeyboard();
    QWidget::hideEvent(event);
    finish(std::nullopt);
}

void RegionPickerWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void RegionPickerWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        finish(std::nullopt);
        return;
    }
    m_anchor = event->position().toPoint();
    m_selection = {};
}

void RegionPickerWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_anchor)
        return;
    m_selection = spanned(*m_anchor, event->position().toPoint()).intersected(rect());
    update();
}

void RegionPickerWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_anchor || event->button() != Qt::LeftButton)
        return;
    m_selection = spanned(*m_anchor, event->position().toPoint()).intersected(rect());
    m_anchor.reset();
    if (m_selection.width() < minimumDrag || m_selection.height() < minimumDrag) {
        finish(std::nullopt);
        return;
    }
    finish(crop(m_still, m_selection));
}

void RegionPickerWindow::finish(std::optional<QImage> region)
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(std::move(region));
    close();
}

} // namespace quillbox
