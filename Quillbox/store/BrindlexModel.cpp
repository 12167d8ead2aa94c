#include "Quillbox/store/BrindlexModel.h"

#include "Quillbox/platform/persistence/EntityTable.h"
#include "Quillbox/store/RecentLanguage.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/TranslationActivity.h"
#include "Quillbox/store/Word.h"
#include "Quillbox/store/WordImage.h"

namespace quillbox {

QList<const EntityDescription *> BrindlexModel::entities()
{
    return {&Word::table().description(), &RecentWord::table().description(),
            &TranslationActivity::table().description(), &WordImage::table().description(),
            &RecentLanguage::table().description()};
}

QList<PersistentStore::Migration> BrindlexModel::migrations()
{
    return {
        {1,
         {
             QStringLiteral("CREATE TABLE \"Word\" (pk INTEGER PRIMARY KEY, \"checkedTimes\" INTEGER, "
                            "\"createdAt\" INTEGER, \"id\" TEXT, \"lastCheckedAt\" INTEGER, \"alternativesJSON\" TEXT, "
                            "\"pkey\" TEXT, \"sourceCode\" TEXT, \"sourceWord\" TEXT, \"targetCode\" TEXT, "
                            "\"targetWord\" TEXT, \"updatedAt\" INTEGER, \"userTagsJSON\" TEXT, "
                            "\"wordAnalysisJSON\" TEXT, \"image\" INTEGER)"),
             QStringLiteral("CREATE TABLE \"RecentWord\" (pk INTEGER PRIMARY KEY, \"createdAt\" INTEGER, \"id\" TEXT, "
                            "\"sourceCode\" TEXT, \"sourceWord\" TEXT, \"targetCode\" TEXT, \"targetWord\" TEXT, "
                            "\"userTagsJSON\" TEXT)"),
             QStringLiteral("CREATE TABLE \"TranslationActivity\" (pk INTEGER PRIMARY KEY, "
                            "\"count\" INTEGER NOT NULL DEFAULT 0, \"createdAt\" INTEGER, \"dayKey\" TEXT, "
                            "\"hour\" INTEGER NOT NULL DEFAULT 0, \"id\" TEXT, \"updatedAt\" INTEGER)"),
             QStringLiteral("CREATE TABLE \"WordImage\" (pk INTEGER PRIMARY KEY, \"authorName\" TEXT, "
                            "\"authorUrl\" TEXT, \"createdAt\" INTEGER, \"id\" TEXT, \"source\" TEXT, "
                            "\"thumbUrl\" TEXT)"),
             QStringLiteral("CREATE TABLE \"RecentLanguage\" (pk INTEGER PRIMARY KEY, \"code\" TEXT, "
                            "\"createdAt\" INTEGER, \"id\" TEXT, \"name\" TEXT, \"updatedAt\" INTEGER, "
                            "\"weight\" INTEGER NOT NULL DEFAULT 0)"),
         }},
        // The lookups of the controllers: by key, by id, the newest history, one counter per hour.
        {2,
         {
             QStringLiteral("CREATE INDEX \"Word_pkey\" ON \"Word\" (\"pkey\")"),
             QStringLiteral("CREATE INDEX \"RecentWord_id\" ON \"RecentWord\" (\"id\")"),
             QStringLiteral("CREATE INDEX \"RecentWord_createdAt\" ON \"RecentWord\" (\"createdAt\")"),
             QStringLiteral("CREATE INDEX \"TranslationActivity_dayKey_hour\" ON \"TranslationActivity\" "
                            "(\"dayKey\", \"hour\")"),
         }},
        // A saved word by its id, as every save that goes to the cloud reads it back.
        {3, {QStringLiteral("CREATE INDEX \"Word_id\" ON \"Word\" (\"id\")")}},
        // The newest saved words, as the library window opens on them; descending, so that words of
        // one date keep the order in which they were stored, as a sort of the whole table kept them.
        {4, {QStringLiteral("CREATE INDEX \"Word_createdAt\" ON \"Word\" (\"createdAt\" DESC)")}},
    };
}

} // namespace quillbox
