/*
 * Writes and reads the binary list of type and value strings that Chromium-based programs pass
 * through the clipboard. build collects the entry count and the strings in a body, then puts that
 * body's size in front. parse goes the other way through a Reader, whose offset moves past each
 * integer and string, so reads must follow the order in which build writes.
 */
#include "Quillbox/checker/model/Mac_ChromiumCustomData.h"

#include <QtEndian>

namespace quillbox {

namespace {

constexpr quint64 kMaxEntries = 99;

void appendUInt32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendString(QByteArray &body, const QString &text)
{
    appendUInt32(body, quint32(text.size()));
    for (const QChar unit : text) {
        char bytes[2];
        qToLittleEndian(unit.unicode(), bytes);
        body.append(bytes, 2);
    }
    // The body starts with a 4-byte count and each string ends aligned, so aligning the whole body
    // aligns the string too. A string of three units takes 4 + 6 = 10 bytes and gets two zero
    // bytes.
    while (body.size() % 4 != 0)
        body.append('\0');
}

// Reads from the bytes with every bound checked in 64-bit arithmetic against what is left.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    std::optional<quint32> readUInt32()
    {
        if (left() < 4)
            return std::nullopt;
        const quint32 value = qFromLittleEndian<quint32>(m_bytes.constData() + m_offset);
        m_offset += 4;
        return value;
    }

    std::optional<QString> readString()
    {
        const std::optional<quint32> length = readUInt32();
        if (!length)
            return std::nullopt;
        // Doubled in 32 bits, a length of 0x80000000 would wrap to 0 and pass the check below.
        const quint64 byteCount = quint64(*length) * 2;
        if (byteCount > left())
            return std::nullopt;
        QString text(qsizetype(*length), Qt::Uninitialized);
        const char *from = m_bytes.constData() + m_offset;
        for (quint32 i = 0; i < *length; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(from + 2 * quint64(i)));
        m_offset += byteCount;
        // A surrogate out of its pair does not decode.
        if (!text.isValidUtf16())
            return std::nullopt;
        // From offset 14 this skips 2 bytes. At the end of the bytes it skips only what is there,
        // so a last string without its padding is still accepted.
        const quint64 padding = (4 - m_offset % 4) % 4;
        m_offset += qMin(padding, left());
        return text;
    }

private:
    quint64 left() const { return quint64(m_bytes.size()) - m_offset; }

    const QByteArray &m_bytes;
    quint64 m_offset = 0;
};

} // namespace

const QString &Mac_ChromiumCustomData::type()
{
    static const QString name = QStringLiteral("chromium/x-web-custom-data");
    return name;
}

QByteArray Mac_ChromiumCustomData::build(const QList<std::pair<QString, QString>> &pairs)
{
    QByteArray body;
    appendUInt32(body, quint32(pairs.size()));
    for (const auto &[type, value] : pairs) {
        appendString(body, type);
        appendString(body, value);
    }
    QByteArray out;
    appendUInt32(out, quint32(body.size()));
    out.append(body);
    return out;
}

std::optional<QString> Mac_ChromiumCustomData::parse(const QByteArray &bytes)
{
    if (bytes.size() < 8)
        return std::nullopt;
    Reader reader(bytes);
    // Both integers can be dereferenced untested because at least 8 bytes are present.
    const quint64 payloadSize = *reader.readUInt32();
    if (payloadSize == 0 || payloadSize > quint64(bytes.size()) - 4)
        return std::nullopt;
    const quint64 count = *reader.readUInt32();
    if (count < 1 || count > kMaxEntries)
        return std::nullopt;
    for (quint64 entry = 0; entry < count; ++entry) {
        // An entry's position is known only from the ones before it, so one that does not decode
        // ends the search.
        const std::optional<QString> type = reader.readString();
        if (!type)
            return std::nullopt;
        const std::optional<QString> value = reader.readString();
        if (!value)
            return std::nullopt;
        const QString lowered = type->toLower();
        if (lowered.contains(u"quill") || lowered.contains(u"texty") || value->contains(u"\"ops\""))
            return value;
    }
    return std::nullopt;
}

} // namespace quillbox
