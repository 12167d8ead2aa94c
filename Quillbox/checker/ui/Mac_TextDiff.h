#pragma once

#include <QList>
#include <QString>

namespace quillbox {

// The difference between a finding's original and its suggestion, character by character
// (user-perceived characters, canonically equivalent ones equal), as runs of kept, removed and
// added text in reading order. At one place removals come before insertions.
class Mac_TextDiff
{
public:
    enum class Kind { unchanged, removed, added };

    struct Segment {
        Kind kind = Kind::unchanged;
        QString text;

        bool operator==(const Segment &other) const = default;
    };

    // Texts longer than this many UTF-16 units, or needing more than maximumEdits edits, are shown
    // as a whole replacement: the old text removed, the new one added. The card shows single
    // findings, and this keeps an unusually long one from stalling the GUI thread.
    static constexpr qsizetype maximumLength = 10000;
    static constexpr qsizetype maximumEdits = 1000;
    // Characters (a letter under its marks) longer than this many UTF-16 units are compared as they
    // stand, not canonically: ordering the marks of one costs the square of its length.
    static constexpr qsizetype maximumNormalizedLength = 64;

    static QList<Segment> diff(const QString &oldText, const QString &newText);
};

} // namespace quillbox
