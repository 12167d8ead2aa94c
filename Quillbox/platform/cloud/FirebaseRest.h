#pragma once

#include "Quillbox/platform/network/URLRequest.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quillbox {

// The JSON calls both Firebase backends make, with their shared conventions: the emulator hosts,
// the error body {"error": {"code", "message", "status"}} and retries of idempotent calls.
class FirebaseRest
{
public:
    struct Reply {
        int statusCode = 0;
        // The bytes of the answer's body.
        qint64 size = 0;
        // The answer's JSON: an object, or for some calls an array.
        QJsonObject body;
        QJsonArray array;
        // The error's status ("PERMISSION_DENIED") and message, the message fit for a log line
        // (ServerText); empty on success.
        QString errorStatus;
        QString errorMessage;

        bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
    };

    // Transport failures and answers of 503 are retried this often, after 0.5 s, 1 s and 2 s.
    static constexpr int maximumRetries = 3;

    // An idempotent call is retried after transport failures and 503 answers; any other call is
    // sent once, since a lost answer leaves open whether it took effect. Throws URLError when no
    // answer came.
    static QCoro::Task<Reply> send(URLRequest request, bool idempotent);

    // A POST of the JSON object.
    static URLRequest jsonRequest(const QUrl &url, const QJsonObject &body);

    // The host:port the environment variable names, used only when it is a loopback host
    // (localhost, 127.0.0.0/8, ::1): an emulator elsewhere would get the user's tokens in clear text.
    static std::optional<QString> emulatorHost(const char *variable);
};

} // namespace quillbox
