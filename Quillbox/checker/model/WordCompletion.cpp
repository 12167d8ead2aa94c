#include "Quillbox/checker/model/WordCompletion.h"

#include "Quillbox/core/UnicodeText.h"

#include <QSet>

#include <algorithm>

namespace quillbox {

bool WordCompletion::isWordTerminator(char32_t character)
{
    static const QSet<char32_t> punctuation = [] {
        QSet<char32_t> set;
        for (const char32_t character : U".,!?;:…\"')]}»、，。！？")
            set.insert(character);
        set.remove(U'\0');
        return set;
    }();
    return punctuation.contains(character) || isWhiteSpaceOrLineBreak(character);
}

int WordCompletion::completedWordCount(QStringView text)
{
    // Each terminator that follows a non-terminator closes a word.
    int count = 0;
    bool previousInWord = false;
    for (const char32_t character : text.toUcs4()) {
        const bool terminator = isWordTerminator(character);
        if (terminator && previousInWord)
            ++count;
        previousInWord = !terminator;
    }
    return count;
}

bool WordCompletion::closesAWord(const QString &before, const QString &after)
{
    // A word is closed by a pair of characters; the pairs inside the common start and the common
    // end are the same in both texts, so only the pairs around the change are counted, with one
    // character of the common parts on each side.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = std::mismatch(before.begin(), before.begin() + shorter, after.begin()).first - before.begin();
    if (prefix > 0 && before.at(prefix - 1).isHighSurrogate())
        --prefix;
    qsizetype suffix
        = std::mismatch(before.rbegin(), before.rbegin() + (shorter - prefix), after.rbegin()).first - before.rbegin();
    if (suffix > 0 && before.at(before.size() - suffix).isLowSurrogate())
        --suffix;
    const auto changed = [&](const QString &text) {
        qsizetype start = prefix;
        if (start > 0)
            start -= start > 1 && text.at(start - 1).isLowSurrogate() && text.at(start - 2).isHighSurrogate() ? 2 : 1;
        qsizetype end = text.size() - suffix;
        if (end < text.size())
            end += end + 1 < text.size() && text.at(end).isHighSurrogate() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
        return QStringView(text).mid(start, end - start);
    };
    return completedWordCount(changed(before)) < completedWordCount(changed(after));
}

} // namespace quillbox
