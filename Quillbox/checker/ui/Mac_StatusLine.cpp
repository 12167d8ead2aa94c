/*
 * Keeps a small click-through window beside a text field and shows one status bar in it. A status
 * enters through reveal, which calls update at once or schedules it; update makes the window on
 * first use, puts a new view in it and places it from the stored anchor. withdraw and move work as
 * a pair: the first parks a status and hides the window, the second takes it out and shows it
 * again. The status on show is kept in the view alone, so it can be read back only while the
 * window is visible.
 */
#include "Quillbox/checker/ui/Mac_StatusLine.h"

#include "Quillbox/checker/ui/Mac_StatusLineView.h"
#include "Quillbox/platform/display/DesktopCompositor.h"

#include <QWidget>

namespace quillbox {

Mac_StatusLine::Mac_StatusLine()
    : m_self(std::make_shared<Mac_StatusLine *>(this))
{
}

Mac_StatusLine::~Mac_StatusLine()
{
    cancelReveal();
}

QPointF Mac_StatusLine::glyphOrigin(const Anchor &anchor)
{
    // With textStartX 100 and a precise anchor, x is 100 - 3 - 4 - 1.5 = 91.5. The bar, 3 wide in
    // the middle of 8, then spans 94 to 97, which leaves glyphGap before the text. Without
    // precision the window starts at 104, inside the field's edge.
    const qreal x = anchor.precise ? anchor.textStartX - glyphGap - size.width() / 2 - 1.5 : anchor.textStartX + inset;
    return {x, anchor.centerY - size.height() / 2};
}

void Mac_StatusLine::reveal(const Mac_CheckerStatus &status, const Anchor &at)
{
    anchor = at;
    cancelReveal();
    if (status.kind != Mac_CheckerStatus::Kind::Checking) {
        update(status);
        return;
    }
    // The callback holds m_self weakly, so it does nothing once this object is gone. It clears the
    // timer id before update, so a reveal that has fired no longer counts as pending.
    m_revealWorkItem = Scheduler::shared().schedule(revealDelay, [weak = std::weak_ptr(m_self), status] {
        const auto self = weak.lock();
        if (!self)
            return;
        (*self)->m_revealWorkItem = 0;
        (*self)->update(status);
    });
}

void Mac_StatusLine::update(const Mac_CheckerStatus &status)
{
    if (!anchor)
        return;
    // A status shown now replaces a parked one; otherwise the next move would bring the old one
    // back.
    m_withdrawn.reset();
    if (!m_panel) {
        m_panel = std::make_unique<QWidget>(nullptr,
                                            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                                | Qt::BypassWindowManagerHint | Qt::WindowTransparentForInput
                                                | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
        m_panel->setAttribute(Qt::WA_TranslucentBackground);
        m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
        m_panel->setAttribute(Qt::WA_X11DoNotAcceptFocus);
        m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_panel->setFocusPolicy(Qt::NoFocus);
        m_panel->setFixedSize(size.toSize());
    }
    // A new view every time, so the pulse starts again from its dim end.
    qDeleteAll(m_panel->findChildren<Mac_StatusLineView *>(Qt::FindDirectChildrenOnly));
    // The earlier views are deleted by now, so shownStatus finds this one.
    auto *view = new Mac_StatusLineView(status, m_panel.get());
    view->move(0, 0);
    // Without a compositor a see-through pixel shows black: only the bar itself shows.
    const bool compositing = DesktopCompositor::isCompositing();
    view->setTranslucent(compositing);
    if (compositing)
        m_panel->clearMask();
    else
        m_panel->setMask(Mac_StatusLineView::opaqueBar());
    view->show();
    m_panel->move(glyphOrigin(*anchor).toPoint());
    if (!m_panel->isVisible())
        m_panel->show();
    m_panel->raise();
}

void Mac_StatusLine::move(const Anchor &at)
{
    anchor = at;
    // The exchange takes the status out into a local, which stays valid while update resets
    // m_withdrawn.
    if (const std::optional<Mac_CheckerStatus> withdrawn = std::exchange(m_withdrawn, std::nullopt))
        update(*withdrawn);
    else if (m_panel && m_panel->isVisible())
        m_panel->move(glyphOrigin(at).toPoint());
}

void Mac_StatusLine::withdraw(std::optional<Mac_CheckerStatus> status)
{
    // Read before the window is hidden, because shownStatus returns nothing afterwards.
    if (!status)
        status = shownStatus();
    if (!status)
        return;
    m_withdrawn = status;
    if (m_panel)
        m_panel->hide();
}

void Mac_StatusLine::cancelReveal()
{
    if (m_revealWorkItem == 0)
        return;
    Scheduler::shared().cancel(m_revealWorkItem);
    m_revealWorkItem = 0;
}

void Mac_StatusLine::orderOut()
{
    m_withdrawn.reset();
    if (m_panel)
        m_panel->hide();
}

std::optional<QRectF> Mac_StatusLine::frameIfVisible() const
{
    if (!m_panel || !m_panel->isVisible())
        return std::nullopt;
    return QRectF(m_panel->geometry());
}

std::optional<Mac_CheckerStatus> Mac_StatusLine::shownStatus() const
{
    if (!m_panel || !m_panel->isVisible())
        return std::nullopt;
    const auto *view = m_panel->findChild<Mac_StatusLineView *>(QString(), Qt::FindDirectChildrenOnly);
    return view ? std::optional(view->status()) : std::nullopt;
}

} // namespace quillbox
