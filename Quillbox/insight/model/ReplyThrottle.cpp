/*
 * Measures the interval from the last shown delta, so held-back ones never postpone the next.
 */
#include "Quillbox/insight/model/ReplyThrottle.h"

namespace quillbox {

bool ReplyThrottle::shouldShow(const QDateTime &now)
{
    const bool show = !m_lastShown || m_lastShown->msecsTo(now) >= interval.count();
    if (show)
        m_lastShown = now;
    m_hasUnshownText = !show;
    return show;
}

} // namespace quillbox
