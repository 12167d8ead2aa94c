/*
 * Gives the card's capsule buttons their label style, size, click shape and background. The kind
 * chosen at construction decides colours and padding, while the highlight flag is handed to the
 * base class through isOn. Painting then reads the strength of the highlight from the button
 * state, not from the flag.
 */
#include "Quillbox/checker/ui/Mac_SuggestionPillStyle.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

namespace quillbox {

namespace {

constexpr qreal height = 28;

} // namespace

Mac_SuggestionPillStyle::Mac_SuggestionPillStyle(Kind kind, bool isHighlighted)
    : m_kind(kind)
    , m_isHighlighted(isHighlighted)
{
}

LabelEnvironment Mac_SuggestionPillStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    if (m_kind == Kind::apply)
        return LabelEnvironment::make(scheme, Qt::white, 12, FontWeight::semibold, state.on);
    return LabelEnvironment::make(scheme, Palette::textSecondary().resolve(scheme), 12, FontWeight::medium, state.on);
}

QSizeF Mac_SuggestionPillStyle::sizeThatFits(const QSizeF &labelSize) const
{
    const QMarginsF padding = labelPadding();
    // Only the width follows the label: one 60 wide gives 60 + 14 + 14 = 88 for apply and 80 for
    // secondary. The height is 28 whatever the label's own height.
    return {labelSize.width() + padding.left() + padding.right(), height};
}

QPainterPath Mac_SuggestionPillStyle::hitShape(const QRectF &rect) const
{
    return Shapes::capsule(rect);
}

void Mac_SuggestionPillStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                              ColorScheme scheme) const
{
    if (m_kind == Kind::apply) {
        painter.fillPath(Shapes::capsule(rect), Palette::accent().resolve(scheme));
        return;
    }
    // The tint scales with state.on: 0.5 gives an opacity of 0.06, 1 gives 0.12, and 0 paints
    // nothing.
    if (state.on > 0)
        painter.fillPath(Shapes::capsule(rect), withOpacity(Palette::textSecondary().resolve(scheme), 0.12 * state.on));
}

QMarginsF Mac_SuggestionPillStyle::labelPadding() const
{
    const qreal horizontal = m_kind == Kind::apply ? 14 : 10;
    return {horizontal, 0, horizontal, 0};
}

} // namespace quillbox
