#pragma once

#include "Quillbox/platform/reporting/ErrorReporter.h"

namespace quillbox {

// Fills a report scope: level, the "logger" tag, the caller's tags and extras, then the fingerprint.
void configureReportScope(ReportScope &scope, const QString &loggerLabel, const QMap<QString, QString> &tags,
                          const QVariantMap &extras, const std::optional<QStringList> &fingerprint,
                          ReportScope::Level level);

// The two bound forms handed to ErrorReporter::captureMessage.
ErrorReporter::ScopeConfigurator infoReportScope(const QString &loggerLabel, const QMap<QString, QString> &tags,
                                                 const QVariantMap &extras,
                                                 const std::optional<QStringList> &fingerprint = std::nullopt);
ErrorReporter::ScopeConfigurator errorReportScope(const QString &loggerLabel, const QMap<QString, QString> &tags,
                                                  const QVariantMap &extras,
                                                  const std::optional<QStringList> &fingerprint = std::nullopt);

} // namespace quillbox
