#pragma once

#include "Quillbox/platform/cloud/CloudDocumentReference.h"
#include "Quillbox/platform/cloud/CloudDocumentSnapshot.h"

#include <QCoroTask>

namespace quillbox {

// The schema-version fields of a user document users/{uid}: how far the user's cloud data has
// moved from the legacy collections to library and history. Failures are the database's
// errors (CloudDocumentsError), passed on unchanged.
class CloudSchemaVersions
{
public:
    static constexpr auto dataField = "dataSchemaVersion";
    static constexpr auto libraryField = "librarySchemaVersion";
    static constexpr auto historyField = "historySchemaVersion";
    static constexpr auto updatedAtField = "updatedAt";
    static constexpr qint64 currentVersion = 2;

    // The document exists and the field holds a number whose whole value is greater than 1.
    static bool isSchemaVersionMigrated(const CloudDocumentSnapshot &userDocument, const QString &field);

    static QCoro::Task<bool> libraryNeedsMigration(CloudDocumentReference userDocument);
    static QCoro::Task<bool> historyNeedsMigration(CloudDocumentReference userDocument);
    // Merges the area field (libraryField or historyField) with 2 and updatedAt with the server
    // time, then marks the whole data migrated when both areas are.
    static QCoro::Task<> setAreaSchemaVersion(CloudDocumentReference userDocument, QString areaField);
    static QCoro::Task<> markDataSchemaMigratedIfComplete(CloudDocumentReference userDocument);

private:
    static QCoro::Task<bool> needsMigration(CloudDocumentReference userDocument, QString areaField);
};

} // namespace quillbox
