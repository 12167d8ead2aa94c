#pragma once

#include "Quillbox/library/model/LibraryEntryKeys.h"
#include "Quillbox/library/model/Mac_LibraryEntry.h"

#include <QString>

#include <memory>
#include <optional>

namespace quillbox {

// One made entry with what filtering and counting read of it. Made once and never changed, so
// every list that shows it holds the same one.
struct LibraryListedEntry {
    // Of the saved word an entry was made of alone, what tells a change of the word apart beyond
    // what the entry holds itself, so that the next rebuild keeps the entry of a word that reads
    // as it did. Empty for any other entry.
    struct SavedWordTrace {
        // The stored analysis and alternatives, held only by an entry that decoded them.
        struct Details {
            std::optional<QString> wordAnalysisJSON;
            std::optional<QString> alternativesJSON;
        };
        // The stored tags, when the word had them (the text is the record's own, shared).
        QString userTagsJSON;
        std::unique_ptr<const Details> details;
        bool hadUserTagsJSON = false;
        // Whether the word had its own key and date: without them the entry made its own.
        bool hadPkey = false;
        bool hadCreatedAt = false;
    };

    Mac_LibraryEntry entry;
    LibraryEntryKeys keys;
    SavedWordTrace savedWord;
};

} // namespace quillbox
