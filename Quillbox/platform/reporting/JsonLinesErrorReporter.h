#pragma once

#include "Quillbox/platform/reporting/ErrorReporter.h"

#include <QMutex>

namespace quillbox {

// Appends one JSON object per capture to $XDG_STATE_HOME/quillbox/reports.jsonl.
class JsonLinesErrorReporter : public ErrorReporter
{
public:
    JsonLinesErrorReporter();
    explicit JsonLinesErrorReporter(QString filePath);

    QString filePath() const;

    static QString defaultFilePath();

protected:
    void capture(const QString &message, const std::optional<ReportScope> &scope) override;

private:
    QString m_filePath;
    QMutex m_mutex;
};

} // namespace quillbox
