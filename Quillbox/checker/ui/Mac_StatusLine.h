#pragma once

#include "Quillbox/checker/model/Mac_CheckerStatus.h"
#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <chrono>
#include <memory>
#include <optional>

class QWidget;

namespace quillbox {

// The status glyph beside the start of the checked field: a small window that never takes focus nor the
// pointer, placed at an anchor. The checking state shows only after revealDelay, so a fast check never
// pulses; every other status shows at once. GUI thread only.
class Mac_StatusLine
{
public:
    struct Anchor {
        // The field's text start (or its left edge), screen coordinates.
        qreal textStartX = 0;
        // The glyph's vertical centre.
        qreal centerY = 0;
        // From the text itself rather than from the field's frame alone.
        bool precise = false;

        bool operator==(const Anchor &other) const = default;
    };

    static constexpr QSizeF size{8, 22};
    static constexpr qreal inset = 4;
    static constexpr qreal glyphGap = 3;
    static constexpr std::chrono::milliseconds revealDelay{200};

    Mac_StatusLine();
    ~Mac_StatusLine();
    Mac_StatusLine(const Mac_StatusLine &) = delete;
    Mac_StatusLine &operator=(const Mac_StatusLine &) = delete;

    // The panel's top-left corner for an anchor.
    static QPointF glyphOrigin(const Anchor &anchor);

    // Stores the anchor and drops a pending reveal; checking shows after revealDelay, the rest at once.
    void reveal(const Mac_CheckerStatus &status, const Anchor &anchor);
    // Shows the status at the stored anchor; nothing without one.
    void update(const Mac_CheckerStatus &status);
    // Stores the anchor; a visible glyph moves there showing what it shows, and a withdrawn one shows
    // there again.
    void move(const Anchor &anchor);
    // Hides the glyph while its field is out of view, to show again at the next move: with the status
    // given, else with what it shows. Nothing when it shows nothing and no status is given.
    void withdraw(std::optional<Mac_CheckerStatus> status = std::nullopt);
    void cancelReveal();
    // Hides the glyph; it keeps its panel and anchor.
    void orderOut();
    std::optional<QRectF> frameIfVisible() const;

    std::optional<Anchor> anchor;
    // Made on the first update.
    QWidget *panel() const { return m_panel.get(); }
    bool hasPendingReveal() const { return m_revealWorkItem != 0; }
    // What the glyph shows, while it is visible.
    std::optional<Mac_CheckerStatus> shownStatus() const;

private:
    std::unique_ptr<QWidget> m_panel;
    Scheduler::TimerId m_revealWorkItem = 0;
    // What a withdrawn glyph shows when its field comes into view.
    std::optional<Mac_CheckerStatus> m_withdrawn;
    std::shared_ptr<Mac_StatusLine *> m_self;
};

} // namespace quillbox
