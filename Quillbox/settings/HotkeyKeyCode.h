#pragma once

#include <QtGlobal>

#include <optional>

class QKeyEvent;

namespace quillbox {

// The virtual key code of the key table (17 is T) that a key press names; none for keys outside
// the table, the modifier keys among them.
std::optional<quint32> hotkeyKeyCode(const QKeyEvent &event);

} // namespace quillbox
