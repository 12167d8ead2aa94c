/*
 * Fetches an appcast over the network and compares its highest version with the running one.
 * checkForUpdates tests the configured address, downloads the feed within limits on time and size,
 * parses the body and picks the newest item. A step that fails writes a translated sentence to
 * error and returns at once, leaving kind at its default, Failed. The only state is the
 * configuration, which the coroutine reads again after its download, so the updater must outlive a
 * running check.
 */
#include "Quillbox/platform/update/SoftwareUpdater.h"

#include "Quillbox/platform/network/HostName.h"
#include "Quillbox/platform/network/URLError.h"
#include "Quillbox/platform/network/URLSession.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcUpdate, "platform.update")

QString tr(const char *text)
{
    return QCoreApplication::translate("SoftwareUpdater", text);
}

constexpr auto feedTimeout = std::chrono::seconds(30);
// An appcast lists releases with their notes: a few hundred kilobytes at most.
constexpr auto feedDeadline = std::chrono::seconds(60);
constexpr qint64 maximumFeedSize = 2 * 1024 * 1024;

} // namespace

SoftwareUpdater::SoftwareUpdater(Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

const SoftwareUpdater::Configuration &SoftwareUpdater::configuration() const
{
    return m_configuration;
}

bool SoftwareUpdater::isAcceptableFeed(const QUrl &feed)
{
    if (!feed.isValid() || feed.host().isEmpty())
        return false;
    if (feed.scheme() == QLatin1String("https"))
        return true;
    // Plain http could hand anyone on the way the page the user is sent to; only for test fixtures.
    return feed.scheme() == QLatin1String("http") && HostName::isLoopback(feed.host());
}

QCoro::Task<SoftwareUpdater::Result> SoftwareUpdater::checkForUpdates(CancellationToken token) const
{
    Result result;
    result.currentVersion = m_configuration.currentVersion;
    const QUrl feed = m_configuration.feed;
    if (!isAcceptableFeed(feed)) {
        qCWarning(lcUpdate) << "No update check: the feed address is not an https address:" << feed.toDisplayString();
        result.error = tr("No update feed is configured.");
        co_return result;
    }

    URLSession::Response response;
    try {
        // The feed carries no credential: it may have moved to another host.
        URLRequest request{.url = feed,
                           .timeout = feedTimeout,
                           .deadline = feedDeadline,
                           .maximumBodySize = maximumFeedSize,
                           .redirects = URLRequest::Redirects::AnyOrigin};
        request.setHeader("Accept", "application/rss+xml, application/xml, text/xml");
        response = co_await URLSession::shared().data(std::move(request), token);
    } catch (const URLError &error) {
        qCInfo(lcUpdate) << "The update feed could not be reached:" << error.description();
        result.error = tr("The update server could not be reached: %1").arg(error.description());
        co_return result;
    }
    // A response without a status fails too and is shown as 0; so does a 304, since only 200 to
    // 299 count as an answer with a feed.
    if (!response.statusCode || *response.statusCode < 200 || *response.statusCode > 299) {
        qCInfo(lcUpdate) << "The update feed answered with status" << response.statusCode.value_or(0);
        result.error = tr("The update server answered with status %1.").arg(response.statusCode.value_or(0));
        co_return result;
    }
    const std::optional<QList<AppcastFeed::Item>> items = AppcastFeed::parse(response.body);
    // Text that is no RSS feed gives none, and a feed without versions an empty list; stopping on
    // both is what guarantees newest a value below.
    if (!items || items->isEmpty()) {
        qCInfo(lcUpdate) << "The update feed is not an appcast with versions";
        result.error = tr("The update information could not be read.");
        co_return result;
    }
    const std::optional<AppcastFeed::Item> newest = AppcastFeed::newest(*items);
    // With 1.9 running, 1.10 in the feed is an update; an equal version or one without a leading
    // number ends as UpToDate.
    if (AppcastFeed::isNewer(newest->version, m_configuration.currentVersion)) {
        result.kind = Result::Kind::UpdateAvailable;
        result.update = newest;
    } else {
        result.kind = Result::Kind::UpToDate;
    }
    co_return result;
}

} // namespace quillbox
