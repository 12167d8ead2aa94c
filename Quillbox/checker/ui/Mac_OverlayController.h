#pragma once

#include "Quillbox/checker/model/Mac_CheckerStatus.h"
#include "Quillbox/checker/model/ResolvedGrammarSpan.h"
#include "Quillbox/checker/ui/Mac_OverlayWindow.h"
#include "Quillbox/checker/ui/Mac_SquiggleLayerView.h"
#include "Quillbox/checker/ui/Mac_StatusLine.h"
#include "Quillbox/checker/ui/Mac_SuggestionPopover.h"
#include "Quillbox/checker/ui/OverlayDesktop.h"
#include "Quillbox/checker/ui/SpanRectCache.h"
#include "Quillbox/design/ColorScheme.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QList>
#include <QObject>
#include <QPointF>

#include <chrono>
#include <optional>

namespace quillbox {

class Mac_CheckerEngine;
class Mac_CheckerIgnoreWordsStore;
class Mac_CheckerSessionDismissStore;

// Draws the checker's findings over the other application's field and keeps them in place: squiggles in
// the click-through overlay, the card of the finding under the pointer with its actions, and the status
// glyph at the start of the field. The pointer is followed only while squiggles are shown, and the timers
// run only while something is shown or checked. GUI thread only.
class Mac_OverlayController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_OverlayController)

public:
    struct Stores {
        Mac_CheckerIgnoreWordsStore &ignoreWords;
        Mac_CheckerSessionDismissStore &sessionDismiss;
    };
    using HitTarget = OverlayDesktop::SpanRect;

    static constexpr qreal popoverHoverMargin = 10;
    static constexpr qreal statusLineHoverMarginX = 12;
    static constexpr qreal statusLineHoverMarginY = 8;
    static constexpr qreal squiggleHitMarginX = 1;
    static constexpr qreal squiggleHitMarginY = 6;
    static constexpr qreal maxContentWidth = 396;
    static constexpr std::chrono::milliseconds repositionDelay{200};
    static constexpr std::chrono::milliseconds hideCardDelay{250};
    static constexpr std::chrono::milliseconds safetyInterval{1000};
    // After Apply the other application may be waiting for our clipboard; a read of its field meanwhile
    // would stall both until one gives up.
    static constexpr std::chrono::milliseconds quietAfterApply{300};

    Mac_OverlayController(OverlayDesktop &desktop, Stores stores, QObject *parent = nullptr);
    ~Mac_OverlayController() override;

    // The program's controller: made on the first call, which the program makes at start-up, where it
    // has it follow the shared engine.
    static Mac_OverlayController &shared();
    // Draws what the engine publishes from now on: its findings, their clearing, its status and the
    // moves of its field. Of the findings published in one turn of the event loop only the last is
    // laid out, once the turn is over.
    void follow(Mac_CheckerEngine &engine);

    void show(const QList<ResolvedGrammarSpan> &spans, const Mac_AXElement &field, const QString &text,
              bool provisional);
    void clear();
    void beginChecking(const Mac_AXElement &field);
    // The field moved, changed size or scrolled: the squiggles are withdrawn until repositionDelay after
    // the last such call, then laid out again.
    void reposition();
    // Where the glyph goes: before the field's text start, inside the part of the field in view; none
    // while none of the field is in view.
    std::optional<Mac_StatusLine::Anchor> statusAnchor();
    // A final status (findings, clean or failed) for the field, beside its text.
    void showStatus(const Mac_CheckerStatus &status, const Mac_AXElement &field);

    const std::optional<Mac_AXElement> &field() const { return m_field; }
    void setField(std::optional<Mac_AXElement> field) { m_field = std::move(field); }
    bool isChecking() const { return m_isChecking; }
    void setChecking(bool isChecking) { m_isChecking = isChecking; }

    Mac_OverlayWindow &window() { return m_window; }
    Mac_SquiggleLayerView &squiggleView() { return *m_window.contentView(); }
    Mac_SuggestionPopover &popover() { return m_popover; }
    Mac_StatusLine &statusLine() { return m_statusLine; }
    const QList<ResolvedGrammarSpan> &currentSpans() const { return m_currentSpans; }
    const QList<HitTarget> &hitTargets() const { return m_hitTargets; }
    const std::optional<ResolvedGrammarSpan> &hoveredSpan() const { return m_hoveredSpan; }
    const std::optional<ResolvedGrammarSpan> &lineSuggestion() const { return m_lineSuggestion; }
    bool isSuspended() const { return m_isSuspended; }
    bool isProvisional() const { return m_isProvisional; }
    bool isFollowingPointer() const { return m_monitorsInstalled; }
    bool isSafetyTimerRunning() const { return m_safetyTimer != 0; }

    static QColor underlineColor(const QString &type, bool provisional, ColorScheme scheme);

    // The pointer's side, each run by the pointer monitor.
    void handleMouseMoved();
    void handleClick();
    // The card's actions. Each takes its own copy: the finding may be one the overlay lets go of.
    void apply(ResolvedGrammarSpan span);
    void addToLibrary(ResolvedGrammarSpan span);
    void dismissForSession(ResolvedGrammarSpan span);
    bool canAddToLibrary(const ResolvedGrammarSpan &span) const;

private:
    // Findings the followed engine published in this turn of the event loop, shown once it is over.
    struct PendingFindings {
        QList<ResolvedGrammarSpan> spans;
        Mac_AXElement field;
        QString text;
        bool provisional = false;
    };

    void showPendingFindings();
    // Moves the glyph to the field's anchor, or withdraws it while the field is out of view.
    void followField();
    bool layoutUnderlines();
    // The targets' underlines in the colours of the current scheme.
    QList<Mac_SquiggleLayerView::Underline> underlinesOf(const QList<HitTarget> &targets) const;
    void startSafetyTimer();
    void stopSafetyTimer();
    void safetyTick();
    // A point of the view in the device pixels of synthesized events.
    QPointF eventPoint(QPointF viewPoint);
    void installMonitors();
    void removeMonitors();
    void showCard(const ResolvedGrammarSpan &span, const QRectF &anchor);
    void scheduleHideCard();
    void closeCard();
    // Hides the card and forgets the finding under the pointer.
    void dropCard();
    bool readsHeld();
    void endQuiet();

    void cancel(Scheduler::TimerId &timer);

    OverlayDesktop &m_desktop;
    Stores m_stores;
    Mac_OverlayWindow m_window;
    Mac_SuggestionPopover m_popover;
    Mac_StatusLine m_statusLine;
    QList<ResolvedGrammarSpan> m_currentSpans;
    std::optional<ResolvedGrammarSpan> m_hoveredSpan;
    QList<HitTarget> m_hitTargets;
    std::optional<ResolvedGrammarSpan> m_lineSuggestion;
    std::optional<PendingFindings> m_pendingFindings;
    SpanRectCache m_spanRects;
    QPointF m_unionOrigin;
    std::optional<Mac_AXElement> m_field;
    QString m_fullText;
    bool m_monitorsInstalled = false;
    Scheduler::TimerId m_hidePopoverWorkItem = 0;
    Scheduler::TimerId m_repositionWorkItem = 0;
    Scheduler::TimerId m_safetyTimer = 0;
    bool m_isSuspended = false;
    bool m_isProvisional = false;
    bool m_isChecking = false;
    // The quiet after Apply, what it held back, and the status it kept from showing.
    Scheduler::TimerId m_quietTimer = 0;
    bool m_heldWork = false;
    std::optional<Mac_CheckerStatus> m_heldStatus;
};

} // namespace quillbox
