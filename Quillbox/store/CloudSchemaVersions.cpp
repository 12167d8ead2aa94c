/*
 * Reads and writes the version fields that tell whether a user's cloud data still needs migrating.
 * The data field stands for both areas and outranks them: once it counts as migrated, neither area
 * needs migration. Recording an area is followed by a fresh read of the document, which sets the
 * data field when both areas are done.
 */
#include "Quillbox/store/CloudSchemaVersions.h"

#include "Quillbox/platform/cloud/CloudDocuments.h"

#include <cmath>

namespace quillbox {

bool CloudSchemaVersions::isSchemaVersionMigrated(const CloudDocumentSnapshot &userDocument, const QString &field)
{
    // This test has to come first, because data() is dereferenced right after it.
    if (!userDocument.exists())
        return false;
    const CloudValue value = userDocument.data()->value(field);
    switch (value.type()) {
    case CloudValue::Type::Integer:
        return value.toInteger() > 1;
    case CloudValue::Type::Double:
        // The fraction is cut off before the comparison: 2.7 becomes 2 and counts as migrated, 1.9
        // becomes 1 and does not. Infinity and NaN are ruled out first.
        return std::isfinite(value.toDouble()) && std::trunc(value.toDouble()) > 1;
    default:
        // A value of another type counts as not migrated, whatever it holds.
        return false;
    }
}

QCoro::Task<bool> CloudSchemaVersions::needsMigration(CloudDocumentReference userDocument, QString areaField)
{
    const CloudDocumentSnapshot snapshot = co_await CloudDocuments::shared().getDocument(userDocument);
    // With the data field at 2 the answer is no, even if the area field is absent; with it absent
    // and the area at 1, the answer is yes.
    if (isSchemaVersionMigrated(snapshot, QString::fromLatin1(dataField)))
        co_return false;
    co_return !isSchemaVersionMigrated(snapshot, areaField);
}

QCoro::Task<bool> CloudSchemaVersions::libraryNeedsMigration(CloudDocumentReference userDocument)
{
    // Not a coroutine itself: it returns the task of needsMigration, which takes both arguments by
    // value and so keeps them across its await.
    return needsMigration(std::move(userDocument), QString::fromLatin1(libraryField));
}

QCoro::Task<bool> CloudSchemaVersions::historyNeedsMigration(CloudDocumentReference userDocument)
{
    return needsMigration(std::move(userDocument), QString::fromLatin1(historyField));
}

QCoro::Task<> CloudSchemaVersions::setAreaSchemaVersion(CloudDocumentReference userDocument, QString areaField)
{
    CloudFields fields{{areaField, currentVersion},
                       {QString::fromLatin1(updatedAtField), CloudValue::serverTimestamp()}};
    // Awaited before the check below, which reads the document again and has to see this version.
    // The reference is not moved yet because that check still needs it.
    co_await CloudDocuments::shared().setMerge(userDocument, std::move(fields));
    co_await markDataSchemaMigratedIfComplete(std::move(userDocument));
}

QCoro::Task<> CloudSchemaVersions::markDataSchemaMigratedIfComplete(CloudDocumentReference userDocument)
{
    const CloudDocumentSnapshot snapshot = co_await CloudDocuments::shared().getDocument(userDocument);
    // Nothing is written when the mark is already there or an area lags behind. With library at 2
    // and history at 1 this returns; once history is set to 2, the call that follows completes the
    // mark.
    if (isSchemaVersionMigrated(snapshot, QString::fromLatin1(dataField))
        || !isSchemaVersionMigrated(snapshot, QString::fromLatin1(libraryField))
        || !isSchemaVersionMigrated(snapshot, QString::fromLatin1(historyField)))
        co_return;
    CloudFields fields{{QString::fromLatin1(dataField), currentVersion},
                       {QString::fromLatin1(updatedAtField), CloudValue::serverTimestamp()}};
    co_await CloudDocuments::shared().setMerge(std::move(userDocument), std::move(fields));
}

} // namespace quillbox
