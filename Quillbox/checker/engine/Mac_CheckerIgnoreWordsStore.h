#pragma once

#include "Quillbox/checker/engine/CheckerAccountFollower.h"
#include "Quillbox/platform/cloud/CloudDocuments.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

namespace quillbox {

// The word library: the signed-in user's words the checker never flags, one document per word in
// users/{uid}/checkerIgnoreWords, followed by a listener. Words are held in the checker's folded
// form (checkerFoldedText), however a document spells them. No local copy: signed out, the list
// is empty. GUI thread only.
class Mac_CheckerIgnoreWordsStore : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerIgnoreWordsStore)
    Q_PROPERTY(QStringList words READ words NOTIFY wordsChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY isSignedInChanged)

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
    bool isSignedIn() const;
    // One slot: whoever sets it last owns it. Called after every new list.
    void setOnChange(std::function<void()> onChange);

    // Signed in, with fewer than maximumWords words.
    bool canAdd() const;
    // Writes the folded text as a new word; it shows up when the listener reports it. Nothing
    // without a user, for an empty or too long word, with a full library or a word already listed.
    void add(const QString &text);
    // Deletes the first document of the word in any spelling; nothing for a word not listed.
    void remove(const QString &word);

Q_SIGNALS:
    void wordsChanged();
    void isSignedInChanged();

private:
    struct ParsedWord {
        QString word;
        QString documentId;
        // Invalid for the distant past.
        QDateTime createdAt;
    };

    static std::optional<ParsedWord> parseDocument(const CloudDocumentSnapshot &document);
    void attachListener(const QString &uid);
    void authStateDidChange(const std::optional<CloudUser> &user, const std::optional<QString> &previousUid);
    void applySnapshot(const QList<CloudDocumentSnapshot> &documents);
    void setWords(const QList<ParsedWord> &words);
    void notifyChange();

    CloudDocuments &m_documents;
    QStringList m_words;
    QHash<QString, QString> m_docIDByWord;
    bool m_isSignedIn = false;
    std::function<void()> m_onChange;
    CloudListenerRegistration m_listener;
    CheckerAccountFollower m_account;
};

} // namespace quillbox
