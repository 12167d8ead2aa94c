#pragma once

namespace quillbox {

// The two appearances every palette colour has a variant for.
enum class ColorScheme { light, dark };

} // namespace quillbox
