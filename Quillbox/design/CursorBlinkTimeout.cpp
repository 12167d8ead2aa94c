/*
 * Filters a field's events to set the application's caret flash time: focus and input restore the
 * blink period and start a countdown, and focus loss or the end of the countdown sets it to zero.
 * The flash time is application-wide, so all instances act on the same value. Each restart
 * replaces the pending stop, so the countdown runs from the latest input.
 */
#include "Quillbox/design/CursorBlinkTimeout.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>

namespace quillbox {

namespace {

// The desktop's blink period, remembered before the first stop sets it to none.
int blinkingFlashTime()
{
    static const int flashTime = QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() : 1000;
    return flashTime;
}

} // namespace

CursorBlinkTimeout *CursorBlinkTimeout::install(QWidget *field)
{
    return new CursorBlinkTimeout(field);
}

CursorBlinkTimeout::CursorBlinkTimeout(QWidget *field)
    : QObject(field)
{
    // Called for its side effect: read after a stop, the flash time would be 0 and the 1000 ms
    // fallback would be remembered instead of the desktop's period.
    blinkingFlashTime();
    field->installEventFilter(this);
}

CursorBlinkTimeout::~CursorBlinkTimeout()
{
    if (m_stop)
        Scheduler::shared().cancel(*m_stop);
}

bool CursorBlinkTimeout::isBlinking() const
{
    // A pending stop stands for blinking, so m_stop has to be reset whenever blinking ends.
    return m_stop.has_value();
}

bool CursorBlinkTimeout::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
        restartBlinking();
        break;
    case QEvent::FocusOut:
        stopBlinking();
        break;
    default:
        break;
    }
    // The event is only observed; false lets it go on to the field.
    return false;
}

void CursorBlinkTimeout::restartBlinking()
{
    if (m_stop)
        Scheduler::shared().cancel(*m_stop);
    if (QApplication::cursorFlashTime() != blinkingFlashTime())
        QApplication::setCursorFlashTime(blinkingFlashTime());
    m_stop = Scheduler::shared().schedule(timeout, [self = QPointer<CursorBlinkTimeout>(this)] {
        if (self)
            self->stopBlinking();
    });
}

void CursorBlinkTimeout::stopBlinking()
{
    if (m_stop)
        Scheduler::shared().cancel(*m_stop);
    m_stop.reset();
    // A flash time of none holds the caret still and drops the blink timer.
    QApplication::setCursorFlashTime(0);
}

} // namespace quillbox
