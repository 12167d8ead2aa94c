#pragma once

#include <QtGlobal>

namespace quillbox {

// A run of UTF-16 units of a text: where it starts and how many units it covers.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    // True when the two ranges share at least one unit.
    bool overlaps(const TextRange &other) const { return qMax(location, other.location) < qMin(end(), other.end()); }
    bool operator==(const TextRange &other) const = default;
};

} // namespace quillbox
