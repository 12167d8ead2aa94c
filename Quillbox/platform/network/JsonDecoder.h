#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <concepts>
#include <optional>
#include <stdexcept>

namespace quillbox {

// Why a JSON text did not decode: where (a coding path such as "possibleMeanings[1].meaning",
// empty for the top level) and what was expected.
class JsonDecodingError : public std::runtime_error
{
public:
    JsonDecodingError(QString path, QString problem);

    const QString &path() const;
    const QString &problem() const;
    // "<path>: <problem>", or the problem alone at the top level.
    QString description() const;

private:
    QString m_path;
    QString m_problem;
};

class JsonDecoder;

// A record decodes itself from an object with a static fromJson(const JsonDecoder &).
template<typename T>
concept JsonDecodableRecord = requires(const JsonDecoder &decoder)
{
    {
        T::fromJson(decoder)
        } -> std::same_as<T>;
};

// Strict decoding of JSON values, as a JSON decoder in its default configuration reads them:
// - a required key that is missing, null or of another JSON type fails with JsonDecodingError;
// - an optional key that is missing or null is absent, one of another type fails;
// - keys the record does not read are ignored;
// - an integer is a JSON number with an integral value in range (2 and 2.0, not 2.5 or "2").
// Decodable types: QString, bool, int, qint64, double, QJsonValue (any value but null),
// QJsonObject, QJsonArray, records (JsonDecodableRecord) and QList of any of these.
class JsonDecoder
{
public:
    explicit JsonDecoder(QJsonValue value, QString path = {});

    // Parses a JSON text whose top level is an object or an array; throws JsonDecodingError.
    static JsonDecoder fromText(const QByteArray &text);
    // Parses and decodes a whole JSON text as a T; throws JsonDecodingError.
    template<typename T>
    static T decode(const QByteArray &text)
    {
        return fromText(text).as<T>();
    }

    const QJsonValue &value() const;
    const QString &path() const;

    // This value as a T.
    template<typename T>
    T as() const;

    // The value under a key of this object; this value must be an object.
    template<typename T>
    T required(const QString &key) const
    {
        const JsonDecoder member = child(key);
        if (member.value().isUndefined())
            throw JsonDecodingError(member.path(), QStringLiteral("required key is missing"));
        return member.as<T>();
    }
    template<typename T>
    std::optional<T> optional(const QString &key) const
    {
        const JsonDecoder member = child(key);
        if (member.value().isUndefined() || member.value().isNull())
            return std::nullopt;
        return member.as<T>();
    }

private:
    template<typename T>
    struct Reader;

    JsonDecoder child(const QString &key) const;
    QJsonObject object() const;
    QJsonArray array() const;
    [[noreturn]] void fail(const QString &expected) const;
    qint64 integer(qint64 minimum, qint64 maximum) const;

    QJsonValue m_value;
    QString m_path;
};

template<>
QString JsonDecoder::as<QString>() const;
template<>
bool JsonDecoder::as<bool>() const;
template<>
int JsonDecoder::as<int>() const;
template<>
qint64 JsonDecoder::as<qint64>() const;
template<>
double JsonDecoder::as<double>() const;
template<>
QJsonValue JsonDecoder::as<QJsonValue>() const;
template<>
QJsonObject JsonDecoder::as<QJsonObject>() const;
template<>
QJsonArray JsonDecoder::as<QJsonArray>() const;

template<typename T>
struct JsonDecoder::Reader {
    static T read(const JsonDecoder &decoder) requires JsonDecodableRecord<T>
    {
        decoder.object(); // a record is an object
        return T::fromJson(decoder);
    }
};

template<typename T>
struct JsonDecoder::Reader<QList<T>> {
    static QList<T> read(const JsonDecoder &decoder)
    {
        const QJsonArray elements = decoder.array();
        QList<T> result;
        result.reserve(elements.size());
        for (qsizetype index = 0; index < elements.size(); ++index) {
            const JsonDecoder element(elements.at(index),
                                      decoder.path() + QLatin1Char('[') + QString::number(index) + QLatin1Char(']'));
            result.append(element.as<T>());
        }
        return result;
    }
};

template<typename T>
T JsonDecoder::as() const
{
    return Reader<T>::read(*this);
}

} // namespace quillbox
