#include "Quillbox/settings/SettingsText.h"

#include "Quillbox/design/Appearance.h"

namespace quillbox {

QLabel *settingsText(const QString &text, const QFont &font, const AdaptiveColor &color, qreal opacity, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Names and words come from the user: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, withOpacity(color.resolve(Appearance::current()), opacity));
    label->setPalette(palette);
    return label;
}

} // namespace quillbox
