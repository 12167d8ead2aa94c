#pragma once

#include "Quillbox/checker/model/CheckerCloudStore.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

namespace quillbox {

// The word library: the signed-in user's words the checker never flags, one document per word in
// users/{uid}/checkerIgnoreWords, followed by a listener. Words are held in the checker's folded
// form (checkerFoldedText), however a document spells them; the change callback follows every new
// list. No local copy: signed out, the list is empty. GUI thread only.
class Mac_CheckerIgnoreWordsStore : public CheckerCloudStore
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerIgnoreWordsStore)
    Q_PROPERTY(QStringList words READ words NOTIFY wordsChanged)

public:
    // An addition needs fewer words than this.
    static constexpr qsizetype maximumWords = 500;
    // In user-perceived characters, after trimming.
    static constexpr qsizetype maximumWordLength = 64;

    Mac_CheckerIgnoreWordsStore(CloudAuth &auth, CloudDocuments &documents, QObject *parent = nullptr);
    ~Mac_CheckerIgnoreWordsStore() override;

    static Mac_CheckerIgnoreWordsStore &shared();
    static CloudCollectionReference wordsCollection(const QString &uid);

    // Oldest first (undated ones ahead); a word two documents carry is listed twice.
    QStringList words() const;

    // Signed in, with fewer than maximumWords words.
    bool canAdd() const;
    // Writes the folded text as a new word; it shows up when the listener reports it. Nothing
    // without a user, for an empty or too long word, with a full library or a word already listed.
    void add(const QString &text);
    // Deletes the first document of the word in any spelling; nothing for a word not listed.
    void remove(const QString &word);

Q_SIGNALS:
    void wordsChanged();

protected:
    CloudListenerRegistration listen(const QString &uid) override;
    void clearAccountState() override;

private:
    struct ParsedWord {
        QString word;
        QString documentId;
        // Invalid for the distant past.
        QDateTime createdAt;
    };

    static std::optional<ParsedWord> parseDocument(const CloudDocumentSnapshot &document);
    void applySnapshot(const QList<CloudDocumentSnapshot> &documents);
    void setWords(const QList<ParsedWord> &words);

    QStringList m_words;
    QHash<QString, QString> m_docIDByWord;
};

} // namespace quillbox
