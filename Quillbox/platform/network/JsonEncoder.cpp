/*
 * Writes JSON straight into one byte buffer, with no tree built first. Objects, arrays and texts
 * all begin with separate(), which learns from a stack of open containers whether a comma is due.
 * The caller must pair each begin with its end and follow each key with one value.
 */
#include "Quillbox/platform/network/JsonEncoder.h"

namespace quillbox {

void JsonEncoder::separate()
{
    // In {"a":"x","b":"y"} the comma comes with the key "b"; the value "y" belongs to the same
    // member and gets none.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasMember.empty()) {
        if (m_hasMember.back())
            m_data += ',';
        m_hasMember.back() = true;
    }
}

void JsonEncoder::beginObject()
{
    separate();
    m_data += '{';
    m_hasMember.push_back(false);
}

void JsonEncoder::endObject()
{
    m_hasMember.pop_back();
    m_data += '}';
}

void JsonEncoder::beginArray()
{
    separate();
    m_data += '[';
    m_hasMember.push_back(false);
}

void JsonEncoder::endArray()
{
    m_hasMember.pop_back();
    m_data += ']';
}

void JsonEncoder::key(QStringView name)
{
    // The name is written as a text, with its comma and escapes. The flag must be set afterwards,
    // or separate() would spend it on the name itself.
    value(name);
    m_data += ':';
    m_afterKey = true;
}

void JsonEncoder::value(QStringView text)
{
    separate();
    static const char hexDigits[] = "0123456789abcdef";
    m_data += '"';
    const qsizetype size = text.size();
    qsizetype runStart = 0;
    // Converts a whole unescaped run at once, which keeps the two halves of a surrogate pair
    // together.
    const auto flush = [&](qsizetype end) {
        if (end > runStart)
            m_data += text.sliced(runStart, end - runStart).toUtf8();
        runStart = end;
    };
    for (qsizetype index = 0; index < size; ++index) {
        const char16_t unit = text[index].unicode();
        if (unit < 0x20 || unit == u'"' || unit == u'\\') {
            flush(index);
            runStart = index + 1;
            m_data += '\\';
            switch (unit) {
            case u'"':
                m_data += '"';
                break;
            case u'\\':
                m_data += '\\';
                break;
            case u'\b':
                m_data += 'b';
                break;
            case u'\f':
                m_data += 'f';
                break;
            case u'\n':
                m_data += 'n';
                break;
            case u'\r':
                m_data += 'r';
                break;
            case u'\t':
                m_data += 't';
                break;
            default:
                m_data += "u00";
                m_data += hexDigits[unit >> 4];
                m_data += hexDigits[unit & 0xf];
            }
        } else if (QChar::isHighSurrogate(unit)) {
            if (index + 1 >= size || !QChar::isLowSurrogate(text[index + 1].unicode()))
                throw JsonEncodingError("a text holds an unpaired surrogate and cannot be written as JSON");
            ++index;
        } else if (QChar::isLowSurrogate(unit)) {
            throw JsonEncodingError("a text holds an unpaired surrogate and cannot be written as JSON");
        }
    }
    flush(size);
    m_data += '"';
}

const QByteArray &JsonEncoder::data() const
{
    return m_data;
}

} // namespace quillbox
