/*
 * Writes the three request texts as one JSON object, each under a key named like its field.
 */
#include "Quillbox/core/GrammarRequest.h"

#include "Quillbox/platform/network/JsonEncoder.h"

namespace quillbox {

void GrammarRequest::encode(JsonEncoder &encoder) const
{
    encoder.beginObject();
    encoder.field(u"text", text);
    encoder.field(u"language", language);
    encoder.field(u"installationId", installationId);
    encoder.endObject();
}

} // namespace quillbox
