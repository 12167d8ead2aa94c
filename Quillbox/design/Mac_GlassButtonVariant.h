#pragma once

namespace quillbox {

// Quiet glass or filled accent.
enum class Mac_GlassButtonVariant { defaultVariant, primary };

} // namespace quillbox
