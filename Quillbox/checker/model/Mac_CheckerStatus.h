#pragma once

#include <QMetaType>

namespace quillbox {

// What the status glyph beside a checked field says.
struct Mac_CheckerStatus {
    enum class Kind { Issues, Checking, Clean, Failed };

    Kind kind = Kind::Clean;
    // The number of shown findings; only for Issues.
    int count = 0;

    static Mac_CheckerStatus issues(int count) { return {Kind::Issues, count}; }
    static Mac_CheckerStatus checking() { return {Kind::Checking, 0}; }
    static Mac_CheckerStatus clean() { return {Kind::Clean, 0}; }
    static Mac_CheckerStatus failed() { return {Kind::Failed, 0}; }

    bool operator==(const Mac_CheckerStatus &other) const = default;
};

} // namespace quillbox

Q_DECLARE_METATYPE(quillbox::Mac_CheckerStatus)
