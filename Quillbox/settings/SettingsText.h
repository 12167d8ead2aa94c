#pragma once

#include "Quillbox/design/AdaptiveColor.h"

#include <QLabel>

namespace quillbox {

// A plain-text label of the settings pages in a palette colour of the current appearance,
// wrapping onto as many lines as it needs unless told otherwise.
QLabel *settingsText(const QString &text, const QFont &font, const AdaptiveColor &color, qreal opacity = 1.0,
                     QWidget *parent = nullptr);

} // namespace quillbox
