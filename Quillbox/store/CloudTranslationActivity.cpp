/*
 * Turns the field map of one hourly counter document into a typed value: the three counter fields
 * are demanded and the two dates may be absent, so a caller gets a complete counter or an
 * exception.
 */
#include "Quillbox/store/CloudTranslationActivity.h"

#include "Quillbox/platform/cloud/CloudFieldReader.h"

namespace quillbox {

CloudTranslationActivity CloudTranslationActivity::fromFields(const CloudFields &fields)
{
    const CloudFieldReader reader(fields);
    CloudTranslationActivity activity;
    activity.dayKey = reader.requiredString(QStringLiteral("dayKey"));
    activity.hour = reader.requiredInteger(QStringLiteral("hour"));
    activity.count = reader.requiredInteger(QStringLiteral("count"));
    activity.createdAt = reader.optionalDate(QStringLiteral("createdAt"));
    activity.updatedAt = reader.optionalDate(QStringLiteral("updatedAt"));
    return activity;
}

} // namespace quillbox
