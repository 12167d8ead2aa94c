/*
 * Asks a colour function for the current scheme's colour at construction, on every show and on
 * palette or parent changes, and writes the answer into the label's palette.
 */
#include "Quillbox/insight/ui/InsightLabel.h"

#include "Quillbox/design/Appearance.h"

#include <QEvent>

namespace quillbox {

InsightLabel::InsightLabel(const QString &text, const QFont &font, Color color, QWidget *parent)
    : QLabel(parent)
    , m_color(std::move(color))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(font);
    setText(text);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Wrapped lines: the height follows the width the layout gives.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    applyColor();
}

// Returns the label itself, so that the call can follow construction directly.
InsightLabel *InsightLabel::selectable()
{
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setCursor(Qt::IBeamCursor);
    return this;
}

void InsightLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    applyColor();
}

void InsightLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColor();
}

void InsightLabel::applyColor()
{
    const QColor color = m_color(Appearance::of(this));
    QPalette palette = this->palette();
    // Setting the palette sends PaletteChange, which leads back here; stopping when the colour
    // already matches ends the recursion.
    if (palette.color(QPalette::WindowText) == color)
        return;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
}

} // namespace quillbox
