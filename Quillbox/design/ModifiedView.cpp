/*
 * Shows a ViewModifier as a widget. paintEvent draws the surface through a layer cache and then
 * the label, Qt paints the child widgets, and a transparent overlay child draws the border last.
 * The overlay therefore has to stay the topmost child and as large as the widget, which
 * resizeEvent and childEvent see to.
 */
#include "Quillbox/design/ModifiedView.h"

#include "Quillbox/design/Appearance.h"

#include <QChildEvent>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace quillbox {

// Paints the modifier's top layer above every child; clicks pass through it.
class ModifiedView::Overlay : public QWidget
{
public:
    explicit Overlay(ModifiedView *owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        // The overlay covers the whole widget, so without this it would take the clicks meant for
        // the children.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_owner->modifier().paintOver(painter, QRectF(rect()), Appearance::of(m_owner));
    }

private:
    ModifiedView *m_owner;
};

ModifiedView::ModifiedView(const ViewModifier &modifier, QWidget *parent)
    : QWidget(parent)
    , m_modifier(modifier.clone())
{
    // Creating the overlay sends this widget a childEvent while m_overlay is still null, which is
    // why childEvent tests the pointer.
    m_overlay = new Overlay(this);
    applyFixedSize();
}

ModifiedView::~ModifiedView() = default;

void ModifiedView::setModifier(const ViewModifier &modifier)
{
    m_modifier = modifier.clone();
    // The cache key names only the scheme, so the old modifier's surface would still match it and
    // has to be dropped by hand.
    m_surface.clear();
    applyFixedSize();
    update();
    // The border is painted by a separate widget, which needs its own repaint request.
    m_overlay->update();
}

void ModifiedView::setLabel(ButtonLabel label)
{
    m_label = std::move(label);
    updateGeometry();
    update();
}

void ModifiedView::applyFixedSize()
{
    // Sizes are rounded up so that no fraction is cut off: 27.2 becomes 28.
    if (const auto size = m_modifier->fixedSize())
        setFixedSize(int(std::ceil(size->width())), int(std::ceil(size->height())));
}

// A fixed size from the modifier comes first, then the label's measured size, then QWidget's own
// hint, which follows the layout if there is one.
QSize ModifiedView::sizeHint() const
{
    if (const auto size = m_modifier->fixedSize())
        return QSize(int(std::ceil(size->width())), int(std::ceil(size->height())));
    if (!m_label.isEmpty()) {
        const QSizeF size = m_label.size(m_modifier->labelEnvironment(Appearance::of(this)));
        return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    }
    return QWidget::sizeHint();
}

void ModifiedView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const ColorScheme scheme = Appearance::of(this);
    const auto behind = [&](QPainter &layer, const QRectF &rect) {
        // Intersecting keeps a clip the layer already carries, instead of widening it to the whole
        // shape.
        layer.setClipPath(m_modifier->shape(rect), Qt::IntersectClip);
        m_modifier->paintBehind(layer, rect, scheme);
    };
    m_surface.paintKept(painter, bounds, QString::number(int(scheme)), behind, event->region());
    if (!m_label.isEmpty()) {
        painter.setClipPath(m_modifier->shape(bounds));
        m_label.paint(painter, bounds, m_modifier->labelEnvironment(scheme));
    }
}

void ModifiedView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the overlay, so it is resized here.
    m_overlay->setGeometry(rect());
    m_overlay->raise();
}

void ModifiedView::hideEvent(QHideEvent *event)
{
    m_surface.clear();
    QWidget::hideEvent(event);
}

void ModifiedView::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // A child added later would cover the border: keep the overlay on top.
    if (event->added() && m_overlay && event->child() != m_overlay && event->child()->isWidgetType())
        m_overlay->raise();
}

} // namespace quillbox
