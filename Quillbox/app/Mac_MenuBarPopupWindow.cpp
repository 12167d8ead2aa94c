/*
 * Shows a content widget as a frameless popup beside the tray icon and paints its shadows.
 * present() settles the shadow mode first, because the margins depend on it and the window's size
 * and position depend on the margins. m_hasShadows ties together the margins, the mask, the
 * painting and the test for presses outside. The window does not hide itself: it emits
 * closeRequested() and leaves the hiding to its host.
 */
#include "Quillbox/app/Mac_MenuBarPopupWindow.h"

#include "Quillbox/app/MenuBarLog.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/DropShadow.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/platform/application/ApplicationActivation.h"
#include "Quillbox/platform/display/DesktopCompositor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace quillbox {

namespace {

// One drop shadow. The opacity multiplies the palette colour's own alpha, and a positive vertical
// offset moves the shadow down.
struct Shadow {
    qreal opacity;
    qreal radius;
    QPointF offset;
};
// Inner first.
constexpr Shadow shadows[] = {{0.6, 40, {0, 30}}, {0.5, 24, {0, 8}}};

// Works out, side by side, how far the furthest shadow sticks out. A shadow reaching 40 with an
// offset of (0, 30) needs 10 above, 70 below and 40 left and right. Starting from zero keeps a
// margin from going negative.
QMargins reachOfShadows()
{
    QMarginsF reach;
    for (const Shadow &shadow : shadows) {
        const qreal r = DropShadow::reach(shadow.radius);
        reach.setLeft(std::max(reach.left(), r - shadow.offset.x()));
        reach.setTop(std::max(reach.top(), r - shadow.offset.y()));
        reach.setRight(std::max(reach.right(), r + shadow.offset.x()));
        reach.setBottom(std::max(reach.bottom(), r + shadow.offset.y()));
    }
    return reach.toMargins();
}

} // namespace

QRect Mac_MenuBarPopupWindow::contentFrame(const Placement &placement)
{
    const QRect &screen = placement.screen;
    const QSize size = placement.content;
    QPoint topLeft;
    if (placement.trayIcon.isEmpty()) {
        // QRect::right() is the last column inside the rectangle, hence the 1 added. On a screen
        // from 0 to 1919, content 560 wide starts at 1920 - 8 - 560 = 1352.
        topLeft = QPoint(screen.right() + 1 - gap - size.width(), screen.top() + gap);
    } else {
        const QRect &icon = placement.trayIcon;
        // Centred under the icon at first: an icon at 1800, 24 wide, puts 560 wide content at 1800
        // + 12 - 280 = 1532. That would pass the edge of a 1920 wide screen, so the clamp below
        // pulls it back to 1352.
        topLeft.setX(icon.x() + icon.width() / 2 - size.width() / 2);
        topLeft.setY(icon.bottom() + 1 + gap);
        // A tray at the bottom of the screen: the popup rises above it.
        if (topLeft.y() + size.height() > screen.bottom() + 1 - gap)
            topLeft.setY(icon.top() - gap - size.height());
    }
    // Kept on screen; a popup taller than the screen keeps its top visible.
    topLeft.setX(std::clamp(topLeft.x(), screen.left() + gap,
                            std::max(screen.left() + gap, screen.right() + 1 - gap - size.width())));
    // std::clamp() needs an upper bound not below the lower one, which std::max ensures. Content
    // 1100 high on a screen of 1080 from 0 would give an upper bound of -28; it is raised to 8, so
    // the top stays in view.
    topLeft.setY(std::clamp(topLeft.y(), screen.top() + gap,
                            std::max(screen.top() + gap, screen.bottom() + 1 - gap - size.height())));
    return QRect(topLeft, size);
}

Mac_MenuBarPopupWindow::Mac_MenuBarPopupWindow(QWidget *content, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    , m_content(content)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    // Ties the window to the content's size hint, so content that grows resizes the window, and
    // event() then places it again.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(shadowMargins());
    layout->addWidget(m_content);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &Mac_MenuBarPopupWindow::closeRequested);
}

Mac_MenuBarPopupWindow::~Mac_MenuBarPopupWindow() = default;

void Mac_MenuBarPopupWindow::setTrayIconFrame(std::function<QRect()> trayIconFrame)
{
    m_trayIconFrame = std::move(trayIconFrame);
}

void Mac_MenuBarPopupWindow::setPressOnTrayIcon(std::function<bool()> pressOnTrayIcon)
{
    m_pressOnTrayIcon = std::move(pressOnTrayIcon);
}

QMargins Mac_MenuBarPopupWindow::shadowMargins() const
{
    return m_hasShadows ? reachOfShadows() : QMargins();
}

void Mac_MenuBarPopupWindow::applyShadowMode()
{
    // Asked at each call, since a compositor can start or stop while the program runs.
    const bool hasShadows = DesktopCompositor::isCompositing();
    if (hasShadows != m_hasShadows) {
        m_hasShadows = hasShadows;
        layout()->setContentsMargins(shadowMargins());
    }
    if (m_hasShadows) {
        clearMask();
    } else {
        // Without a compositor the corners outside the rounded shape are cut off instead.
        QPainterPath shape;
        // The margins are zero in this mode, so the content's shape starts at the window's origin.
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(m_content->size())), cornerRadius, cornerRadius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
}

void Mac_MenuBarPopupWindow::present()
{
    // Forgets the last showing, so an activation change that comes before this one has become
    // active does not ask for closing.
    m_wasActive = false;
    applyShadowMode();
    adjustSize();
    place();
    show();
    qCDebug(menuBarLog, "MenuBarExtra window discovered (visible: %d)", isVisible());
    raise();
    activateWindow();
    // Comes after show(), because windowHandle() is null until the native window exists.
    ApplicationActivation::shared().makeKeyAndOrderFront(windowHandle());
}

QRect Mac_MenuBarPopupWindow::contentRect() const
{
    return rect().marginsRemoved(shadowMargins());
}

void Mac_MenuBarPopupWindow::place()
{
    const QRect icon = m_trayIconFrame ? m_trayIconFrame() : QRect();
    // With no icon to go by, the screen under the pointer is used.
    QScreen *screen = QGuiApplication::screenAt(icon.isEmpty() ? QCursor::pos() : icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect content
        = contentFrame({.trayIcon = icon, .screen = screen->availableGeometry(), .content = m_content->size()});
    const QMargins margins = shadowMargins();
    // The frame is the content's, so the margins are taken off to get the window's corner. Content
    // at (1352, 8) with margins of 40 left and 10 above puts the window at (1312, -2); the shadows
    // may leave the screen, the content does not.
    move(content.topLeft() - QPoint(margins.left(), margins.top()));
}

bool Mac_MenuBarPopupWindow::event(QEvent *event)
{
    // The height follows the content: the window keeps its place under the icon as it grows.
    if (event->type() == QEvent::Resize && isVisible()) {
        // The mask is cut to the content's size, so without shadows a resize needs a new one.
        if (!m_hasShadows)
            applyShadowMode();
        place();
    }
    return QWidget::event(event);
}

void Mac_MenuBarPopupWindow::paintEvent(QPaintEvent *event)
{
    if (!m_hasShadows)
        return;
    const QColor base = Palette::shadowColor().resolve(Appearance::of(this));
    const auto drawShadows = [&](QPainter &painter, const QRectF &bounds) {
        const QRectF shape = bounds.marginsRemoved(QMarginsF(shadowMargins()));
        for (const Shadow &shadow : shadows) {
            QColor color = base;
            // A base alpha of 0.5 with a shadow opacity of 0.6 paints at 0.3.
            color.setAlphaF(base.alphaF() * shadow.opacity);
            DropShadow::paint(painter, shape, cornerRadius, color, shadow.radius, shadow.offset);
        }
    };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_shadows.paintKept(painter, QRectF(rect()), base.name(QColor::HexArgb), drawShadows, event->region());
}

void Mac_MenuBarPopupWindow::hideEvent(QHideEvent *event)
{
    // Frees the kept picture while nothing is visible; the first paint after the next showing
    // draws it again.
    m_shadows.clear();
    QWidget::hideEvent(event);
}

void Mac_MenuBarPopupWindow::mousePressEvent(QMouseEvent *event)
{
    // The shadows belong to the window but not to the popup: a press there is a press outside.
    if (!contentRect().contains(event->position().toPoint()))
        Q_EMIT closeRequested();
    QWidget::mousePressEvent(event);
}

void Mac_MenuBarPopupWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        // Only a window that has been active can lose the activation, so this arms the closing
        // below.
        m_wasActive = true;
        return;
    }
    // A click in another application closes the popup, as a menu does; a press on the tray icon
    // leaves it to the icon's own toggle.
    if (m_wasActive && isVisible() && !(m_pressOnTrayIcon && m_pressOnTrayIcon())) {
        // Cleared before the signal, because a host that hides the window in answer can cause
        // another activation change, which must not send a second request.
        m_wasActive = false;
        Q_EMIT closeRequested();
    }
}

} // namespace quillbox
