#pragma once

#include <QSize>

namespace quillbox {

// How a chromed window may be sized: kept at exactly a size, or resizable down to one.
struct Mac_WindowChromeSizeMode {
    enum class Kind { Fixed, Minimum };

    Kind kind = Kind::Minimum;
    QSize size;

    static Mac_WindowChromeSizeMode fixed(QSize size) { return {Kind::Fixed, size}; }
    static Mac_WindowChromeSizeMode minimum(QSize size) { return {Kind::Minimum, size}; }

    bool operator==(const Mac_WindowChromeSizeMode &other) const = default;
};

} // namespace quillbox
