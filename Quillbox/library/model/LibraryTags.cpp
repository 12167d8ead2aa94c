/*
 * Reads and writes the stored form of a word's tags and compares tags in three ways that differ in
 * strictness. Merging goes through foldingKey, equality adds full case folding, and searching only
 * lower-cases, so diacritics still count there. Nothing here keeps state between calls.
 */
#include "Quillbox/library/model/LibraryTags.h"

#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/store/UserTagsJSON.h"

#include <QLocale>
#include <QSet>

#include <unicode/stringoptions.h>
#include <unicode/ustring.h>

namespace quillbox::LibraryTags {

namespace {

// Diacritics are the combining marks of the decomposed text; the rest is composed again.
QString withoutDiacritics(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar character = decomposed.at(i);
        char32_t codePoint = character.unicode();
        qsizetype length = 1;
        // A category belongs to a whole code point, so a surrogate pair is joined first. An
        // unpaired surrogate passes through as one unit.
        if (character.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(character, decomposed.at(i + 1));
            length = 2;
        }
        if (QChar::category(codePoint) != QChar::Mark_NonSpacing)
            kept.append(decomposed.mid(i, length));
        i += length - 1;
    }
    return canonicalForm(kept);
}

// Full Unicode case folding ("ß" folds to "ss"), which Qt's simple folding does not do.
QString caseFolded(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    // The first call has no buffer and only measures: the overflow error is the expected answer,
    // and "ß" reports a length of 2.
    const int32_t length = u_strFoldCase(nullptr, 0, source, int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return text.toCaseFolded();
    QString folded(length, Qt::Uninitialized);
    // ICU does nothing when handed a failed status, so the overflow must be cleared before the
    // second call.
    status = U_ZERO_ERROR;
    u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), length, source, int32_t(text.size()), U_FOLD_CASE_DEFAULT,
                  &status);
    return U_FAILURE(status) ? text.toCaseFolded() : folded;
}

} // namespace

QList<QString> decodeTagsJSON(const std::optional<QString> &userTagsJSON)
{
    return UserTagsJSON::decode(userTagsJSON).value_or(QList<QString>());
}

std::optional<QList<QString>> decodeForWriting(const std::optional<QString> &userTagsJSON)
{
    if (!userTagsJSON || userTagsJSON->isEmpty())
        return QList<QString>();
    return UserTagsJSON::decode(userTagsJSON);
}

std::optional<QString> encodeTagsJSON(const QList<QString> &tags)
{
    return UserTagsJSON::encode(tags);
}

QString foldingKey(const QString &tag)
{
    return withoutDiacritics(tag).toLower();
}

QList<QString> mergeTags(const QList<QString> &first, const QList<QString> &second)
{
    QList<QString> merged;
    QSet<QString> seen;
    for (const QList<QString> *list : {&first, &second}) {
        for (const QString &tag : *list) {
            const QString key = foldingKey(tag);
            // One set serves both lists, so repeats within a list go too: {"Café"} and {"cafe",
            // "Work"} give "Café", "Work".
            if (seen.contains(key))
                continue;
            seen.insert(key);
            merged.append(tag);
        }
    }
    return merged;
}

bool equalIgnoringCaseAndDiacritics(const QString &left, const QString &right)
{
    // Stricter keys would part what this joins: "Straße" equals "STRASSE" here, while foldingKey
    // keeps "ß" and leaves them distinct.
    return canonicalForm(caseFolded(withoutDiacritics(left))) == canonicalForm(caseFolded(withoutDiacritics(right)));
}

bool localizedCaseInsensitiveContains(const QString &tag, const QString &query)
{
    const QLocale locale;
    // An empty query is contained in every tag.
    return locale.toLower(canonicalForm(tag)).contains(locale.toLower(canonicalForm(query)));
}

} // namespace quillbox::LibraryTags
