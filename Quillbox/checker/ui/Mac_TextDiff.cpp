/*
 * Turns two texts into lists of integer keys, one per user-perceived character, finds a shortest
 * edit script between the lists and merges the texts into runs by its marks. Both texts are
 * numbered through one shared hash, as keys from separate hashes could not be compared. The script
 * is one list of flags per text, and a character marked in neither is common to both. The
 * character lists hold views into the caller's strings, which have to outlive them; the finished
 * segments own their text.
 */
#include "Quillbox/checker/ui/Mac_TextDiff.h"

#include <QHash>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <optional>
#include <vector>

namespace quillbox {

namespace {

// A text as its user-perceived characters, each with a number that equal characters share.
struct Characters {
    QList<QStringView> texts;
    std::vector<int> keys;
};

Characters charactersOf(const QString &text, QHash<QString, int> &composedKeys)
{
    Characters characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end == start)
            continue;
        const QStringView character = QStringView(text).mid(start, end - start);
        const char16_t first = character.at(0).unicode();
        int key = 0;
        // Below U+0300 a lone unit has no other canonical form; everything else is compared in NFC,
        // but for a character too long to put its marks in canonical order quickly, as it stands.
        if (character.size() == 1 && first < 0x300) {
            key = first;
        } else {
            const QString composed = character.size() > Mac_TextDiff::maximumNormalizedLength
                ? character.toString()
                : character.toString().normalized(QString::NormalizationForm_C);
            // An e followed by U+0301 composes to the single unit U+00E9 and gets key 233, the
            // same key the branch above gives that letter when it comes precomposed.
            key = composed.size() == 1 && composed.at(0).unicode() < 0x300 ? composed.at(0).unicode()
                                                                           : composedKeys.value(composed, -1);
            if (key < 0) {
                // New keys start at 768, above the keys taken straight from a unit, so the two
                // kinds never collide. The size is read before the insert: the first new character
                // gets 768, the next 769.
                key = 0x300 + int(composedKeys.size());
                composedKeys.insert(composed, key);
            }
        }
        characters.texts.append(character);
        characters.keys.push_back(key);
        start = end;
    }
    return characters;
}

struct EditScript {
    std::vector<bool> removed;
    std::vector<bool> inserted;
};

// Myers' greedy shortest edit script between a[0..n) and b[0..m), within maxEdits edits.
std::optional<EditScript> shortestEditScript(const std::vector<int> &a, const std::vector<int> &b, qsizetype maxEdits)
{
    const qsizetype n = qsizetype(a.size());
    const qsizetype m = qsizetype(b.size());
    EditScript script{std::vector<bool>(size_t(n)), std::vector<bool>(size_t(m))};
    // The common start and end belong to every shortest script.
    qsizetype prefix = 0;
    while (prefix < n && prefix < m && a[size_t(prefix)] == b[size_t(prefix)])
        ++prefix;
    // The suffix may not reach into the prefix, or a character would count twice: for aa against
    // aaa the prefix takes 2, the suffix 0, and the third a is left as an insertion.
    qsizetype suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix && a[size_t(n - 1 - suffix)] == b[size_t(m - 1 - suffix)])
        ++suffix;
    const qsizetype aBegin = prefix, aEnd = n - suffix, bBegin = prefix, bEnd = m - suffix;
    const qsizetype width = (aEnd - aBegin) + (bEnd - bBegin);
    // Removing the whole old middle and inserting the whole new one takes width edits, so the
    // search fails only where maxEdits cuts it short.
    const qsizetype limit = qMin(width, maxEdits);
    const qsizetype offset = limit + 1;
    // v[offset + k] is the furthest x reached on diagonal k = x - y. A round reads one diagonal
    // beyond each of its ends, so a limit of 2 needs 7 entries, for k from -3 to 3.
    std::vector<qsizetype> v(size_t(2 * limit + 3), 0);
    // Each round's frontier, for walking back.
    std::vector<std::vector<qsizetype>> trace;
    qsizetype found = -1;
    for (qsizetype d = 0; d <= limit && found < 0; ++d) {
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x = 0;
            // Diagonal k is reached by an insertion from k + 1, which keeps x, or by a removal
            // from k - 1, which adds one to it. The one that starts further along wins, a tie
            // going to the removal.
            if (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                x = v[size_t(offset + k + 1)];
            else
                x = v[size_t(offset + k - 1)] + 1;
            qsizetype y = x - k;
            while (aBegin + x < aEnd && bBegin + y < bEnd && a[size_t(aBegin + x)] == b[size_t(bBegin + y)]) {
                ++x;
                ++y;
            }
            v[size_t(offset + k)] = x;
            if (aBegin + x >= aEnd && bBegin + y >= bEnd) {
                found = d;
                break;
            }
        }
        trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
    }
    if (found < 0)
        return std::nullopt;
    qsizetype x = aEnd - aBegin;
    qsizetype y = bEnd - bBegin;
    for (qsizetype d = found; d > 0; --d) {
        const std::vector<qsizetype> &previous = trace[size_t(d - 1)];
        // previous holds k from -(d-1)-1 to (d-1)+1.
        const auto at = [&](qsizetype k) { return previous[size_t(k + d)]; };
        // Repeats the forward choice from the same values, since round d writes only diagonals of
        // its own parity and reads their neighbours. For cat against cut the middle is a against
        // u: round 2 goes back by an insertion to x = 1, y = 0, round 1 by a removal to 0, 0.
        // Equal characters passed on the way stay unmarked.
        const qsizetype k = x - y;
        const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        const qsizetype previousK = down ? k + 1 : k - 1;
        const qsizetype previousX = at(previousK);
        const qsizetype previousY = previousX - previousK;
        if (down)
            script.inserted[size_t(bBegin + previousY)] = true;
        else
            script.removed[size_t(aBegin + previousX)] = true;
        x = previousX;
        y = previousY;
    }
    return script;
}

class SegmentBuilder
{
public:
    void append(Mac_TextDiff::Kind kind, QStringView text)
    {
        // A whole replacement may have an empty side, which must not become a segment.
        if (text.isEmpty())
            return;
        if (!m_segments.isEmpty() && m_segments.last().kind == kind)
            m_segments.last().text.append(text);
        else
            m_segments.append({kind, text.toString()});
    }
    QList<Mac_TextDiff::Segment> take() { return std::move(m_segments); }

private:
    QList<Mac_TextDiff::Segment> m_segments;
};

} // namespace

QList<Mac_TextDiff::Segment> Mac_TextDiff::diff(const QString &oldText, const QString &newText)
{
    SegmentBuilder builder;
    // Measured before any character is looked at: telling the characters apart is work too.
    const bool isShort = oldText.size() <= maximumLength && newText.size() <= maximumLength;
    QHash<QString, int> composedKeys;
    const Characters oldCharacters = isShort ? charactersOf(oldText, composedKeys) : Characters();
    const Characters newCharacters = isShort ? charactersOf(newText, composedKeys) : Characters();
    const qsizetype n = oldCharacters.texts.size();
    const qsizetype m = newCharacters.texts.size();
    std::optional<EditScript> script;
    if (isShort)
        script = shortestEditScript(oldCharacters.keys, newCharacters.keys, maximumEdits);
    if (!script) {
        builder.append(Kind::removed, oldText);
        builder.append(Kind::added, newText);
        return builder.take();
    }
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n) {
        if (script->removed[size_t(i)]) {
            builder.append(Kind::removed, oldCharacters.texts.at(i++));
        } else if (j < m && script->inserted[size_t(j)]) {
            builder.append(Kind::added, newCharacters.texts.at(j++));
        } else if (j < m) {
            // The old spelling stands for both, even where the new text writes the character with
            // other code units.
            builder.append(Kind::unchanged, oldCharacters.texts.at(i++));
            ++j;
        } else {
            builder.append(Kind::removed, oldCharacters.texts.at(i++));
        }
    }
    while (j < m)
        builder.append(Kind::added, newCharacters.texts.at(j++));
    return builder.take();
}

} // namespace quillbox
