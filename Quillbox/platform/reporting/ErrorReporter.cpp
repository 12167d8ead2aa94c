/*
 * Routes messages to capture() of whichever reporter is in use, with or without a scope.
 */
#include "Quillbox/platform/reporting/ErrorReporter.h"

#include "Quillbox/platform/reporting/JsonLinesErrorReporter.h"

namespace quillbox {

namespace {
ErrorReporter *s_installed = nullptr;
}

ErrorReporter::~ErrorReporter() = default;

void ErrorReporter::captureMessage(const QString &message)
{
    capture(message, std::nullopt);
}

void ErrorReporter::captureMessage(const QString &message, const ScopeConfigurator &configure)
{
    ReportScope scope;
    // An empty configurator still yields a report with a scope, only an unfilled one.
    if (configure)
        configure(scope);
    capture(message, scope);
}

ErrorReporter &ErrorReporter::shared()
{
    if (s_installed)
        return *s_installed;
    // Built on the first call that finds no installed reporter, then kept.
    static JsonLinesErrorReporter fileReporter;
    return fileReporter;
}

void ErrorReporter::setShared(ErrorReporter *reporter)
{
    s_installed = reporter;
}

} // namespace quillbox
