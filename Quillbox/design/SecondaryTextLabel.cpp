/*
 * A label that takes its colour from the palette role WindowText and renews it when the palette
 * changes.
 */
#include "Quillbox/design/SecondaryTextLabel.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"

#include <QEvent>

namespace quillbox {

SecondaryTextLabel::SecondaryTextLabel(const QString &text, qreal pointSize, QWidget *parent)
    : QLabel(text, parent)
{
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setFont(Fonts::system(pointSize));
    applyColor();
}

void SecondaryTextLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColor();
}

void SecondaryTextLabel::applyColor()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Palette::textSecondary().resolve(Appearance::of(this)));
    // This raises PaletteChange and so calls applyColor() again through changeEvent(); the second
    // pass sets an equal palette, which ends the recursion.
    setPalette(palette);
}

} // namespace quillbox
