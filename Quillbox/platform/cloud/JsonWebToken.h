#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quillbox {

// Compact JSON Web Tokens signed with HMAC-SHA256 ("HS256"): header.payload.signature, each part
// base64url without padding. Only the signature is checked here; the claims are the caller's.
class JsonWebToken
{
public:
    enum class Status { Valid, Malformed, UnsupportedAlgorithm, BadSignature };

    struct Verification {
        Status status = Status::Malformed;
        // The payload, only when the signature verified.
        QJsonObject claims;
    };

    static QString sign(const QJsonObject &claims, const QByteArray &key);
    static Verification verify(const QString &token, const QByteArray &key);
    // The payload without any check, for a token this program was just handed by the service that
    // signed it; none when the token is not header.payload.signature with an object payload.
    static std::optional<QJsonObject> unverifiedClaims(const QString &token);
};

} // namespace quillbox
