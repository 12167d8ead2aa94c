#pragma once

#include "Quillbox/platform/reporting/ReportScope.h"

#include <functional>
#include <optional>

namespace quillbox {

// The error-reporting client: the system only captures; it never configures or starts it.
class ErrorReporter
{
public:
    using ScopeConfigurator = std::function<void(ReportScope &)>;

    virtual ~ErrorReporter();

    // A plain report: the message alone, at the client's default severity.
    void captureMessage(const QString &message);
    // A report whose scope the configurator fills before it is captured.
    void captureMessage(const QString &message, const ScopeConfigurator &configure);

    // The process-wide client: the JSON-lines file unless a test installed another.
    static ErrorReporter &shared();
    // Installs a reporter the caller keeps alive; nullptr restores the default one.
    static void setShared(ErrorReporter *reporter);

protected:
    virtual void capture(const QString &message, const std::optional<ReportScope> &scope) = 0;
};

} // namespace quillbox
