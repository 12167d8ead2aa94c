/*
 * Turns starting at login on and off by writing or removing one desktop entry, and reads that
 * entry back to tell the state. Both directions share a small parser that yields the main group's
 * lines in file order. Enabling copies the lines of a source entry, leaves out those that would
 * change what starts or whether it starts, and adds an Exec line of its own. Each call looks at
 * the disk afresh, so an edit made elsewhere shows at the next one.
 */
#include "Quillbox/platform/loginitem/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace quillbox {

namespace {

const QString entryName = QStringLiteral("quillbox.desktop");
const QString mainGroup = QStringLiteral("[Desktop Entry]");

// The key-value lines of the main group, as (key, value) with the value as written.
QList<std::pair<QString, QString>> mainGroupEntries(const QString &text)
{
    QList<std::pair<QString, QString>> entries;
    bool inMainGroup = false;
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Another group header, such as "[Desktop Action new]", ends the main group, so an
            // Exec or Name below it is not taken for the entry's own.
            inMainGroup = line == mainGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The test for equals drops lines without "=" (-1) and lines with an empty key (0). Only
        // the first "=" splits: "Exec=app --a=b" gives "Exec" and "app --a=b".
        if (!inMainGroup || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        entries.append({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return entries;
}

// A file that does not open reads as empty text, and so does the empty path sourceEntry() gives
// when it finds nothing; setEnabled() then falls back to its minimal entry.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The desktop-entry form of an argument: quoted, with the characters the format reserves escaped
// for the Exec rules and then once more for the string rules; "%" starts a field code.
QString quotedArgument(const QString &argument)
{
    QString quoted;
    for (const QChar character : argument) {
        if (character == QLatin1Char('%')) {
            quoted += QStringLiteral("%%");
            continue;
        }
        if (character == QLatin1Char('"') || character == QLatin1Char('`') || character == QLatin1Char('$')
            || character == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += character;
    }
    // This pass must follow the loop, because it also doubles the backslashes added there: "$"
    // becomes "\$" and then "\\$", and a single backslash ends as four.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

LoginItem::LoginItem()
    : LoginItem(Paths{})
{
}

LoginItem::LoginItem(Paths paths)
    : m_paths(std::move(paths))
{
}

QString LoginItem::autostartPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + entryName;
}

bool LoginItem::isEnabled() const
{
    if (!QFileInfo::exists(m_paths.autostartEntry))
        return false;
    for (const auto &[key, value] : mainGroupEntries(readText(m_paths.autostartEntry))) {
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return false;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return false;
    }
    return true;
}

bool LoginItem::setEnabled(bool enabled) const
{
    // Disabling an entry that is not there counts as success, so the call can be repeated.
    if (!enabled)
        return !QFileInfo::exists(m_paths.autostartEntry) || QFile::remove(m_paths.autostartEntry);

    // The program's own entry, started without the links it is opened with, and never hidden.
    static const QStringList dropped{QStringLiteral("Exec"),           QStringLiteral("TryExec"),
                                     QStringLiteral("Hidden"),         QStringLiteral("X-GNOME-Autostart-enabled"),
                                     QStringLiteral("MimeType"),       QStringLiteral("Actions"),
                                     QStringLiteral("DBusActivatable")};
    QList<std::pair<QString, QString>> entries = mainGroupEntries(readText(sourceEntry()));
    // A copied "Hidden=true" or "X-GNOME-Autostart-enabled=false" would make isEnabled() give
    // false right after enabling.
    entries.removeIf([](const auto &entry) { return dropped.contains(entry.first); });
    if (entries.isEmpty()) {
        entries = {{QStringLiteral("Type"), QStringLiteral("Application")},
                   {QStringLiteral("Name"), QCoreApplication::applicationName()}};
    }
    // Added after the fallback, so that a copied entry and a minimal one both end with exactly one
    // Exec line.
    entries.append({QStringLiteral("Exec"), quotedArgument(program())});

    QString text = mainGroup + QLatin1Char('\n');
    for (const auto &[key, value] : entries)
        text += key + QLatin1Char('=') + value + QLatin1Char('\n');

    if (!QDir().mkpath(QFileInfo(m_paths.autostartEntry).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file that commit() moves into place, so a failed write
    // leaves an earlier entry as it was.
    QSaveFile file(m_paths.autostartEntry);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

QString LoginItem::sourceEntry() const
{
    if (!m_paths.sourceEntry.isEmpty())
        return m_paths.sourceEntry;
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + entryName;
    if (QFileInfo::exists(beside))
        return beside;
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entryName);
}

QString LoginItem::program() const
{
    return m_paths.program.isEmpty() ? QCoreApplication::applicationFilePath() : m_paths.program;
}

} // namespace quillbox
