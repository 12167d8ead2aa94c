#pragma once

#include "Quillbox/platform/cloud/CloudCollectionReference.h"
#include "Quillbox/platform/cloud/CloudDocumentReference.h"

#include <QString>

#include <optional>

namespace quillbox {

// The part of the cloud database that belongs to one user: the document users/{uid} and the
// collections below it. Holds no state.
class CloudUserArea
{
public:
    // The uid of the user signed in right now; nothing when nobody is.
    static std::optional<QString> signedInUid();
    static CloudDocumentReference userDocument(const QString &uid);
    // users/{uid}/{name}
    static CloudCollectionReference collection(const QString &uid, const QString &name);
};

} // namespace quillbox
