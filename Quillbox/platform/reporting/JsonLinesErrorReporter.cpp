/*
 * Appends reports to a file as one JSON object per line. capture() builds the line first, then
 * takes the mutex for all work on the file: making the folder, checking the size, moving old
 * reports away and appending. When the file would reach its maximum size, the older half goes to a
 * second file, replacing what that held. Failures to make room, open the file or restrict its
 * permissions drop the report with a logged warning.
 */
#include "Quillbox/platform/reporting/JsonLinesErrorReporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcReporting, "platform.reporting")

// Reports name documents and accounts: the files are their user's only, also when an older version made them.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Replaces the file with the bytes, all or nothing, its user's only.
bool replaceFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and renames it on commit(), so leaving early keeps the
    // old contents. Permissions are set before the bytes go in, so the reports are not readable by
    // others even briefly.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        qCWarning(lcReporting) << "Cannot write" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

} // namespace

JsonLinesErrorReporter::JsonLinesErrorReporter()
    : JsonLinesErrorReporter(defaultFilePath())
{
}

JsonLinesErrorReporter::JsonLinesErrorReporter(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString JsonLinesErrorReporter::filePath() const
{
    return m_filePath;
}

QString JsonLinesErrorReporter::olderFilePath() const
{
    // "reports.jsonl" gives "reports.1.jsonl"; a path without that suffix just gets ".1.jsonl"
    // added.
    QString path = m_filePath;
    if (path.endsWith(QLatin1String(".jsonl")))
        path.chop(6);
    return path + QStringLiteral(".1.jsonl");
}

bool JsonLinesErrorReporter::moveOlderHalf()
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcReporting) << "Cannot read" << m_filePath << ":" << file.errorString();
        return false;
    }
    const QByteArray reports = file.readAll();
    file.close();
    // The older half ends with the line that holds the middle byte.
    const qsizetype middle = reports.indexOf('\n', reports.size() / 2);
    // Splitting after a line break keeps reports whole. For the 9 bytes "aa\nbb\ncc\n" the search
    // starts at 4 and finds the break at 5, so the first 6 bytes move and "cc\n" stays. With no
    // break from the middle on, everything moves.
    const qsizetype split = middle < 0 ? reports.size() : middle + 1;
    // The older half is saved before the current file is shortened: if the second step fails,
    // reports are duplicated rather than lost.
    return replaceFile(olderFilePath(), reports.first(split)) && replaceFile(m_filePath, reports.sliced(split));
}

QString JsonLinesErrorReporter::defaultFilePath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Covers both an unset and an empty variable.
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/quillbox/reports.jsonl");
}

void JsonLinesErrorReporter::capture(const QString &message, const std::optional<ReportScope> &scope)
{
    QJsonObject report{{QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                       {QStringLiteral("message"), message}};
    // Without a scope the report has just its time and message; with one, tags and extra are
    // written even when empty.
    if (scope) {
        if (const auto level = scope->level())
            report.insert(QStringLiteral("level"), ReportScope::levelName(*level));
        QJsonObject tags;
        const auto scopeTags = scope->tags();
        for (auto it = scopeTags.cbegin(); it != scopeTags.cend(); ++it)
            tags.insert(it.key(), it.value());
        report.insert(QStringLiteral("tags"), tags);
        report.insert(QStringLiteral("extra"), QJsonObject::fromVariantMap(scope->extras()));
        if (const auto fingerprint = scope->fingerprint())
            report.insert(QStringLiteral("fingerprint"), QJsonArray::fromStringList(*fingerprint));
    }
    // Compact JSON has no line breaks, and those inside a message are escaped, so a report is
    // exactly one line, which moveOlderHalf() relies on.
    const QByteArray line = QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';

    QMutexLocker lock(&m_mutex);
    QDir().mkpath(QFileInfo(m_filePath).path());
    // The new line counts towards the limit, so room is made before the append rather than after
    // it.
    if (QFileInfo(m_filePath).size() + line.size() >= maximumFileSize && !moveOlderHalf())
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly, ownerOnly)) {
        qCWarning(lcReporting) << "Cannot write error report to" << m_filePath << ":" << file.errorString();
        return;
    }
    // The permissions passed to open() apply only to a file it creates, so an existing one is
    // checked here. Qt also reports the current user's own access as ReadUser and WriteUser; these
    // are masked out, or a file that is already private would look too open.
    if ((file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser))
        && !file.setPermissions(ownerOnly)) {
        qCWarning(lcReporting) << "Cannot keep the error reports private:" << file.errorString();
        return;
    }
    file.write(line);
}

} // namespace quillbox
