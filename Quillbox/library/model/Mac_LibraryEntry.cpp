/*
 * Builds list entries from the stored recent and saved words. A shared helper rejects incomplete
 * records and copies the common fields, then each factory adds the key, the object ids, the
 * details if asked for, and the tags. Details sit behind a shared pointer to constant data, so
 * copying an entry is cheap and changing them means replacing the whole object. The facets are
 * computed from the finished entry's language codes and tags.
 */
#include "Quillbox/library/model/Mac_LibraryEntry.h"

#include "Quillbox/core/Language.h"
#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/library/model/LibraryTags.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/network/JsonDecoder.h"

namespace quillbox {

namespace {

// The entry's common part from a record that has all four texts and its id; none otherwise.
template<typename StoredRecord>
std::optional<Mac_LibraryEntry> entryOf(const StoredRecord &record, LibraryEntryId::Kind kind)
{
    // The factories rely on this check: once it has passed, the texts can be dereferenced without
    // another test.
    if (!record.sourceWord || !record.targetWord || !record.sourceCode || !record.targetCode || !record.id)
        return std::nullopt;
    Mac_LibraryEntry entry;
    entry.id = LibraryEntryId(kind, *record.id);
    entry.sourceWord = *record.sourceWord;
    entry.targetWord = *record.targetWord;
    entry.sourceCode = *record.sourceCode;
    entry.targetCode = *record.targetCode;
    // An undated record gets a new time at each build, so its createdAt is not stable between
    // rebuilds.
    entry.createdAt = record.createdAt.value_or(Scheduler::shared().now());
    return entry;
}

} // namespace

QString Mac_LibraryEntry::lookupKey(const RecentWord &recentWord)
{
    return TranslatedText::translationKey(recentWord.sourceCode, recentWord.sourceWord.value_or(QString()),
                                          recentWord.targetCode, recentWord.targetWord.value_or(QString()));
}

QString Mac_LibraryEntry::savedWordKey(const Word &word)
{
    // The result is composed even when pkey is stored, whereas makeFromSaved copies a stored pkey
    // unchanged. Compose an entry's pkey before comparing it with this key.
    return canonicalForm(word.pkey.value_or(TranslatedText::translationKey(
        word.sourceCode, word.sourceWord.value_or(QString()), word.targetCode, word.targetWord.value_or(QString()))));
}

QString Mac_LibraryEntry::languageName(const QString &code)
{
    return Language(code).localizedName().value_or(code.toUpper());
}

std::optional<Mac_LibraryEntry> Mac_LibraryEntry::makeFromRecent(const RecentWord &recentWord,
                                                                 const std::optional<Word> &savedWord, Details details)
{
    std::optional<Mac_LibraryEntry> made = entryOf(recentWord, LibraryEntryId::Kind::recent);
    if (!made)
        return std::nullopt;
    Mac_LibraryEntry &entry = *made;
    entry.pkey = lookupKey(recentWord);
    entry.recentWordId = recentWord.objectId;
    // The caller pairs the two records; their keys are not compared here, so a wrong pairing would
    // mix two translations in one entry.
    if (savedWord)
        entry.savedWordId = savedWord->objectId;
    if (details == Details::decoded)
        entry.decodeDetailsOf(savedWord);
    // The recent word's spelling wins: recent "Verb" with saved "verb" and "B1" gives "Verb",
    // "B1". An unreadable tag text on either side adds nothing and does not stop the entry.
    entry.userTags
        = LibraryTags::mergeTags(LibraryTags::decodeTagsJSON(recentWord.userTagsJSON),
                                 LibraryTags::decodeTagsJSON(savedWord ? savedWord->userTagsJSON : std::nullopt));
    return made;
}

std::optional<Mac_LibraryEntry> Mac_LibraryEntry::makeFromSaved(const Word &word, Details details)
{
    std::optional<Mac_LibraryEntry> made = entryOf(word, LibraryEntryId::Kind::saved);
    if (!made)
        return std::nullopt;
    Mac_LibraryEntry &entry = *made;
    entry.pkey = word.pkey
        ? *word.pkey
        : TranslatedText::translationKey(word.sourceCode, *word.sourceWord, word.targetCode, *word.targetWord);
    entry.savedWordId = word.objectId;
    if (details == Details::decoded)
        entry.decodeDetailsOf(word);
    // A single list is taken as stored, without mergeTags, so spellings that differ only in case
    // all stay.
    entry.userTags = LibraryTags::decodeTagsJSON(word.userTagsJSON);
    return made;
}

const std::optional<WordAnalysis> &Mac_LibraryEntry::wordAnalysis() const
{
    // The method returns a reference, so the empty value must outlive the call; a local one would
    // dangle.
    static const std::optional<WordAnalysis> none;
    return decodedDetails ? decodedDetails->wordAnalysis : none;
}

const QList<MsftAlternative> &Mac_LibraryEntry::alternatives() const
{
    static const QList<MsftAlternative> none;
    return decodedDetails ? decodedDetails->alternatives : none;
}

void Mac_LibraryEntry::setDetails(std::optional<WordAnalysis> wordAnalysis, QList<MsftAlternative> alternatives)
{
    // A null pointer is the one form of "nothing to show". With no analysis but two alternatives
    // the object is still made, and its analysis stays empty.
    if (!wordAnalysis && alternatives.isEmpty())
        decodedDetails.reset();
    else
        decodedDetails
            = std::make_shared<const DecodedDetails>(DecodedDetails{std::move(wordAnalysis), std::move(alternatives)});
}

void Mac_LibraryEntry::decodeDetailsOf(const std::optional<Word> &word)
{
    // Without a word both decoders return empty values, so this also clears details the entry held
    // before.
    setDetails(decodeWordAnalysisJSON(word), decodeAlternativesJSON(word));
}

std::optional<WordAnalysis> Mac_LibraryEntry::decodeWordAnalysisJSON(const std::optional<Word> &word)
{
    return word ? WordAnalysis::fromStoredText(word->wordAnalysisJSON) : std::nullopt;
}

QList<MsftAlternative> Mac_LibraryEntry::decodeAlternativesJSON(const std::optional<Word> &word)
{
    if (!word || !word->alternativesJSON)
        return {};
    // A decoding error costs the whole list but not the entry, which is still built without
    // alternatives.
    try {
        return JsonDecoder::decode<QList<MsftAlternative>>(word->alternativesJSON->toUtf8());
    } catch (const JsonDecodingError &) {
        return {};
    }
}

QSet<QString> Mac_LibraryEntry::facets() const
{
    return facets([](const QString &code) { return canonicalForm(languageName(code)); });
}

QSet<QString> Mac_LibraryEntry::facets(const std::function<QString(const QString &code)> &languageFacet) const
{
    // A set folds repeats together: languages named German and English with the tags "Verb" and
    // "German" give three facets, not four.
    QSet<QString> facets{languageFacet(sourceCode), languageFacet(targetCode)};
    for (const QString &tag : userTags)
        facets.insert(canonicalForm(tag));
    return facets;
}

} // namespace quillbox
