/*
 * Owns the suggestion window and works out where a card goes next to a finding. The window is made
 * on first use and outlives each card, which hide deletes. Placement is a pure calculation over a
 * list of screens; the shorter overload only gathers that list from the running desktop. It
 * prefers the space above the finding, then the space below, then the roomier side, pushed against
 * the screen's edge.
 */
#include "Quillbox/checker/ui/Mac_SuggestionPopover.h"

#include "Quillbox/checker/ui/Mac_SuggestionPanel.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace quillbox {

Mac_SuggestionPopover::Mac_SuggestionPopover() = default;
Mac_SuggestionPopover::~Mac_SuggestionPopover() = default;

Mac_SuggestionPanel &Mac_SuggestionPopover::panel()
{
    if (!m_panel)
        m_panel = std::make_unique<Mac_SuggestionPanel>();
    return *m_panel;
}

void Mac_SuggestionPopover::hide()
{
    currentSpanID.reset();
    if (!m_panel)
        return;
    m_panel->orderOut();
    m_panel->setContent(nullptr);
}

std::optional<QRectF> Mac_SuggestionPopover::visibleFrame() const
{
    if (!m_panel || !m_panel->isVisible())
        return std::nullopt;
    return QRectF(m_panel->cardFrame());
}

QPointF Mac_SuggestionPopover::place(QSizeF card, const QRectF &anchor)
{
    QList<ScreenArea> screens;
    int mainScreen = 0;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (QScreen *screen : all) {
        // The size before the append is the index this screen is about to get.
        if (screen == QGuiApplication::primaryScreen())
            mainScreen = static_cast<int>(screens.size());
        screens.append({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
    }
    return place(card, anchor, screens, mainScreen);
}

QPointF Mac_SuggestionPopover::place(QSizeF card, const QRectF &anchor, const QList<ScreenArea> &screens,
                                     int mainScreen)
{
    const qreal width = card.width();
    const qreal height = card.height();
    // The anchor's centre picks the screen, so a finding that crosses two screens belongs to the
    // one holding its middle.
    const auto holding = std::find_if(screens.begin(), screens.end(),
                                      [&](const ScreenArea &screen) { return screen.frame.contains(anchor.center()); });
    // With no usable screen there is nothing to clamp to, so the card goes centred above the
    // anchor, unrounded.
    if (holding == screens.end() && (mainScreen < 0 || mainScreen >= screens.size()))
        return {anchor.center().x() - width / 2, anchor.top() - gap - height};
    const QRectF area = (holding != screens.end() ? *holding : screens.at(mainScreen)).available;

    qreal x = anchor.center().x() - width / 2;
    // A 300 wide card over a centre at x 50 would start at -100; on an area starting at 0 it is
    // moved to 8.
    x = std::max(x, area.left() + margin);
    // Last, so a card wider than the screen keeps to its right margin.
    x = std::min(area.right() - width - margin, x);

    // For an area from 0 to 1000, a card 120 high and an anchor from 100 to 120, there is 86 above
    // and 866 below, so the card goes below at y 134.
    const qreal roomAbove = anchor.top() - area.top() - gap;
    const qreal roomBelow = area.bottom() - anchor.bottom() - gap;
    qreal y = 0;
    if (roomAbove >= height)
        y = anchor.top() - gap - height;
    else if (roomBelow >= height)
        y = anchor.bottom() + gap;
    else if (roomAbove >= roomBelow)
        y = area.top() + margin;
    else
        y = area.bottom() - height - margin;
    // std::round takes halves away from zero.
    return {std::round(x), std::round(y)};
}

} // namespace quillbox
