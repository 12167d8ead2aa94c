#pragma once

#include "Quillbox/platform/concurrency/CancellationToken.h"
#include "Quillbox/platform/update/AppcastFeed.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillbox {

// The software-update check: reads the appcast feed and tells whether it offers a version newer
// than the running one. It only reads the feed; it never downloads or runs a release, which the
// distribution's package manager installs. GUI thread only.
class SoftwareUpdater
{
public:
    struct Configuration {
        // An https address, or an http one on a loopback host.
        QUrl feed;
        QString currentVersion;
    };

    struct Result {
        enum class Kind { UpToDate, UpdateAvailable, Failed };
        Kind kind = Kind::Failed;
        QString currentVersion;
        // The newest release, when it is newer than the running version.
        std::optional<AppcastFeed::Item> update;
        // Why the check failed, as one sentence.
        QString error;
    };

    explicit SoftwareUpdater(Configuration configuration);

    const Configuration &configuration() const;
    // Whether the feed address may be read: https, or http on a loopback host.
    static bool isAcceptableFeed(const QUrl &feed);

    // Never throws: every failure is a Failed result.
    QCoro::Task<Result> checkForUpdates(CancellationToken token = {}) const;

private:
    Configuration m_configuration;
};

} // namespace quillbox
