#pragma once

#include "Quillbox/core/Logger.h"

#include <QCoroTask>
#include <QString>

namespace quillbox {

// Sends app events to the analytics endpoint's app activities as an anonymous installation.
// Failures never reach the user: each is logged and reported once, and the send ends. The access
// token travels in the request's query only; no log line or report carries it.
class Mac_MetaAppEventsService
{
public:
    static constexpr auto graphAPIVersion = "v25.0";
    static constexpr auto anonymousIDKey = "macMetaAppEventsAnonymousID";

    Mac_MetaAppEventsService();

    static Mac_MetaAppEventsService &shared();

    // Sends one custom app event; completes when the reply has been handled.
    QCoro::Task<> logEvent(QString eventName);
    // The anonymous installation id, made and stored in the standard defaults on first use.
    QString anonymousID() const;

    const Logger &logger() const;

    // The key and the value percent-encoded, joined by "=": only the characters allowed in a URL
    // query stay as they are, and of those "&", "+", "=" and "?" are escaped too.
    static QString formURLEncodedPair(const QString &key, const QString &value);

private:
    void fail(const QString &message, const QString &secret) const;
    // The text with the secret, plain or percent-encoded, replaced by "<redacted>".
    static QString redacted(QString text, const QString &secret);

    Logger m_logger;
};

} // namespace quillbox
