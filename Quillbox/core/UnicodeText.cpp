/*
 * Sorts characters into white space and line breaks, and provides trimming, canonical comparison
 * and grapheme counting. Both trims run one template and differ only in the predicate they pass.
 */
#include "Quillbox/core/UnicodeText.h"

#include <QTextBoundaryFinder>

namespace quillbox {

namespace {

template<typename Predicate>
QString trimmed(const QString &text, Predicate belongs)
{
    // Every character of both classes is in the BMP, so code units suffice.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && belongs(text.at(begin).unicode()))
        ++begin;
    // Stopping at begin matters for a text of nothing but matching characters: both ends meet and
    // the result is empty.
    while (end > begin && belongs(text.at(end - 1).unicode()))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

} // namespace

bool isWhiteSpace(char32_t character)
{
    // The tab needs its own test because Unicode classes it as a control character, not as a space
    // separator.
    return character == U'\t' || QChar::category(character) == QChar::Separator_Space;
}

bool isLineBreak(char32_t character)
{
    switch (character) {
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U'\u0085':
    case U'\u2028':
    case U'\u2029':
        return true;
    default:
        return false;
    }
}

bool isWhiteSpaceOrLineBreak(char32_t character)
{
    return isWhiteSpace(character) || isLineBreak(character);
}

QString trimmedWhiteSpace(const QString &text)
{
    return trimmed(text, isWhiteSpace);
}

QString trimmedWhiteSpaceAndLineBreaks(const QString &text)
{
    return trimmed(text, isWhiteSpaceOrLineBreak);
}

QString canonicalForm(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QString &left, const QString &right)
{
    // Plain equality comes first to spare the normalising. A precomposed "é" and an "e" with a
    // combining accent differ there but match once composed.
    return left == right || canonicalForm(left) == canonicalForm(right);
}

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leadingGraphemes(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // For "abc" and a count of 2 the boundaries 1 and 2 are taken, which leaves "ab". A count of
    // zero or less skips the loop and gives an empty text.
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace quillbox
