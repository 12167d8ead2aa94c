/*
 * Collects the keys of dismissed findings in memory and signals after each insertion.
 */
#include "Quillbox/checker/model/Mac_CheckerSessionDismissStore.h"

#include "Quillbox/checker/model/CheckerTextFolding.h"

namespace quillbox {

Mac_CheckerSessionDismissStore &Mac_CheckerSessionDismissStore::shared()
{
    static Mac_CheckerSessionDismissStore store;
    return store;
}

QString Mac_CheckerSessionDismissStore::key(const QString &original, const QString &suggestion)
{
    // Both halves are folded, so findings that differ only in ways the folding removes, such as
    // capitals, share one key.
    return checkerFoldedText(original) + QChar(0x2192) + checkerFoldedText(suggestion);
}

const QSet<QString> &Mac_CheckerSessionDismissStore::keys() const
{
    return m_keys;
}

void Mac_CheckerSessionDismissStore::insert(const QString &key)
{
    m_keys.insert(key);
    Q_EMIT changed();
}

} // namespace quillbox
