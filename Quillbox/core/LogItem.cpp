/*
 * Turns a value into text once, at construction, and remembers whether it came in as text. That
 * flag decides the debug form: texts are quoted and escaped there, while numbers, booleans and
 * errors look the same in both forms.
 */
#include "Quillbox/core/LogItem.h"

#include <QLocale>

namespace quillbox {

LogItem::LogItem(const QString &text)
    : m_text(text)
    , m_quoted(true)
{
}

LogItem::LogItem(const char *text)
    : LogItem(QString::fromUtf8(text))
{
}

LogItem::LogItem(bool value)
    : m_text(value ? QStringLiteral("true") : QStringLiteral("false"))
    , m_quoted(false)
{
}

// Gives the shortest digits that read back as the same double, so 0.1 stays "0.1".
LogItem::LogItem(double value)
    : m_text(QString::number(value, 'g', QLocale::FloatingPointShortest))
    , m_quoted(false)
{
}

LogItem::LogItem(const std::exception &error)
    : m_text(QString::fromUtf8(error.what()))
    , m_quoted(false)
{
}

QString LogItem::text() const
{
    return m_text;
}

QString LogItem::debugText() const
{
    if (!m_quoted)
        return m_text;
    QString escaped;
    escaped.reserve(m_text.size() + 2);
    escaped += QLatin1Char('"');
    for (const QChar c : m_text) {
        switch (c.unicode()) {
        case '"':
            escaped += QLatin1String("\\\"");
            break;
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case '\t':
            escaped += QLatin1String("\\t");
            break;
        case 0:
            escaped += QLatin1String("\\0");
            break;
        default:
            if (c.category() == QChar::Other_Control)
                escaped += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
            else
                escaped += c;
        }
    }
    escaped += QLatin1Char('"');
    return escaped;
}

} // namespace quillbox
