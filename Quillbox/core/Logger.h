#pragma once

#include "Quillbox/core/LogItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

// The console logger: one line per call on standard output,
// "BX: [<label>] - <LEVEL>: <items joined by single blanks>".
class Logger
{
public:
    enum class Level { Info, Error, Warning };

    explicit Logger(QString label);

    QString label() const;

    void write(Level level, const QList<LogItem> &items) const;
    template<typename... Items>
    void info(const Items &...items) const
    {
        write(Level::Info, {LogItem(items)...});
    }
    template<typename... Items>
    void error(const Items &...items) const
    {
        write(Level::Error, {LogItem(items)...});
    }
    template<typename... Items>
    void warning(const Items &...items) const
    {
        write(Level::Warning, {LogItem(items)...});
    }

    // The standard failure step: an ERROR line, then a plain report whose message is the
    // debug rendering of the items.
    void logAndReport(const QList<LogItem> &items) const;
    template<typename... Items>
    void logAndReport(const LogItem &first, const Items &...rest) const
    {
        logAndReport(QList<LogItem>{first, LogItem(rest)...});
    }

    static QString levelText(Level level);
    // Exactly "INFO", "ERROR" or "WARNING"; anything else gives no level.
    static std::optional<Level> levelFromText(const QString &text);

    static QString formatLine(const QString &label, Level level, const QList<LogItem> &items);
    // "[" + the items' debug forms joined by ", " + "]".
    static QString debugRendering(const QList<LogItem> &items);

private:
    QString m_label;
};

} // namespace quillbox
