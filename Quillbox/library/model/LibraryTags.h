#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

// The user's tags of a saved or recent word and the three ways the library compares them: the
// merge folds diacritics and lower-cases, adding and removing ignore case and diacritics, and
// searching within tags is a case-insensitive containment under the user's locale.
namespace LibraryTags {

// A record's tags to show: an absent or unreadable text is no tags.
QList<QString> decodeTagsJSON(const std::optional<QString> &userTagsJSON);
// A record's tags to change: none when a stored text does not read as a list of tags, so that a
// write never replaces data it cannot read. An absent or empty text is an empty list.
std::optional<QList<QString>> decodeForWriting(const std::optional<QString> &userTagsJSON);
// The stored text of a list; none for an empty list, which clears the attribute.
std::optional<QString> encodeTagsJSON(const QList<QString> &tags);

// The merge key: the composed text with its diacritics removed, then lower-cased.
QString foldingKey(const QString &tag);
// The first spelling of every tag in the order of first appearance, the first list first.
QList<QString> mergeTags(const QList<QString> &first, const QList<QString> &second);

// Equal ignoring letter case (full case folding) and diacritics, independent of any locale.
bool equalIgnoringCaseAndDiacritics(const QString &left, const QString &right);
// Whether the tag contains the query ignoring letter case under the user's current locale.
bool localizedCaseInsensitiveContains(const QString &tag, const QString &query);

} // namespace LibraryTags

} // namespace quillbox
