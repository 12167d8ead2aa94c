#pragma once

#include <QByteArray>
#include <QString>

namespace quillbox {

// The system keychain: generic-password items named by service, access group and account. Every
// call is synchronous and bounded in time; a keychain that cannot be reached reports Unusable
// instead of pretending the item is absent. GUI thread only.
class Keychain
{
public:
    struct ItemKey {
        QString service;
        QString accessGroup;
        QString account;
        bool operator==(const ItemKey &other) const = default;
    };

    enum class Status { Found, NotFound, Unusable };

    struct ReadResult {
        Status status = Status::Unusable;
        QByteArray value;
        bool operator==(const ReadResult &other) const = default;
    };

    virtual ~Keychain();

    virtual ReadResult read(const ItemKey &key) = 0;
    // Replaces the item's value; true when it was stored.
    virtual bool write(const ItemKey &key, const QByteArray &value) = 0;
    // True when no such item remains.
    virtual bool remove(const ItemKey &key) = 0;

    // The process-wide keychain: the Secret Service when one answers, with the fallback file under
    // $XDG_DATA_HOME/quillbox/ for what it refuses to store; else that file alone. Chosen on first
    // use; what it answers is kept in memory once read.
    static Keychain &shared();
    // Installs a keychain the caller keeps alive; nullptr chooses again on the next use.
    static void setShared(Keychain *keychain);
};

} // namespace quillbox
