#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

namespace quillbox {

// The tone of a tool pill: Improve (purple) or Explain (blue).
enum class Mac_ToolPillTone { improve, explain };

QColor toolPillTint(Mac_ToolPillTone tone);
// From the top-leading to the bottom-trailing corner of rect.
QLinearGradient toolPillGradient(Mac_ToolPillTone tone, const QRectF &rect);

} // namespace quillbox
