#include "Quillbox/settings/SettingsText.h"

#include "Quillbox/design/AdaptivePalette.h"
#include "Quillbox/design/Appearance.h"

namespace quillbox {

QLabel *settingsText(const QString &text, const QFont &font, const AdaptiveColor &color, qreal opacity, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Names and words come from the user: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    AdaptivePalette::apply(label, {{QPalette::WindowText, color, opacity}});
    return label;
}

} // namespace quillbox
