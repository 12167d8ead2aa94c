/*
 * Formats a labelled message as one line for standard output and, for failures, also sends a
 * rendering to the error reporter. Each level ends in write(), which uses the ordinary form of the
 * items, while the report uses their debug form.
 */
#include "Quillbox/core/Logger.h"

#include "Quillbox/platform/reporting/ErrorReporter.h"

#include <QStringList>

#include <cstdio>

namespace quillbox {

Logger::Logger(QString label)
    : m_label(std::move(label))
{
}

QString Logger::label() const
{
    return m_label;
}

QString Logger::levelText(Level level)
{
    switch (level) {
    case Level::Info:
        return QStringLiteral("INFO");
    case Level::Error:
        return QStringLiteral("ERROR");
    case Level::Warning:
        return QStringLiteral("WARNING");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<Logger::Level> Logger::levelFromText(const QString &text)
{
    // Compares with levelText(), so the spellings live in one place; a new level must join this
    // list to be recognised.
    for (const Level level : {Level::Info, Level::Error, Level::Warning}) {
        if (levelText(level) == text)
            return level;
    }
    return std::nullopt;
}

// Label "Net" at Error with the items "failed" and 3 gives "BX: [Net] - ERROR: failed 3".
QString Logger::formatLine(const QString &label, Level level, const QList<LogItem> &items)
{
    QStringList rendered;
    rendered.reserve(items.size());
    for (const LogItem &item : items)
        rendered.append(item.text());
    return QStringLiteral("BX: [") + label + QStringLiteral("] - ") + levelText(level) + QStringLiteral(": ")
        + rendered.join(QLatin1Char(' '));
}

// The items "failed" and 3 give ["failed", 3].
QString Logger::debugRendering(const QList<LogItem> &items)
{
    QStringList rendered;
    rendered.reserve(items.size());
    for (const LogItem &item : items)
        rendered.append(item.debugText());
    return QLatin1Char('[') + rendered.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void Logger::write(Level level, const QList<LogItem> &items) const
{
    const QByteArray line = formatLine(m_label, level, items).toUtf8() + '\n';
    // One call per line, so lines from several threads never interleave.
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    // Flushed at once, because output to a file or pipe would otherwise wait in a buffer and be
    // lost in a crash.
    std::fflush(stdout);
}

void Logger::logAndReport(const QList<LogItem> &items) const
{
    write(Level::Error, items);
    ErrorReporter::shared().captureMessage(debugRendering(items));
}

} // namespace quillbox
