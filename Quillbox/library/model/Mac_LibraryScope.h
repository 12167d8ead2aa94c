#pragma once

namespace quillbox {

// What the list column shows: every translation of the history and the library, or the saved ones.
enum class Mac_LibraryScope { all, saved };

} // namespace quillbox
