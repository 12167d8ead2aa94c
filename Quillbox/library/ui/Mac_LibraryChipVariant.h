#pragma once

namespace quillbox {

// The resting fill of a library chip: glass (outlined) or solid.
enum class Mac_LibraryChipVariant { glass, solid };

} // namespace quillbox
