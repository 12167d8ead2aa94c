/*
 * Combines two stores so that a value the service refuses is still kept. Reads ask the file first
 * and go on to the service unless the file has the item; writes try the service first and turn to
 * the file when it refuses. A successful service write also deletes the file's copy, which would
 * otherwise win the next read.
 */
#include "Quillbox/platform/keychain/FallbackKeychain.h"

#include "Quillbox/platform/keychain/FileKeychain.h"
#include "Quillbox/platform/keychain/SecretServiceKeychain.h"

#include <QLoggingCategory>

#include <utility>

namespace quillbox {

namespace {
Q_LOGGING_CATEGORY(lcKeychain, "platform.keychain")
} // namespace

FallbackKeychain::FallbackKeychain(std::unique_ptr<SecretServiceKeychain> service, std::unique_ptr<FileKeychain> file)
    : m_service(std::move(service))
    , m_file(std::move(file))
{
}

FallbackKeychain::~FallbackKeychain() = default;

Keychain::ReadResult FallbackKeychain::read(const ItemKey &key)
{
    const ReadResult inFile = m_file->read(key);
    if (inFile.status == Status::Found)
        return inFile;
    const ReadResult inService = m_service->read(key);
    // A file that cannot be read cannot vouch for a miss.
    if (inService.status == Status::NotFound && inFile.status == Status::Unusable)
        return inFile;
    return inService;
}

bool FallbackKeychain::write(const ItemKey &key, const QByteArray &value)
{
    if (m_service->write(key, value)) {
        if (!m_file->remove(key))
            qCWarning(lcKeychain) << "An older copy of a secret stays in" << m_file->path();
        return true;
    }
    if (!std::exchange(m_refusalLogged, true))
        qCWarning(lcKeychain).noquote() << "The Secret Service would not store a secret:" << m_service->refusal()
                                        << "- what it refuses is kept in" << m_file->path();
    return m_file->write(key, value);
}

bool FallbackKeychain::remove(const ItemKey &key)
{
    // Both removals run before their results are combined; a short-circuiting && on the calls
    // would skip the service after a file failure.
    const bool fromFile = m_file->remove(key);
    const bool fromService = m_service->remove(key);
    return fromFile && fromService;
}

} // namespace quillbox
