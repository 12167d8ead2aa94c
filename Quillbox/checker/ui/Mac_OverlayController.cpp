/*
 * Draws the engine's findings as squiggles and its status as a glyph over the field being checked.
 * Signals connected in follow() bring the data in: findings wait for the event loop and then go
 * through show(), while status changes act at once. A repeating safety tick moves the glyph with
 * the field, lays the squiggles out again and clears them when the text has changed. While
 * m_quietTimer is set, desktop reads are put off through readsHeld(), and endQuiet() catches up on
 * them. An empty m_currentSpans means that no findings are current.
 */
#include "Quillbox/checker/ui/Mac_OverlayController.h"

#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerSessionDismissStore.h"
#include "Quillbox/checker/model/WholeFieldCorrection.h"
#include "Quillbox/checker/ui/Mac_SquiggleLayerView.h"
#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"

#include <QPointer>

#include <algorithm>

namespace quillbox {

namespace {

const AdaptiveColor &systemRed()
{
    static const AdaptiveColor color(rgb255(255, 69, 58), rgb255(255, 59, 48));
    return color;
}

const AdaptiveColor &systemOrange()
{
    static const AdaptiveColor color(rgb255(255, 159, 10), rgb255(255, 149, 0));
    return color;
}

const AdaptiveColor &systemBlue()
{
    static const AdaptiveColor color(rgb255(10, 132, 255), rgb255(0, 122, 255));
    return color;
}

} // namespace

Mac_OverlayController::Mac_OverlayController(OverlayDesktop &desktop, Stores stores, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_stores(stores)
{
    // Colours depend on the scheme, so the underlines are rebuilt from the rectangles already
    // known. While a reposition is pending the view is empty but m_hitTargets still holds the old
    // places; the emptiness test keeps those from being drawn.
    connect(&squiggleView(), &Mac_SquiggleLayerView::paletteChanged, this, [this] {
        if (!squiggleView().underlines().isEmpty())
            squiggleView().setUnderlines(underlinesOf(m_hitTargets));
    });
}

Mac_OverlayController::~Mac_OverlayController()
{
    for (Scheduler::TimerId *timer : {&m_hidePopoverWorkItem, &m_repositionWorkItem, &m_safetyTimer, &m_quietTimer})
        cancel(*timer);
    removeMonitors();
}

Mac_OverlayController &Mac_OverlayController::shared()
{
    // Never destroyed at exit, like the engine it follows: its windows would outlive the application
    // object. Made again once a test deleted it.
    static QPointer<Mac_OverlayController> controller;
    if (!controller)
        controller = new Mac_OverlayController(
            OverlayDesktop::standard(),
            {Mac_CheckerIgnoreWordsStore::shared(), Mac_CheckerSessionDismissStore::shared()});
    return *controller;
}

void Mac_OverlayController::follow(Mac_CheckerEngine &engine)
{
    connect(&engine, &Mac_CheckerEngine::findingsShown, this, [this](const Mac_CheckerEngine::Findings &findings) {
        // Several results published before the event loop runs leave one queued call, which draws
        // the newest. If a reset empties the slot in between, a second call may be queued; the
        // later one then finds nothing and does nothing.
        const bool posted = m_pendingFindings.has_value();
        m_pendingFindings = PendingFindings{findings.spans, findings.element, findings.text, findings.provisional};
        if (!posted)
            QMetaObject::invokeMethod(this, &Mac_OverlayController::showPendingFindings, Qt::QueuedConnection);
    });
    connect(&engine, &Mac_CheckerEngine::findingsCleared, this, [this] {
        // The waiting result goes first, or its queued call would draw it again after the clear.
        m_pendingFindings.reset();
        clear();
    });
    // The engine keeps this callback, so it holds a guarded pointer and answers false once the
    // controller is gone.
    engine.setStatusVisibility(
        [self = QPointer<Mac_OverlayController>(this)] { return self && self->m_statusLine.frameIfVisible(); });
    connect(&engine, &Mac_CheckerEngine::repositionRequested, this, &Mac_OverlayController::reposition);
    connect(&engine, &Mac_CheckerEngine::statusChanged, this,
            [this, engine = &engine](const Mac_CheckerStatus &status) {
                if (status.kind == Mac_CheckerStatus::Kind::Checking) {
                    // What was published before the check began is not drawn over it.
                    m_pendingFindings.reset();
                    beginChecking(engine->field());
                } else
                    showStatus(status, engine->field());
            });
}

void Mac_OverlayController::showPendingFindings()
{
    if (std::optional<PendingFindings> findings = std::exchange(m_pendingFindings, std::nullopt))
        show(findings->spans, findings->field, findings->text, findings->provisional);
}

// Spelling and Grammar share red, Punctuation is orange, and any other type, known or not, falls
// to blue. A provisional result keeps its hue at 0.4 opacity.
QColor Mac_OverlayController::underlineColor(const QString &type, bool provisional, ColorScheme scheme)
{
    QColor color;
    if (type == QLatin1String("Spelling") || type == QLatin1String("Grammar"))
        color = systemRed().resolve(scheme);
    else if (type == QLatin1String("Punctuation"))
        color = systemOrange().resolve(scheme);
    else
        color = systemBlue().resolve(scheme);
    if (provisional)
        color.setAlphaF(0.4f);
    return color;
}

void Mac_OverlayController::show(const QList<ResolvedGrammarSpan> &spans, const Mac_AXElement &field,
                                 const QString &text, bool provisional)
{
    if (spans.isEmpty()) {
        clear();
        return;
    }
    // This call lays the spans out itself, so a pending reposition has nothing left to do, and the
    // suspension it would have ended is lifted here.
    cancel(m_repositionWorkItem);
    m_isSuspended = false;
    m_isProvisional = provisional;
    m_currentSpans = spans;
    m_field = field;
    m_fullText = text;
    if (layoutUnderlines()) {
        m_window.orderFront();
    } else {
        // The old waves belong to the previous result and must go. The new spans stay in
        // m_currentSpans, so a later tick can still draw them once they have a place.
        m_hitTargets.clear();
        squiggleView().setUnderlines({});
        m_window.orderOut();
    }

    // The line offers the whole-field fix when it changes something. If it does not, as when the
    // only two suggestions overlap and cancel each other out, the first span with a suggestion is
    // offered instead; with none, the line offers nothing.
    const QString corrected = correctedText(spans, text);
    if (corrected != text) {
        m_lineSuggestion = ResolvedGrammarSpan{.range = {0, text.size()},
                                               .type = QStringLiteral("Suggestion"),
                                               .message = QString(),
                                               .original = text,
                                               .suggestion = corrected};
    } else {
        const auto first = std::find_if(spans.begin(), spans.end(),
                                        [](const ResolvedGrammarSpan &span) { return !span.suggestion.isEmpty(); });
        m_lineSuggestion = first != spans.end() ? std::optional(*first) : std::nullopt;
    }
    installMonitors();
    startSafetyTimer();
}

void Mac_OverlayController::clear()
{
    // m_field and m_fullText are left as they were; the empty span list is what stops reposition()
    // and safetyTick() from drawing.
    m_currentSpans.clear();
    m_hitTargets.clear();
    squiggleView().setUnderlines({});
    m_hoveredSpan.reset();
    m_lineSuggestion.reset();
    m_window.orderOut();
    m_popover.hide();
    squiggleView().setHighlight(std::nullopt);
    m_statusLine.cancelReveal();
    m_statusLine.orderOut();
    m_heldStatus.reset();
    m_spanRects.clear();
    cancel(m_repositionWorkItem);
    m_isSuspended = false;
    m_isProvisional = false;
    m_isChecking = false;
    removeMonitors();
    stopSafetyTimer();
}

void Mac_OverlayController::beginChecking(const Mac_AXElement &field)
{
    // Everything drawn for the previous result is taken down, but the status line is left alone so
    // that the code below can decide between moving, revealing and withdrawing it.
    m_field = field;
    m_currentSpans.clear();
    m_hitTargets.clear();
    squiggleView().setUnderlines({});
    m_hoveredSpan.reset();
    m_lineSuggestion.reset();
    squiggleView().setHighlight(std::nullopt);
    m_window.orderOut();
    m_popover.hide();
    cancel(m_repositionWorkItem);
    m_isSuspended = false;
    m_isProvisional = false;
    removeMonitors();

    const std::optional<Mac_StatusLine::Anchor> anchor = statusAnchor();
    // A check that follows another before any status came moves the glyph without starting its
    // reveal over. The safety timer needs no restart here: clear(), which stops it, also resets
    // m_isChecking.
    if (m_isChecking && anchor) {
        m_statusLine.move(*anchor);
        return;
    }
    m_isChecking = true;
    // A missing anchor has two meanings: during the quiet time the field was not asked, so the
    // status is kept for endQuiet(); otherwise the field has no place to show it, and the line is
    // withdrawn.
    if (anchor)
        m_statusLine.reveal(Mac_CheckerStatus::checking(), *anchor);
    else if (m_quietTimer != 0)
        m_heldStatus = Mac_CheckerStatus::checking();
    else
        m_statusLine.withdraw();
    startSafetyTimer();
}

void Mac_OverlayController::showStatus(const Mac_CheckerStatus &status, const Mac_AXElement &field)
{
    m_field = field;
    // Reset before the anchor is looked up, so that the next check reveals its glyph afresh even
    // if this status could not be placed.
    m_isChecking = false;
    const std::optional<Mac_StatusLine::Anchor> anchor = statusAnchor();
    if (!anchor) {
        if (m_quietTimer != 0)
            m_heldStatus = status;
        else
            // Shown once the field comes into view.
            m_statusLine.withdraw(status);
        return;
    }
    m_statusLine.anchor = anchor;
    m_statusLine.cancelReveal();
    m_statusLine.update(status);
}

void Mac_OverlayController::reposition()
{
    // The text moved: its rectangles are asked for again.
    m_spanRects.clear();
    followField();
    // The glyph has followed already; with no squiggles on screen there is nothing to suspend.
    if (!m_window.isVisible() || m_currentSpans.isEmpty())
        return;
    m_isSuspended = true;
    squiggleView().setUnderlines({});
    squiggleView().setHighlight(std::nullopt);
    m_popover.hide();
    // Each new request restarts the wait, so during a long scroll the squiggles stay hidden until
    // the requests pause for repositionDelay.
    cancel(m_repositionWorkItem);
    m_repositionWorkItem = Scheduler::shared().schedule(repositionDelay, [self = QPointer(this)] {
        if (!self)
            return;
        // The timer has fired, so its id is dropped before anything below could cancel it. The
        // suspension must end before the tick, which would otherwise return without drawing.
        self->m_repositionWorkItem = 0;
        self->m_isSuspended = false;
        self->safetyTick();
    });
}

QList<Mac_SquiggleLayerView::Underline> Mac_OverlayController::underlinesOf(const QList<HitTarget> &targets) const
{
    const ColorScheme scheme = Appearance::current();
    QList<Mac_SquiggleLayerView::Underline> underlines;
    underlines.reserve(targets.size());
    for (const HitTarget &target : targets)
        underlines.append({target.rect, underlineColor(target.span.type, m_isProvisional, scheme)});
    return underlines;
}

bool Mac_OverlayController::layoutUnderlines()
{
    // On false the view and m_hitTargets are untouched, and the caller decides whether to take the
    // old waves down. readsHeld() is asked last, so work is noted as owed only when there is a
    // screen and a field to read.
    const QRectF screens = m_desktop.allScreensFrame();
    if (screens.isNull() || !m_field || readsHeld())
        return false;
    QList<ResolvedGrammarSpan> spans = m_currentSpans;
    // The finding whose card is open keeps its squiggle after a new result dropped it.
    if (m_hoveredSpan) {
        const QString hovered = m_hoveredSpan->id();
        if (std::none_of(spans.begin(), spans.end(), [&](const auto &span) { return span.id() == hovered; }))
            spans.append(*m_hoveredSpan);
    }
    const QList<HitTarget> pairs = m_spanRects.rects(
        spans, {*m_field, m_fullText, screens.topLeft(), m_desktop.textPlacement(*m_field, m_fullText)}, m_desktop);
    if (pairs.isEmpty())
        return false;
    // The window covers all screens, and m_unionOrigin must be the same corner that the span
    // rectangles were measured from, since eventPoint() adds it back.
    m_window.setGeometry(screens.toAlignedRect());
    m_unionOrigin = screens.topLeft();
    m_hitTargets = pairs;
    squiggleView().setUnderlines(underlinesOf(pairs));
    if (m_popover.currentSpanID) {
        // Of a finding over several lines, the line that held the highlight keeps it; else the first.
        const std::optional<QRectF> highlighted = squiggleView().highlight();
        const auto isOpen = [&](const HitTarget &target) { return target.span.id() == *m_popover.currentSpanID; };
        auto shown = std::find_if(pairs.begin(), pairs.end(), [&](const HitTarget &target) {
            return isOpen(target) && highlighted && target.rect.intersects(*highlighted);
        });
        if (shown == pairs.end())
            shown = std::find_if(pairs.begin(), pairs.end(), isOpen);
        if (shown != pairs.end())
            squiggleView().setHighlight(shown->rect);
    }
    return true;
}

std::optional<Mac_StatusLine::Anchor> Mac_OverlayController::statusAnchor()
{
    if (!m_field || readsHeld())
        return std::nullopt;
    const std::optional<QRectF> visible = m_desktop.frame(*m_field);
    std::optional<Mac_StatusLine::Anchor> anchor;
    // The start of the text is the preferred anchor. Without it the glyph is centred at half the
    // field's height but at most 18 below its top: 12 for a field 24 high, 18 for one 200 high.
    if (const std::optional<QRectF> start = m_desktop.textStartRect(*m_field))
        anchor = Mac_StatusLine::Anchor{start->left(), start->center().y(), true};
    else if (visible)
        anchor
            = Mac_StatusLine::Anchor{visible->left(), visible->top() + std::min(visible->height() * 0.5, 18.0), false};
    if (!anchor || !visible)
        return anchor;
    // The glyph stays over the field itself, never over what lies beside it: moved right past the
    // field's left edge, left off its right one, and up or down into the part in view (its top first).
    const QRectF glyph(Mac_StatusLine::glyphOrigin(*anchor), Mac_StatusLine::size);
    // The right edge is applied first and the left one after, so the left wins when both cannot
    // hold. For a field from 100 to 110 and a glyph from 95 to 115, dx is first -5, then 5, and
    // the glyph starts at 100. The top wins over the bottom in the same way.
    qreal dx = std::min(0.0, visible->right() - glyph.right());
    dx = std::max(dx, visible->left() - glyph.left());
    qreal dy = std::min(0.0, visible->bottom() - glyph.bottom());
    dy = std::max(dy, visible->top() - glyph.top());
    anchor->textStartX += dx;
    anchor->centerY += dy;
    return anchor;
}

void Mac_OverlayController::followField()
{
    if (const std::optional<Mac_StatusLine::Anchor> anchor = statusAnchor())
        m_statusLine.move(*anchor);
    else if (!readsHeld())
        m_statusLine.withdraw();
}

void Mac_OverlayController::startSafetyTimer()
{
    // At most one tick is pending, so calling this again postpones the tick instead of adding
    // another.
    cancel(m_safetyTimer);
    m_safetyTimer = Scheduler::shared().schedule(safetyInterval, [self = QPointer(this)] {
        if (!self)
            return;
        self->m_safetyTimer = 0;
        // Repeats until clear; a tick that cleared stopped it.
        self->startSafetyTimer();
        self->safetyTick();
    });
}

void Mac_OverlayController::stopSafetyTimer()
{
    cancel(m_safetyTimer);
}

void Mac_OverlayController::safetyTick()
{
    if (readsHeld())
        return;
    // The glyph follows the field even when there are no findings or they are suspended.
    if (m_field)
        followField();
    if (m_isSuspended || m_currentSpans.isEmpty())
        return;
    // The text changed under the squiggles: the engine's next result draws new ones.
    const std::optional<QString> value = m_desktop.focusedFieldValue();
    if (value && *value != m_fullText) {
        clear();
        return;
    }
    // Findings scrolled out of view lose their waves, and get them back once in view again.
    if (layoutUnderlines()) {
        // Raised only when hidden, so a steady window is not reordered on every tick.
        if (!m_window.isVisible())
            m_window.orderFront();
    } else if (m_window.isVisible()) {
        m_hitTargets.clear();
        squiggleView().setUnderlines({});
        m_window.orderOut();
    }
}

QPointF Mac_OverlayController::eventPoint(QPointF viewPoint)
{
    // With an origin of (-1920, 0) and a ratio of 2, the view point (2020, 50) becomes (100, 50)
    // on the desktop and (200, 100) in device pixels.
    return m_desktop.toDevicePixels(viewPoint + m_unionOrigin);
}

bool Mac_OverlayController::readsHeld()
{
    // Asking has a side effect: a true answer also records that work was put off, which makes
    // endQuiet() redraw. Call it only where a desktop read would follow.
    if (m_quietTimer == 0)
        return false;
    m_heldWork = true;
    return true;
}

void Mac_OverlayController::endQuiet()
{
    // Zeroed first, or the layout and anchor calls below would be held back again.
    m_quietTimer = 0;
    if (!std::exchange(m_heldWork, false))
        return;
    // What came meanwhile is drawn now.
    if (!m_currentSpans.isEmpty() && layoutUnderlines())
        m_window.orderFront();
    // m_field is set by now, because beginChecking() and showStatus() both store the field before
    // they hold a status. A held check is revealed directly: going through beginChecking() would
    // wipe the findings just drawn.
    if (const std::optional<Mac_CheckerStatus> held = std::exchange(m_heldStatus, std::nullopt)) {
        if (held->kind == Mac_CheckerStatus::Kind::Checking) {
            if (const std::optional<Mac_StatusLine::Anchor> anchor = statusAnchor())
                m_statusLine.reveal(*held, *anchor);
        } else {
            showStatus(*held, *m_field);
        }
    }
}

void Mac_OverlayController::cancel(Scheduler::TimerId &timer)
{
    // Zero stands for no timer, and the id is taken by reference and zeroed, so cancelling twice
    // does nothing the second time.
    if (timer == 0)
        return;
    Scheduler::shared().cancel(timer);
    timer = 0;
}

} // namespace quillbox
