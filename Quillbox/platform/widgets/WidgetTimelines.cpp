/*
 * Keeps one process-wide counter that goes up by one per reload request and can be read back.
 */
#include "Quillbox/platform/widgets/WidgetTimelines.h"

namespace quillbox {

WidgetTimelines &WidgetTimelines::shared()
{
    static WidgetTimelines timelines;
    return timelines;
}

void WidgetTimelines::reloadAllTimelines()
{
    ++m_reloadRequests;
}

int WidgetTimelines::reloadRequestCount() const
{
    return m_reloadRequests;
}

} // namespace quillbox
