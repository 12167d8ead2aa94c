/*
 * Runs a floating panel that never closes itself but asks its host to. Showing it installs an
 * application-wide event filter, the Monitor, and records the panel's frame in its window; hiding
 * or destroying it removes the filter. The filter turns Escape, and presses outside both the panel
 * and its trigger, into dismissed. Each show, move or resize refreshes the frame those presses are
 * tested against and lets the shadow follow.
 */
#include "Quillbox/design/Mac_DropdownPanel.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/FloatingPanelSurface.h"
#include "Quillbox/design/PanelShadow.h"
#include "Quillbox/design/Shapes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

namespace quillbox {

namespace {

// Shared by the shadow, the clip and the surface, so that their outlines agree.
constexpr qreal cornerRadius = 12;
constexpr qreal shadowRadius = 25;
const QPointF shadowOffset(0, 20);

} // namespace

// The application-wide watch on presses. It looks at each press once, as the window receives it, before any widget;
// and at Escape wherever the keyboard is in the panel's window, before the window's shortcuts.
class Mac_DropdownPanel::Monitor : public QObject
{
public:
    explicit Monitor(Mac_DropdownPanel *panel)
        : m_panel(panel)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~Monitor() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool isKey = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        // The type tests come before the casts they protect: isKey before QKeyEvent, isWidgetType
        // before QWidget.
        if (isKey && m_panel->isDismissible() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_panel->window()) {
            // Accepting the ShortcutOverride makes Qt deliver Escape as a plain KeyPress instead
            // of running a shortcut. Only that KeyPress emits, so the pair dismisses once.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                Q_EMIT m_panel->dismissed();
            // No member is read after the emit: the host may have deleted the panel, and this
            // monitor with it.
            return true;
        }
        if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType())
            return false;
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton || press->button() == Qt::RightButton)
            m_panel->handlePress(press->position());
        return false;
    }

private:
    // Not owned. The panel owns the monitor, so the pointer holds for as long as the filter is
    // installed.
    Mac_DropdownPanel *m_panel;
};

Mac_DropdownPanel::Mac_DropdownPanel(qreal width, QRectF triggerFrame, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_width(width)
    , m_triggerFrame(triggerFrame)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
    setFixedWidth(int(width));
    fitContentHeight();
    // The shadow is a child of the panel's parent, not of the panel; without a parent there is
    // none.
    if (parent)
        m_shadow = new PanelShadow(this, {cornerRadius, rgb255(0, 0, 0, 0.4), shadowRadius, shadowOffset}, parent);
}

Mac_DropdownPanel::~Mac_DropdownPanel()
{
    removeMonitor();
    // The parent would otherwise keep the shadow after the panel is gone. If the parent has
    // already deleted it, the QPointer is null and this does nothing.
    delete m_shadow.data();
}

void Mac_DropdownPanel::fitContentHeight()
{
    const QLayout *content = layout();
    // Wrapping content is measured at the same truncated width the constructor fixed; other
    // content gives its hint.
    setFixedHeight(content->hasHeightForWidth() ? content->heightForWidth(int(m_width)) : content->sizeHint().height());
}

bool Mac_DropdownPanel::event(QEvent *event)
{
    // The content changed (a search filtered the rows): the panel takes its new height.
    if (event->type() == QEvent::LayoutRequest)
        fitContentHeight();
    return QWidget::event(event);
}

bool Mac_DropdownPanel::frameContains(const QRectF &frame, const QPointF &point)
{
    // A frame at x 10 that is 220 wide holds 10 but not 230; with a width of 0 no x passes both
    // tests.
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top()
        && point.y() < frame.bottom();
}

void Mac_DropdownPanel::handlePress(const QPointF &windowPoint)
{
    // A press on the trigger is left to the trigger, which may toggle the panel itself.
    if (frameContains(m_globalFrame, windowPoint) || frameContains(m_triggerFrame, windowPoint))
        return;
    // The host may delete the panel from here: nothing of it is touched afterwards.
    Q_EMIT dismissed();
}

// Escape is the panel's only while a host listens for it to close.
bool Mac_DropdownPanel::isDismissible() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&Mac_DropdownPanel::dismissed));
}

void Mac_DropdownPanel::removeMonitor()
{
    m_monitor.reset();
}

void Mac_DropdownPanel::updateGlobalFrame()
{
    // A hidden panel keeps its last frame; showEvent calls this again, by which time Qt has marked
    // the widget visible.
    if (!isVisible())
        return;
    m_globalFrame = QRectF(QPointF(mapTo(window(), QPoint(0, 0))), QSizeF(size()));
    if (m_shadow)
        m_shadow->follow();
}

void Mac_DropdownPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Removed first because the assignment below builds the new monitor before it destroys the old
    // one, which would leave two filters installed for a moment.
    removeMonitor();
    m_monitor = std::make_unique<Monitor>(this);
    updateGlobalFrame();
    if (m_shadow)
        m_shadow->show();
}

void Mac_DropdownPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    removeMonitor();
    if (m_shadow)
        m_shadow->hide();
}

void Mac_DropdownPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    updateGlobalFrame();
}

void Mac_DropdownPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateGlobalFrame();
}

void Mac_DropdownPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme scheme = Appearance::of(this);
    const QRectF bounds(rect());
    // Built anew on each paint, as the panel's own tint.
    const AdaptiveColor tint(rgb255(44, 44, 46, 0.75), rgb255(255, 255, 255, 0.78));
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip also rounds off the ends of the highlight strip drawn last.
    painter.setClipPath(Shapes::roundedRect(bounds, cornerRadius));
    FloatingPanelSurface::paint(painter, bounds, cornerRadius, tint.resolve(scheme), scheme);
    const AdaptiveColor highlight(rgb255(255, 255, 255, 0.06), rgb255(255, 255, 255, 0.85));
    painter.fillRect(QRectF(1, 0, bounds.width() - 2, 1), highlight.resolve(scheme));
}

} // namespace quillbox
