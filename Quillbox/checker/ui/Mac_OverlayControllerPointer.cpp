// The pointer's side of the overlay controller: following it over the squiggles and the glyph, the card
// it opens, and the card's actions.
#include "Quillbox/checker/model/AXWriteBackField.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerSessionDismissStore.h"
#include "Quillbox/checker/ui/Mac_OverlayController.h"
#include "Quillbox/checker/ui/Mac_SquiggleLayerView.h"
#include "Quillbox/checker/ui/Mac_SuggestionPanel.h"
#include "Quillbox/checker/ui/Mac_SuggestionPopoverView.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/concurrency/MainQueue.h"

#include <QPointer>

#include <cmath>

namespace quillbox {

namespace {

// The minimum edges belong to the rectangle, the maximum edges do not.
bool grownContains(const QRectF &rect, qreal marginX, qreal marginY, QPointF point)
{
    // Growing moves all four edges outwards, and the explicit comparisons then leave out the right
    // and bottom ones, which QRectF::contains would count as inside. A rectangle from x 100 to 150
    // with a margin of 1 accepts x from 99 up to, but not including, 151.
    const QRectF grown = rect.adjusted(-marginX, -marginY, marginX, marginY);
    return point.x() >= grown.left() && point.x() < grown.right() && point.y() >= grown.top()
        && point.y() < grown.bottom();
}

} // namespace

void Mac_OverlayController::installMonitors()
{
    // Repeated calls are harmless: the monitor is started once until removeMonitors() clears the
    // flag.
    if (m_monitorsInstalled)
        return;
    m_monitorsInstalled = true;
    // The desktop keeps these callbacks, so they hold a QPointer, which turns null when the
    // controller is destroyed, instead of a bare this.
    const QPointer self(this);
    m_desktop.startPointerMonitor({.moved =
                                       [self] {
                                           if (self)
                                               self->handleMouseMoved();
                                       },
                                   .scrolled =
                                       [self] {
                                           if (self)
                                               self->reposition();
                                       },
                                   .pressed =
                                       [self] {
                                           if (self)
                                               self->handleClick();
                                       }});
}

void Mac_OverlayController::removeMonitors()
{
    // Reads and clears the flag in one step, so a call without a running monitor never reaches the
    // desktop.
    if (!std::exchange(m_monitorsInstalled, false))
        return;
    m_desktop.stopPointerMonitor();
}

void Mac_OverlayController::handleMouseMoved()
{
    const QPointF pointer = m_desktop.pointerPosition();
    // The open card comes before the squiggles: while the pointer is on it or within 10 of it, a
    // squiggle of another finding underneath cannot replace it. Cancelling the pending hide is
    // what lets the pointer cross from the squiggle to the card within hideCardDelay.
    if (const std::optional<QRectF> card = m_popover.visibleFrame();
        card && grownContains(*card, popoverHoverMargin, popoverHoverMargin, pointer)) {
        cancel(m_hidePopoverWorkItem);
        return;
    }
    // The hit targets are relative to m_unionOrigin while the pointer, the card and the glyph
    // share the desktop's coordinates. The origin is taken off here for the test and added back
    // for the card's anchor below.
    const QPointF local = pointer - m_unionOrigin;
    // The first match wins where grown rectangles overlap, which close lines can do: with a
    // vertical margin of 6, one from y 100 to 116 is hit from 94 up to 122.
    for (const HitTarget &target : std::as_const(m_hitTargets)) {
        if (!grownContains(target.rect, squiggleHitMarginX, squiggleHitMarginY, local))
            continue;
        cancel(m_hidePopoverWorkItem);
        // The highlight and the hovered finding are set before the id is compared. A finding over
        // several lines has one id but several rectangles, so the highlight follows the pointer
        // from line to line while its card stays as it is.
        squiggleView().setHighlight(target.rect);
        m_hoveredSpan = target.span;
        if (m_popover.currentSpanID == target.span.id())
            return;
        showCard(target.span, target.rect.translated(m_unionOrigin));
        return;
    }
    // The glyph is tried last and opens a card only while there is a line suggestion. It is
    // anchored to the glyph itself and sets no highlight, since no squiggle was hit.
    if (m_lineSuggestion) {
        if (const std::optional<QRectF> glyph = m_statusLine.frameIfVisible();
            glyph && grownContains(*glyph, statusLineHoverMarginX, statusLineHoverMarginY, pointer)) {
            cancel(m_hidePopoverWorkItem);
            if (m_popover.currentSpanID == m_lineSuggestion->id())
                return;
            showCard(*m_lineSuggestion, *glyph);
            return;
        }
    }
    scheduleHideCard();
}

void Mac_OverlayController::scheduleHideCard()
{
    // Each move outside the card, the squiggles and the glyph restarts the delay, so the card
    // closes 250 ms after the last such move, not after the first.
    cancel(m_hidePopoverWorkItem);
    // Nothing to close: no timer while the pointer wanders about.
    if (!m_popover.currentSpanID && !m_hoveredSpan && !squiggleView().highlight())
        return;
    m_hidePopoverWorkItem = Scheduler::shared().schedule(hideCardDelay, [self = QPointer(this)] {
        if (!self)
            return;
        // The timer has fired, so its id is forgotten before anything else can try to cancel it.
        self->m_hidePopoverWorkItem = 0;
        self->closeCard();
    });
}

void Mac_OverlayController::closeCard()
{
    // The hovered finding has to be forgotten before the layout runs, or the layout would still
    // see it as hovered.
    dropCard();
    // Drops the squiggle of a hovered finding the last result no longer holds.
    layoutUnderlines();
}

void Mac_OverlayController::dropCard()
{
    m_popover.hide();
    squiggleView().setHighlight(std::nullopt);
    m_hoveredSpan.reset();
}

void Mac_OverlayController::handleClick()
{
    // A press on the card or within its margin is left to the card's own buttons. A press
    // elsewhere closes it at once, without waiting for hideCardDelay.
    if (!m_popover.currentSpanID)
        return;
    if (const std::optional<QRectF> card = m_popover.visibleFrame();
        card && grownContains(*card, popoverHoverMargin, popoverHoverMargin, m_desktop.pointerPosition()))
        return;
    dropCard();
}

void Mac_OverlayController::showCard(const ResolvedGrammarSpan &span, const QRectF &anchor)
{
    // The card's buttons are inside the card that an action replaces or hides: every action runs once the
    // click is over.
    const QPointer self(this);
    auto *view = new Mac_SuggestionPopoverView(span, canAddToLibrary(span), maxContentWidth);
    // The view is the context of each connection, so the connection ends with the card. The posted
    // call holds its own copy of the finding and still runs after the view is gone.
    connect(view, &Mac_SuggestionPopoverView::applyRequested, view, [self, span] {
        MainQueue::post([self, span] {
            if (self)
                self->apply(span);
        });
    });
    // Closing hides the card alone. The highlight and the hovered finding stay, and
    // scheduleHideCard() still finds them to clear once the pointer moves off.
    connect(view, &Mac_SuggestionPopoverView::closeRequested, view, [self] {
        MainQueue::post([self] {
            if (self)
                self->m_popover.hide();
        });
    });
    // The stores hear the choice even when the controller is gone.
    connect(view, &Mac_SuggestionPopoverView::skipRequested, view, [self, span, store = &m_stores.sessionDismiss] {
        // The store is a plain pointer without a guard like self, so the stores must outlive this
        // posted call, not just the controller.
        MainQueue::post([self, span, store] {
            if (self)
                self->dismissForSession(span);
            else
                store->dismiss(span);
        });
    });
    connect(view, &Mac_SuggestionPopoverView::ignoreRequested, view, [self, span, store = &m_stores.ignoreWords] {
        MainQueue::post([self, span, store] {
            if (self)
                self->addToLibrary(span);
            else
                store->add(span.original);
        });
    });
    const int height = view->cardHeight();
    Mac_SuggestionPanel &panel = m_popover.panel();
    panel.setContent(view);
    const QSizeF size(Mac_SuggestionPopover::maxCardWidth, height);
    const QPointF origin = Mac_SuggestionPopover::place(size, anchor);
    panel.setCardFrame(QRect(origin.toPoint(), size.toSize()));
    panel.orderFront();
    // From here on handleMouseMoved() recognises the finding and returns early instead of building
    // a new view on every move.
    m_popover.currentSpanID = span.id();
}

void Mac_OverlayController::apply(ResolvedGrammarSpan span)
{
    if (!m_field)
        return;
    std::optional<QPointF> start;
    std::optional<QPointF> end;
    const QString id = span.id();
    // A span over several lines has a rectangle on each: from the first one's start to the last one's end.
    const auto isSpan = [&](const HitTarget &hit) { return hit.span.id() == id; };
    const auto first = std::find_if(m_hitTargets.begin(), m_hitTargets.end(), isSpan);
    // Without a rectangle for the finding both points stay empty. Otherwise they lie one unit
    // outside the text at mid-height: a single rectangle from x 100 to 150 gives 99 and 151, which
    // eventPoint() then converts. For several lines this relies on the targets being in reading
    // order.
    if (first != m_hitTargets.end()) {
        const auto last = std::find_if(m_hitTargets.rbegin(), m_hitTargets.rend(), isSpan);
        start = eventPoint({first->rect.left() - 1, first->rect.center().y()});
        end = eventPoint({last->rect.right() + 1, last->rect.center().y()});
    }
    // The text and the field are copied, and the points worked out, before clear(), so the
    // replacement does not depend on what clear() leaves in the members.
    const QString text = m_fullText;
    const Mac_AXElement field = *m_field;
    clear();
    // The range must lie within the text it was found in: with 10 characters, a range ending at 10
    // passes and one ending at 11 is dropped. By then the overlay has already been cleared.
    if (span.range.location < 0 || span.range.end() > text.size())
        return;
    // No read of the field until the write had its time: see quietAfterApply.
    cancel(m_quietTimer);
    // Started before the write, and any earlier quiet was cancelled, so the 300 ms count from the
    // latest Apply.
    m_quietTimer = Scheduler::shared().schedule(quietAfterApply, [self = QPointer(this)] {
        if (self)
            self->endQuiet();
    });
    // The writer selects the span only for the ways that write over a selection.
    m_desktop.replaceSpan({.element = AXWriteBackField::make(field),
                           .expectedText = text.mid(span.range.location, span.range.length),
                           .replacement = span.suggestion,
                           .location = span.range.location,
                           .length = span.range.length,
                           .fieldText = text,
                           .startPoint = start,
                           .endPoint = end,
                           .attempt = 0,
                           .writeByOffsets = true});
}

void Mac_OverlayController::addToLibrary(ResolvedGrammarSpan span)
{
    m_stores.ignoreWords.add(span.original);
    dropCard();
}

void Mac_OverlayController::dismissForSession(ResolvedGrammarSpan span)
{
    m_stores.sessionDismiss.dismiss(span);
    dropCard();
}

bool Mac_OverlayController::canAddToLibrary(const ResolvedGrammarSpan &span) const
{
    static const QStringList kinds{QStringLiteral("Spelling"), QStringLiteral("Word Choice"),
                                   QStringLiteral("Suggestion")};
    if (!kinds.contains(span.type) || !m_stores.ignoreWords.isSignedIn())
        return false;
    // Only a single word qualifies, with outer white space ignored: "teh " passes, while "a lot"
    // and a blank text do not.
    const QString word = trimmedWhiteSpaceAndLineBreaks(span.original);
    return !word.isEmpty() && !word.contains(u' ') && !word.contains(u'\n');
}

} // namespace quillbox
