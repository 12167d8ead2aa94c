#pragma once

#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/Mac_RecentLanguage.h"

#include <QList>
#include <QObject>

#include <optional>

namespace quillbox {

// The recently used languages, in a store file of their own that no account change, sign-out
// or wipe of user data touches. One record per language code. GUI thread only.
class RecentLanguageStore : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RecentLanguageStore)

public:
    // How many languages the dropdowns put at the top.
    static constexpr int dropdownCount = 4;

    // The file is opened when first read or written; a store that cannot be opened reads as empty
    // and keeps nothing.
    explicit RecentLanguageStore(const QString &path, QObject *parent = nullptr);
    ~RecentLanguageStore() override;

    // $XDG_DATA_HOME/quillbox/RecentLanguages.sqlite
    static RecentLanguageStore &shared();
    // For the tests' cases, each with a data home of its own: makes the shared store anew at the
    // default path of now, at the address of before, when it was made.
    static void resetForTesting();
    static QString defaultPath();

    // Every record, in no particular order; a failed read gives none.
    QList<Mac_RecentLanguage> all() const;
    // The most used first, at most `limit`; equal weights in no defined order.
    QList<Mac_RecentLanguage> mostUsed(int limit = dropdownCount) const;

    // One use as source or target of a completed translation: the record with this code gains 1
    // (never past the largest 32-bit value), or a new record with this name gets weight 1.
    void recordUse(const QString &name, const QString &code);

Q_SIGNALS:
    // After every stored change, so a shown dropdown can read mostUsed() again.
    void changed();

private:
    // Opens the file at the first call and tells whether it could be opened.
    bool isUsable() const;

    // Opened by the first read as by the first write.
    mutable PersistentStore m_store;
    StoreContext m_context;
    mutable std::optional<bool> m_usable;
};

} // namespace quillbox
