#include "Quillbox/platform/reporting/JsonLinesErrorReporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace quillbox {

namespace {
Q_LOGGING_CATEGORY(lcReporting, "platform.reporting")
}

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

QString JsonLinesErrorReporter::defaultFilePath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/quillbox/reports.jsonl");
}

void JsonLinesErrorReporter::capture(const QString &message, const std::optional<ReportScope> &scope)
{
    QJsonObject report{{QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                       {QStringLiteral("message"), message}};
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
    const QByteArray line = QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';

    QMutexLocker lock(&m_mutex);
    QDir().mkpath(QFileInfo(m_filePath).path());
    QFile file(m_filePath);
    // Reports name documents and accounts: the file is its user's only, also when an older version made it.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly, ownerOnly)) {
        qCWarning(lcReporting) << "Cannot write error report to" << m_filePath << ":" << file.errorString();
        return;
    }
    if ((file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser))
        && !file.setPermissions(ownerOnly)) {
        qCWarning(lcReporting) << "Cannot keep the error reports private:" << file.errorString();
        return;
    }
    file.write(line);
}

} // namespace quillbox
