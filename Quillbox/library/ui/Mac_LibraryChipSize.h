#pragma once

namespace quillbox {

// Paddings, height, font sizes and corner radius of a library chip.
enum class Mac_LibraryChipSize { small, filter, detailTag, regular };

} // namespace quillbox
