#pragma once

#include "Quillbox/platform/reporting/ErrorReporter.h"

#include <QMutex>

namespace quillbox {

// Appends one JSON object per capture to $XDG_STATE_HOME/quillbox/reports.jsonl. The file stays
// under maximumFileSize: a report that would take it beyond first moves its older half (whole
// lines) to reports.1.jsonl beside it, in place of what that held.
class JsonLinesErrorReporter : public ErrorReporter
{
public:
    static constexpr qint64 maximumFileSize = 5 * 1024 * 1024;

    JsonLinesErrorReporter();
    explicit JsonLinesErrorReporter(QString filePath);

    QString filePath() const;
    // reports.1.jsonl beside the file: its older reports.
    QString olderFilePath() const;

    static QString defaultFilePath();

protected:
    void capture(const QString &message, const std::optional<ReportScope> &scope) override;

private:
    // Moves the older half of the file to olderFilePath(); false when that failed.
    bool moveOlderHalf();

    QString m_filePath;
    QMutex m_mutex;
};

} // namespace quillbox
