#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace quillbox {

class Mac_SuggestionPanel;

// Where the suggestion card is and which finding it shows. The panel is made for the first card and then
// reused; hiding a card keeps it for the next.
class Mac_SuggestionPopover
{
public:
    static constexpr qreal maxCardWidth = 420;
    // The gap between a finding and its card, and the card's least distance from the screen's edges.
    static constexpr qreal gap = 14;
    static constexpr qreal margin = 8;

    struct ScreenArea {
        QRectF frame;
        // Without panels and docks.
        QRectF available;
    };

    Mac_SuggestionPopover();
    ~Mac_SuggestionPopover();
    Mac_SuggestionPopover(const Mac_SuggestionPopover &) = delete;
    Mac_SuggestionPopover &operator=(const Mac_SuggestionPopover &) = delete;

    // The panel, made on first use.
    Mac_SuggestionPanel &panel();
    bool hasPanel() const { return m_panel != nullptr; }

    std::optional<QString> currentSpanID;

    // Hides the panel, forgets the finding and drops the card.
    void hide();
    // The card's frame in screen coordinates while it is shown.
    std::optional<QRectF> visibleFrame() const;

    // The card's top-left corner for a card of that size at a finding's rectangle, on the desktop's screens.
    static QPointF place(QSizeF card, const QRectF &anchor);
    // The same over given screens (y downwards); mainScreen is the one taken when no screen holds the anchor.
    static QPointF place(QSizeF card, const QRectF &anchor, const QList<ScreenArea> &screens, int mainScreen);

private:
    std::unique_ptr<Mac_SuggestionPanel> m_panel;
};

} // namespace quillbox
