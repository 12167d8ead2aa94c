#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace quillbox {

class CloudAuth;
class CloudDocuments;

// Deletes the signed-in user for good: every document under users/{uid}, the user document, then
// the authentication account, which ends the session. GUI thread only.
class AccountDeletion
{
public:
    // The collections the program keeps under users/{uid}.
    static const QStringList &userCollections();

    // Throws AccountDeletion::Failure when nobody is signed in or a step fails; the steps before it
    // stay done and the user stays signed in, so the deletion can be tried again.
    static QCoro::Task<> deleteSignedInUser(CloudAuth &auth, CloudDocuments &documents);

    class Failure
    {
    public:
        explicit Failure(QString description);
        // What failed, as one sentence for the user.
        const QString &description() const;

    private:
        QString m_description;
    };
};

} // namespace quillbox
