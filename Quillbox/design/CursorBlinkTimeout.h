#pragma once

#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QObject>

#include <chrono>
#include <optional>

class QWidget;

namespace quillbox {

// A text caret blinks while the user works and holds still after 10 s without input, as GTK's
// does, so an idle window with a focused field wakes nobody. Installed on each text field.
class CursorBlinkTimeout : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CursorBlinkTimeout)

public:
    static constexpr std::chrono::seconds timeout{10};

    // Lives as a child of the field.
    static CursorBlinkTimeout *install(QWidget *field);
    ~CursorBlinkTimeout() override;

    bool isBlinking() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CursorBlinkTimeout(QWidget *field);
    void restartBlinking();
    void stopBlinking();

    std::optional<Scheduler::TimerId> m_stop;
};

} // namespace quillbox
