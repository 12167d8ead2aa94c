#pragma once

#include "Quillbox/core/MsftAlternative.h"
#include "Quillbox/core/WordAnalysis.h"
#include "Quillbox/library/model/LibraryEntryId.h"
#include "Quillbox/platform/persistence/Record.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/Word.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillbox {

// One listed translation, built afresh from the stored records at every rebuild. It names its
// records by their object ids, so an action always works on what the store holds then.
struct Mac_LibraryEntry {
    // "recent-" or "saved-" followed by the record's upper-case UUID text.
    LibraryEntryId id;
    QString sourceWord;
    QString targetWord;
    QString sourceCode;
    QString targetCode;
    // The record's creation date, or the moment of building when it has none.
    QDateTime createdAt;
    // The translation key, the same text as a TranslatedText's key and a Word's pkey.
    QString pkey;
    // The history record behind the entry; none for an entry of a saved word alone.
    std::optional<ObjectId> recentWordId;
    // The saved word of the translation, when the library holds one.
    std::optional<ObjectId> savedWordId;
    // What the saved word's analysis and alternatives decode to. Held by the entries that show
    // them, once for every copy of the entry: a listed entry leaves them stored and holds none.
    struct DecodedDetails {
        std::optional<WordAnalysis> wordAnalysis;
        QList<MsftAlternative> alternatives;
    };
    // Decoded from the saved word only: a recent word carries neither. None when neither is stored.
    std::shared_ptr<const DecodedDetails> decodedDetails;
    // For a recent word the merge of both records' tags, recent first; else the word's own list.
    QList<QString> userTags;

    // Whether an entry is made with the saved word's analysis and alternatives decoded, or without
    // them, leaving them stored for the entry that shows them.
    enum class Details { decoded, leftStored };

    // The recent word's key, a missing text or code counting as empty.
    static QString lookupKey(const RecentWord &recentWord);
    // The composed key a saved word is listed under: its pkey, or the key of its texts when it has none.
    static QString savedWordKey(const Word &word);
    // None when the recent word lacks a text, a code or its id.
    static std::optional<Mac_LibraryEntry> makeFromRecent(const RecentWord &recentWord,
                                                          const std::optional<Word> &savedWord,
                                                          Details details = Details::decoded);
    // None when the word lacks a text, a code or its id.
    static std::optional<Mac_LibraryEntry> makeFromSaved(const Word &word, Details details = Details::decoded);

    const std::optional<WordAnalysis> &wordAnalysis() const;
    const QList<MsftAlternative> &alternatives() const;
    // Holds the details, or none when both are empty.
    void setDetails(std::optional<WordAnalysis> wordAnalysis, QList<MsftAlternative> alternatives);
    // Decodes the saved word's stored analysis and alternatives, when there is a saved word.
    void decodeDetailsOf(const std::optional<Word> &word);

    static std::optional<WordAnalysis> decodeWordAnalysisJSON(const std::optional<Word> &word);
    static QList<MsftAlternative> decodeAlternativesJSON(const std::optional<Word> &word);

    // The display name of a language code, or the code upper-cased when the table lacks it.
    static QString languageName(const QString &code);

    // The display names of both languages (the code upper-cased when the table lacks it) and
    // every user tag, composed; language names and tags share one namespace.
    QSet<QString> facets() const;
    // The same, with the composed facet of each language code given by the lookup.
    QSet<QString> facets(const std::function<QString(const QString &code)> &languageFacet) const;
};

} // namespace quillbox
