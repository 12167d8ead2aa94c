#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QString>

class QWidget;

namespace quillbox::test {

QString schemeName(ColorScheme scheme);
// Writes the widget, its layouts caught up first, as build/screenshots/settings/<name>-<scheme>.png.
void saveSettingsScreenshot(QWidget &widget, const QString &name, ColorScheme scheme);

} // namespace quillbox::test
