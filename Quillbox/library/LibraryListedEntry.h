#pragma once

#include "Quillbox/library/LibraryEntryKeys.h"
#include "Quillbox/library/Mac_LibraryEntry.h"

namespace quillbox {

// One made entry with what filtering and counting read of it. Made once and never changed, so
// every list that shows it holds the same one.
struct LibraryListedEntry {
    Mac_LibraryEntry entry;
    LibraryEntryKeys keys;
};

} // namespace quillbox
