#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <concepts>
#include <stdexcept>
#include <vector>

namespace quillbox {

// Why a value could not be written as JSON: a text that is not valid Unicode (an unpaired surrogate).
class JsonEncodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class JsonEncoder;

// A record encodes itself with a member encode(JsonEncoder &) const.
template<typename T>
concept JsonEncodableRecord = requires(const T &record, JsonEncoder &encoder)
{
    {record.encode(encoder)};
};

// Compact UTF-8 JSON, as an encoder with default settings writes it, with the keys of every object
// in the order they are written (so the bytes of a record are stable). Texts are written as they
// are, with the escapes JSON requires; one that is not valid Unicode throws JsonEncodingError.
class JsonEncoder
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(QStringView name);

    void value(QStringView text);
    void value(const QString &text) { value(QStringView(text)); }
    void value(const char16_t *text) { value(QStringView(text)); }
    template<JsonEncodableRecord T>
    void value(const T &record)
    {
        record.encode(*this);
    }
    template<typename T>
    void value(const QList<T> &elements)
    {
        beginArray();
        for (const T &element : elements)
            value(element);
        endArray();
    }

    template<typename T>
    void field(QStringView name, const T &fieldValue)
    {
        key(name);
        value(fieldValue);
    }

    const QByteArray &data() const;

    template<JsonEncodableRecord T>
    static QByteArray encode(const T &record)
    {
        JsonEncoder encoder;
        encoder.value(record);
        return encoder.data();
    }

private:
    void separate();

    QByteArray m_data;
    // One entry per open object or array: whether it holds a member yet.
    std::vector<bool> m_hasMember;
    bool m_afterKey = false;
};

} // namespace quillbox
