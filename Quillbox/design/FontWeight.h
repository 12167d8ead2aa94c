#pragma once

namespace quillbox {

// The weights the views name.
enum class FontWeight { regular, medium, semibold, bold, heavy };

} // namespace quillbox
