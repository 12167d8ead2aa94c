/*
 * Builds the references to one user's part of the cloud database from a uid. Collections are
 * reached through the user's document, so the users/{uid} prefix is put together in one place.
 */
#include "Quillbox/store/CloudUserArea.h"

#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/cloud/CloudDocuments.h"

namespace quillbox {

std::optional<QString> CloudUserArea::signedInUid()
{
    if (const std::optional<CloudUser> user = CloudAuth::shared().currentUser())
        return user->uid();
    return std::nullopt;
}

CloudDocumentReference CloudUserArea::userDocument(const QString &uid)
{
    return CloudDocuments::collection(QStringLiteral("users")).document(uid);
}

CloudCollectionReference CloudUserArea::collection(const QString &uid, const QString &name)
{
    return userDocument(uid).collection(name);
}

} // namespace quillbox
