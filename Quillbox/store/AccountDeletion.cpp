/*
 * Empties a user's cloud area and then removes the account, in one coroutine that stops at the
 * first failure. It works from the inside out: the documents of the listed collections, the user
 * document, then the account, whose deletion ends the session. Database and authentication errors
 * are caught at each step and rethrown as a Failure with a translated sentence.
 */
#include "Quillbox/store/AccountDeletion.h"

#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/cloud/CloudDocuments.h"
#include "Quillbox/store/CloudUserArea.h"

#include <QCoreApplication>

namespace quillbox {

AccountDeletion::Failure::Failure(QString description)
    : m_description(std::move(description))
{
}

const QString &AccountDeletion::Failure::description() const
{
    return m_description;
}

const QStringList &AccountDeletion::userCollections()
{
    // Only collections named here are emptied, so a new one under the user document has to be
    // added to this list.
    static const QStringList names{
        QStringLiteral("library"),
        QStringLiteral("words"),
        QStringLiteral("history"),
        QStringLiteral("recentWords"),
        QStringLiteral("translationActivity"),
        QStringLiteral("checkerSettings"),
        QStringLiteral("checkerCustomRules"),
        QStringLiteral("checkerIgnoreWords"),
    };
    return names;
}

QCoro::Task<> AccountDeletion::deleteSignedInUser(CloudAuth &auth, CloudDocuments &documents)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("AccountDeletion", text); };
    const std::optional<CloudUser> user = auth.currentUser();
    if (!user)
        throw Failure(tr("Nobody is signed in."));
    // Kept for the whole run, because the session can change during the awaits below and is
    // compared with this uid before the account goes.
    const QString uid = user->uid();

    for (const QString &name : userCollections()) {
        try {
            // The documents are listed afresh on each run, so a repeated deletion meets only what
            // the earlier one left; an empty collection passes straight through.
            const CloudQuerySnapshot snapshot = co_await documents.getDocuments(CloudUserArea::collection(uid, name));
            for (const CloudDocumentSnapshot &document : snapshot.documents)
                co_await documents.deleteDocument(document.reference());
        } catch (const CloudDocumentsError &error) {
            throw Failure(tr("Your data (%1) could not be deleted: %2").arg(name, error.description()));
        }
    }
    try {
        co_await documents.deleteDocument(CloudUserArea::userDocument(uid));
    } catch (const CloudDocumentsError &error) {
        throw Failure(tr("Your data could not be deleted: %1").arg(error.description()));
    }
    // deleteCurrentUser() takes no uid and acts on the user signed in at that moment. Without this
    // check, a switch of user during the awaits would delete the wrong account.
    if (const std::optional<CloudUser> current = auth.currentUser(); !current || current->uid() != uid)
        throw Failure(tr("You were signed out before your account could be deleted."));
    try {
        co_await auth.deleteCurrentUser();
    } catch (const CloudAuthError &error) {
        throw Failure(tr("Your data is deleted, but the account could not be: %1").arg(error.description()));
    }
}

} // namespace quillbox
