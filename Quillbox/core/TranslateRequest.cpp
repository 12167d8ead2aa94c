/*
 * Writes a translation request as one flat JSON object; the literals are the names sent, so
 * renaming a member must not change them.
 */
#include "Quillbox/core/TranslateRequest.h"

#include "Quillbox/platform/network/JsonEncoder.h"

namespace quillbox {

void TranslateRequest::encode(JsonEncoder &encoder) const
{
    encoder.beginObject();
    encoder.field(u"text", text);
    encoder.field(u"fromLanguage", fromLanguage);
    encoder.field(u"toLanguage", toLanguage);
    encoder.field(u"translationStyle", translationStyle);
    encoder.field(u"installationId", installationId);
    encoder.endObject();
}

} // namespace quillbox
