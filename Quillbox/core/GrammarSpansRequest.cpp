/*
 * Writes the request as one JSON object whose keys match the field names.
 */
#include "Quillbox/core/GrammarSpansRequest.h"

#include "Quillbox/platform/network/JsonEncoder.h"

namespace quillbox {

void GrammarSpansRequest::encode(JsonEncoder &encoder) const
{
    encoder.beginObject();
    encoder.field(u"text", text);
    encoder.field(u"language", language);
    encoder.field(u"appLanguage", appLanguage);
    encoder.field(u"spellingHints", spellingHints);
    encoder.field(u"customRules", customRules);
    // Without a context the key is left out entirely; an empty but present context is still
    // written.
    if (context)
        encoder.field(u"context", *context);
    encoder.field(u"installationId", installationId);
    encoder.endObject();
}

} // namespace quillbox
