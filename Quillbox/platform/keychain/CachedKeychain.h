#pragma once

#include "Quillbox/platform/keychain/Keychain.h"

#include <QHash>

#include <memory>

namespace quillbox {

// Another keychain whose answers are kept in memory for the rest of the process once read, so a
// secret the program reads on every gateway call costs one keychain exchange a session. What it
// writes or removes goes to the keychain first and is remembered only when that succeeded; an
// unusable answer is not remembered, so the next read asks again.
class CachedKeychain final : public Keychain
{
public:
    explicit CachedKeychain(std::unique_ptr<Keychain> keychain);
    ~CachedKeychain() override;
    Q_DISABLE_COPY(CachedKeychain)

    ReadResult read(const ItemKey &key) override;
    bool write(const ItemKey &key, const QByteArray &value) override;
    bool remove(const ItemKey &key) override;

    // The keychain it answers for.
    Keychain &keychain() const { return *m_keychain; }

private:
    std::unique_ptr<Keychain> m_keychain;
    QHash<QString, ReadResult> m_known;
};

} // namespace quillbox
