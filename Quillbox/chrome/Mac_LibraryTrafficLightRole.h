#pragma once

namespace quillbox {

// The three buttons at the left of our title bars, in their order.
enum class Mac_LibraryTrafficLightRole { close, minimize, zoom };

} // namespace quillbox
