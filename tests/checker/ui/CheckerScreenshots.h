#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace quillbox::test {

// What the screen shows in that area now.
QImage screenArea(const QRect &area);
// Saves the picture under build/screenshots/checker, named with whether a compositor draws the desktop.
// Call it under ASSERT_NO_FATAL_FAILURE.
void saveCheckerShot(const QImage &image, const QString &name);

} // namespace quillbox::test
