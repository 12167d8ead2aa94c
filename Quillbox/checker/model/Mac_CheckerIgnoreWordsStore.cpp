/*
 * Keeps the signed-in user's ignored words in step with a cloud collection. Changes run in one
 * direction: adding or removing only writes to the cloud, and the list held here changes when the
 * listener's next answer is parsed, sorted and put in place. The word list and the map from word
 * to document id are rebuilt together from each answer; additions use them to refuse duplicates,
 * removals to find the document. When the account goes, both are emptied.
 */
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"

#include "Quillbox/checker/model/CheckerTextFolding.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/persistence/Record.h"
#include "Quillbox/store/CloudUserArea.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace quillbox {

Mac_CheckerIgnoreWordsStore::Mac_CheckerIgnoreWordsStore(CloudAuth &auth, CloudDocuments &documents, QObject *parent)
    : CheckerCloudStore(auth, documents, parent)
{
    // Called from this constructor's body because a virtual call made while the base class is
    // still being constructed would not reach the overrides here.
    start();
}

Mac_CheckerIgnoreWordsStore::~Mac_CheckerIgnoreWordsStore() = default;

Mac_CheckerIgnoreWordsStore &Mac_CheckerIgnoreWordsStore::shared()
{
    // The application object owns the store, and the QPointer turns null once it is deleted, so no
    // dangling pointer is ever returned.
    static QPointer<Mac_CheckerIgnoreWordsStore> instance;
    if (!instance)
        instance = new Mac_CheckerIgnoreWordsStore(CloudAuth::shared(), CloudDocuments::shared(),
                                                   QCoreApplication::instance());
    return *instance;
}

CloudCollectionReference Mac_CheckerIgnoreWordsStore::wordsCollection(const QString &uid)
{
    return CloudUserArea::collection(uid, QStringLiteral("checkerIgnoreWords"));
}

QStringList Mac_CheckerIgnoreWordsStore::words() const
{
    return m_words;
}

bool Mac_CheckerIgnoreWordsStore::canAdd() const
{
    return isSignedIn() && m_words.size() < maximumWords;
}

void Mac_CheckerIgnoreWordsStore::add(const QString &text)
{
    const std::optional<QString> &uid = followedUid();
    if (!uid)
        return;
    // Every test below runs on the folded form, the same form the map is keyed by. A word of 64
    // characters is still accepted and one of 65 is not; with 500 entries listed, duplicates
    // counted, nothing more is added.
    const QString word = checkerFoldedText(text);
    if (word.isEmpty() || graphemeCount(word) > maximumWordLength || m_words.size() >= maximumWords
        || m_docIDByWord.contains(word))
        return;
    // The document gets a random id, so the word itself is found only in its field. The server
    // supplies the creation time, which keeps the order independent of this machine's clock.
    documents().setMergeWithoutWaiting(wordsCollection(*uid).document(Record::uuidText(QUuid::createUuid())),
                                       CloudFields{
                                           {QStringLiteral("word"), word},
                                           {QStringLiteral("createdAt"), CloudValue::serverTimestamp()},
                                       });
}

void Mac_CheckerIgnoreWordsStore::remove(const QString &word)
{
    const std::optional<QString> &uid = followedUid();
    if (!uid)
        return;
    const auto found = m_docIDByWord.constFind(checkerFoldedText(word));
    if (found == m_docIDByWord.constEnd())
        return;
    documents().deleteDocumentWithoutWaiting(wordsCollection(*uid).document(found.value()));
}

// Gives nothing for a document whose word is missing, is not a string or folds to empty, so one
// malformed document drops out without affecting the others. A creation time of another type only
// leaves the date invalid.
std::optional<Mac_CheckerIgnoreWordsStore::ParsedWord>
Mac_CheckerIgnoreWordsStore::parseDocument(const CloudDocumentSnapshot &document)
{
    const CloudFields fields = document.fields();
    const CloudValue word = fields.value(QStringLiteral("word"));
    if (word.type() != CloudValue::Type::String)
        return std::nullopt;
    // Compared as additions and lookups fold them, so a word written elsewhere in capitals matches.
    const QString folded = checkerFoldedText(word.toString());
    if (folded.isEmpty())
        return std::nullopt;
    const CloudValue createdAt = fields.value(QStringLiteral("createdAt"));
    return ParsedWord{folded, document.documentId(),
                      createdAt.type() == CloudValue::Type::Timestamp ? createdAt.toTimestamp().toDate() : QDateTime()};
}

CloudListenerRegistration Mac_CheckerIgnoreWordsStore::listen(const QString &uid)
{
    return documents().addQueryListener(
        wordsCollection(uid),
        [self = QPointer<Mac_CheckerIgnoreWordsStore>(this), uid](const std::optional<CloudQuerySnapshot> &snapshot,
                                                                  const std::optional<CloudDocumentsError> &) {
            // An answer for an account the store no longer follows changes nothing.
            if (!self || !self->isFollowing(uid))
                return;
            // A listener error leaves the list empty until the next answer.
            self->applySnapshot(snapshot ? snapshot->documents : QList<CloudDocumentSnapshot>());
        });
}

void Mac_CheckerIgnoreWordsStore::applySnapshot(const QList<CloudDocumentSnapshot> &documents)
{
    QList<ParsedWord> parsed;
    for (const CloudDocumentSnapshot &document : documents) {
        if (std::optional<ParsedWord> word = parseDocument(document))
            parsed.append(std::move(*word));
    }
    // Two undated words compare as equal, and the stable sort then keeps them in the order they
    // arrived. Words dated 3 March, undated and 1 March come out as undated, 1 March, 3 March.
    std::stable_sort(parsed.begin(), parsed.end(), [](const ParsedWord &a, const ParsedWord &b) {
        // An unreadable date, as while the server's time of a fresh write is pending, comes first.
        if (a.createdAt.isValid() != b.createdAt.isValid())
            return !a.createdAt.isValid();
        return a.createdAt.isValid() && a.createdAt < b.createdAt;
    });
    setWords(parsed);
    notifyChange();
}

void Mac_CheckerIgnoreWordsStore::setWords(const QList<ParsedWord> &words)
{
    QStringList list;
    QHash<QString, QString> docIDByWord;
    for (const ParsedWord &word : words) {
        list.append(word.word);
        // The earliest document in the sorted order wins. If documents A and B both carry a word,
        // the map points to A; once A is deleted, the next answer maps the word to B.
        if (!docIDByWord.contains(word.word))
            docIDByWord.insert(word.word, word.documentId);
    }
    // Replaced before the comparison below, since the document ids can change while the words stay
    // the same.
    m_docIDByWord = std::move(docIDByWord);
    if (m_words == list)
        return;
    // Both members are up to date before the signal goes out, so a slot that reads the list or
    // calls back into the store sees the new state.
    m_words = std::move(list);
    Q_EMIT wordsChanged();
}

void Mac_CheckerIgnoreWordsStore::clearAccountState()
{
    // Nothing of the account that went stays listed, matched or used to refuse an addition.
    setWords({});
}

} // namespace quillbox
