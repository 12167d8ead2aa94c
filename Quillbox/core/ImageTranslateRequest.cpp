/*
 * Writes the texts, the target language and the installation identifier as one JSON object, the
 * texts under a single key.
 */
#include "Quillbox/core/ImageTranslateRequest.h"

#include "Quillbox/platform/network/JsonEncoder.h"

namespace quillbox {

void ImageTranslateRequest::encode(JsonEncoder &encoder) const
{
    encoder.beginObject();
    encoder.field(u"texts", texts);
    encoder.field(u"toLanguage", toLanguage);
    encoder.field(u"installationId", installationId);
    encoder.endObject();
}

} // namespace quillbox
