#include "Quillbox/chrome/Mac_WindowChromeConfigurator.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace quillbox {

void applyWindowChrome(QWidget *window, const Mac_WindowChromeSizeMode &mode)
{
    if (!window)
        return;
    // Our title bar replaces the system's; the window keeps its title for the task switcher.
    const Qt::WindowFlags flags = window->windowFlags() | Qt::Window | Qt::FramelessWindowHint;
    if (window->windowFlags() != flags) {
        const bool wasVisible = window->isVisible();
        window->setWindowFlags(flags);
        // Changing the flags of a shown window hides it.
        if (wasVisible)
            window->show();
    }
    // A window never asks for more than the available area of its screen.
    const QScreen *screen = window->screen();
    const QSize size = screen ? mode.size.boundedTo(screen->availableGeometry().size()) : mode.size;
    switch (mode.kind) {
    case Mac_WindowChromeSizeMode::Kind::Minimum: {
        window->setMinimumSize(size);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QSize current = window->size();
        if (current.width() < size.width() || current.height() < size.height())
            window->resize(current.expandedTo(size));
        break;
    }
    case Mac_WindowChromeSizeMode::Kind::Fixed:
        if (window->minimumSize() != size || window->maximumSize() != size || window->size() != size)
            window->setFixedSize(size);
        break;
    }
}

Mac_WindowChromeConfigurator::Mac_WindowChromeConfigurator(Mac_WindowChromeSizeMode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(0, 0);
    // Most windows are built before they are shown: chrome them now, so showing never recreates them.
    if (parent)
        apply();
}

void Mac_WindowChromeConfigurator::setSizeMode(Mac_WindowChromeSizeMode mode)
{
    m_mode = mode;
    scheduleApply();
}

Qt::Edges Mac_WindowChromeConfigurator::edgesAt(QPoint position, QSize windowSize)
{
    Qt::Edges edges;
    if (position.x() < 0 || position.y() < 0 || position.x() >= windowSize.width()
        || position.y() >= windowSize.height())
        return edges;
    if (position.x() < resizeBorder)
        edges |= Qt::LeftEdge;
    else if (position.x() >= windowSize.width() - resizeBorder)
        edges |= Qt::RightEdge;
    if (position.y() < resizeBorder)
        edges |= Qt::TopEdge;
    else if (position.y() >= windowSize.height() - resizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

bool Mac_WindowChromeConfigurator::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        apply();
        break;
    case QEvent::Show:
        // The window may have been put together after this was made; it is created by now, so look again
        // once the show is over rather than recreating it in the middle of it.
        scheduleApply();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Mac_WindowChromeConfigurator::scheduleApply()
{
    if (m_applyPending)
        return;
    m_applyPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_applyPending = false;
            apply();
        },
        Qt::QueuedConnection);
}

void Mac_WindowChromeConfigurator::apply()
{
    QWidget *target = parentWidget() ? window() : nullptr;
    applyWindowChrome(target, m_mode);
    watch(target);
}

void Mac_WindowChromeConfigurator::watch(QWidget *target)
{
    if (m_window != target) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = target;
        if (m_window)
            m_window->installEventFilter(this);
    }
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (m_handle != handle) {
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        m_edgeCursorShown = false;
        if (m_handle)
            m_handle->installEventFilter(this);
    }
}

bool Mac_WindowChromeConfigurator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_handle)
        return handleEdgeEvent(event);
    if (watched == m_window) {
        // The widget that was the top of the content went into a window: chrome that one now, before it is shown,
        // since changing the flags of a shown window unmaps and maps it again.
        if (event->type() == QEvent::ParentChange) {
            apply();
            return false;
        }
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
            watch(m_window);
        // A press nobody inside the window took lands on its background, which moves the window.
        if (event->type() == QEvent::MouseButtonPress && m_handle) {
            const auto *press = static_cast<QMouseEvent *>(event);
            if (press->button() == Qt::LeftButton && m_handle->startSystemMove())
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool Mac_WindowChromeConfigurator::handleEdgeEvent(QEvent *event)
{
    const bool resizable = m_mode.kind == Mac_WindowChromeSizeMode::Kind::Minimum && m_window
        && !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() != Qt::NoButton)
            return false;
        const Qt::Edges edges = resizable ? edgesAt(move->position().toPoint(), m_handle->size()) : Qt::Edges();
        if (edges) {
            const bool diagonal = (edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge));
            Qt::CursorShape shape = (edges & (Qt::LeftEdge | Qt::RightEdge)) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
            if (diagonal)
                shape = (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
                    ? Qt::SizeFDiagCursor
                    : Qt::SizeBDiagCursor;
            m_handle->setCursor(shape);
            m_edgeCursorShown = true;
        } else if (m_edgeCursorShown) {
            // Hand the pointer back to whatever is under it.
            const QWidget *under = m_window->childAt(move->position().toPoint());
            m_handle->setCursor((under ? under : m_window.data())->cursor());
            m_edgeCursorShown = false;
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (!resizable || press->button() != Qt::LeftButton)
            return false;
        const Qt::Edges edges = edgesAt(press->position().toPoint(), m_handle->size());
        return edges && m_handle->startSystemResize(edges);
    }
    default:
        return false;
    }
}

} // namespace quillbox
