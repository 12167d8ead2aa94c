/*
 * Captured reports pile up in one list in arrival order, which a test copies out with reports()
 * and empties between steps with clear().
 */
#include "support/RecordingErrorReporter.h"

namespace quillbox::test {

RecordingErrorReporter::RecordingErrorReporter()
{
    ErrorReporter::setShared(this);
}

RecordingErrorReporter::~RecordingErrorReporter()
{
    // Shares null, not the reporter that was shared before construction.
    ErrorReporter::setShared(nullptr);
}

QList<RecordingErrorReporter::Report> RecordingErrorReporter::reports() const
{
    return m_reports;
}

void RecordingErrorReporter::clear()
{
    m_reports.clear();
}

void RecordingErrorReporter::capture(const QString &message, const std::optional<ReportScope> &scope)
{
    m_reports.append({message, scope});
}

} // namespace quillbox::test
