#pragma once

#include "Quillbox/platform/reporting/ErrorReporter.h"

#include <QList>

namespace quillbox::test {

// Records every capture and installs itself as the shared reporter while it lives.
class RecordingErrorReporter : public ErrorReporter
{
public:
    struct Report {
        QString message;
        std::optional<ReportScope> scope;
    };

    RecordingErrorReporter();
    ~RecordingErrorReporter() override;

    QList<Report> reports() const;
    void clear();

protected:
    void capture(const QString &message, const std::optional<ReportScope> &scope) override;

private:
    QList<Report> m_reports;
};

} // namespace quillbox::test
