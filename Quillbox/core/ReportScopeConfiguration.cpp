/*
 * Fills report scopes from a logger's label, tags, extras and fingerprint. The two factory
 * functions bind these values into a callable that runs configureReportScope() later, and differ
 * only in the level they pass.
 */
#include "Quillbox/core/ReportScopeConfiguration.h"

namespace quillbox {

void configureReportScope(ReportScope &scope, const QString &loggerLabel, const QMap<QString, QString> &tags,
                          const QVariantMap &extras, const std::optional<QStringList> &fingerprint,
                          ReportScope::Level level)
{
    scope.setLevel(level);
    scope.setTag(QStringLiteral("logger"), loggerLabel);
    // The caller's tags are set after the label, so one named "logger" comes second.
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        scope.setTag(it.key(), it.value());
    for (auto it = extras.cbegin(); it != extras.cend(); ++it)
        scope.setExtra(it.key(), it.value());
    // Without a fingerprint the scope's own is left untouched; an empty list still counts as
    // given.
    if (fingerprint)
        scope.setFingerprint(*fingerprint);
}

ErrorReporter::ScopeConfigurator infoReportScope(const QString &loggerLabel, const QMap<QString, QString> &tags,
                                                 const QVariantMap &extras,
                                                 const std::optional<QStringList> &fingerprint)
{
    // Captured by copy, since the callable can run after the referenced arguments are gone.
    return [=](ReportScope &scope) {
        configureReportScope(scope, loggerLabel, tags, extras, fingerprint, ReportScope::Level::Info);
    };
}

ErrorReporter::ScopeConfigurator errorReportScope(const QString &loggerLabel, const QMap<QString, QString> &tags,
                                                  const QVariantMap &extras,
                                                  const std::optional<QStringList> &fingerprint)
{
    return [=](ReportScope &scope) {
        configureReportScope(scope, loggerLabel, tags, extras, fingerprint, ReportScope::Level::Error);
    };
}

} // namespace quillbox
