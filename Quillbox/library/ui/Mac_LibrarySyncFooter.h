#pragma once

#include "Quillbox/design/ColorScheme.h"
#include "Quillbox/store/WordCloudSyncState.h"

#include <QWidget>

class QLabel;

namespace quillbox {

class ActivitySpinner;
class WordCloudSyncStatus;

// The bottom bar's word or two on library sync, live from the shared status, explained in a tooltip.
class Mac_LibrarySyncFooter : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_LibrarySyncFooter)

public:
    explicit Mac_LibrarySyncFooter(WordCloudSyncStatus &status, QWidget *parent = nullptr);

    // "Last synced 1 minute ago.", the failure's own text, or what the state means.
    static QString syncStatusHelp(const WordCloudSyncState &state);
    // The label's colour in the scheme: danger for a failure, dimmed when not synced.
    static QColor stateColor(const WordCloudSyncState &state, ColorScheme scheme);

    QString text() const;
    bool isSpinnerShown() const;

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();

    WordCloudSyncStatus &m_status;
    QWidget *m_stack;
    QWidget *m_spinnerFrame;
    ActivitySpinner *m_spinner;
    QLabel *m_label;
};

} // namespace quillbox
