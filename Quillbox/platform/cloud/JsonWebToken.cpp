/*
 * Writes and checks three-part tokens whose last part is an HMAC over the first two as encoded
 * text. verify runs in a fixed order: shape and decoding, then algorithm, then signature, and it
 * hands out claims only after all three pass. unverifiedClaims shares the decoding helpers but
 * uses no key.
 */
#include "Quillbox/platform/cloud/JsonWebToken.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <optional>

namespace quillbox {

namespace {

// Shared by signing and decoding; decodePart compares against text written with these same
// options.
constexpr auto encoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signature(const QByteArray &signingInput, const QByteArray &key)
{
    return QMessageAuthenticationCode::hash(signingInput, key, QCryptographicHash::Sha256);
}

// Takes the same time for every pair of equal length, so the comparison leaks no prefix.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of each byte pair without leaving the loop early; it stays 0 only
    // when all bytes match.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Only the one spelling the signer writes: padding or stray bits in the last character would let
// one signed token travel in several forms.
std::optional<QByteArray> decodePart(const QByteArray &part)
{
    if (part.isEmpty())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(part, encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again exposes stray bits: "QR" decodes to the same byte as "QQ", but encodes back
    // to "QQ" and is refused.
    if (!decoded || (*decoded).toBase64(encoding) != part)
        return std::nullopt;
    return *decoded;
}

std::optional<QJsonObject> decodeObject(const QByteArray &part)
{
    const std::optional<QByteArray> bytes = decodePart(part);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    // Valid JSON that is an array is refused as well, since callers look up members by name.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QString JsonWebToken::sign(const QJsonObject &claims, const QByteArray &key)
{
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    // The signature covers the encoded text, so a verifier never has to reproduce this JSON
    // layout.
    const QByteArray signingInput = QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(encoding) + '.'
        + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(encoding);
    return QString::fromLatin1(signingInput + '.' + signature(signingInput, key).toBase64(encoding));
}

JsonWebToken::Verification JsonWebToken::verify(const QString &token, const QByteArray &key)
{
    const QByteArray bytes = token.toLatin1();
    const QList<QByteArray> parts = bytes.split('.');
    if (parts.size() != 3)
        return {Status::Malformed, {}};
    const std::optional<QJsonObject> header = decodeObject(parts[0]);
    const std::optional<QJsonObject> claims = decodeObject(parts[1]);
    const std::optional<QByteArray> givenSignature = decodePart(parts[2]);
    if (!header || !claims || !givenSignature)
        return {Status::Malformed, {}};
    // The header never chooses the algorithm: a token naming another one, or none, stops here
    // before any signature is computed.
    if (header->value(QLatin1String("alg")).toString() != QLatin1String("HS256"))
        return {Status::UnsupportedAlgorithm, {}};
    // Joined from the parts as received, since serialising the parsed JSON again could give
    // different bytes.
    const QByteArray signingInput = parts[0] + '.' + parts[1];
    if (!equalInConstantTime(*givenSignature, signature(signingInput, key)))
        return {Status::BadSignature, {}};
    return {Status::Valid, *claims};
}

std::optional<QJsonObject> JsonWebToken::unverifiedClaims(const QString &token)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    // Only the middle part is decoded; the other two may hold anything, even nothing.
    return decodeObject(parts[1]);
}

} // namespace quillbox
