#pragma once

#include "Quillbox/platform/language/TextRange.h"

#include <QString>

namespace quillbox {

// A finding bound to the UTF-16 units of the checked text it would replace.
struct ResolvedGrammarSpan {
    TextRange range;
    // The gateway's category ("Spelling", "Grammar", ...) or "Suggestion" for a local one.
    QString type;
    QString message;
    // What stands at range when the span was made.
    QString original;
    QString suggestion;

    // "location-length-suggestion": two spans on one range with one suggestion are the same
    // finding, whatever their messages say.
    QString id() const;
    bool operator==(const ResolvedGrammarSpan &other) const = default;
};

} // namespace quillbox
