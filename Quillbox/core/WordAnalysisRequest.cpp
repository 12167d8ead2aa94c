/*
 * Writes a word-analysis request as one flat JSON object, with the field names spelled out here
 * and so independent of the member names.
 */
#include "Quillbox/core/WordAnalysisRequest.h"

#include "Quillbox/platform/network/JsonEncoder.h"

namespace quillbox {

void WordAnalysisRequest::encode(JsonEncoder &encoder) const
{
    encoder.beginObject();
    encoder.field(u"word", word);
    encoder.field(u"translation", translation);
    encoder.field(u"sourceLanguage", sourceLanguage);
    encoder.field(u"targetLanguage", targetLanguage);
    encoder.field(u"appLanguage", appLanguage);
    encoder.field(u"installationId", installationId);
    encoder.endObject();
}

} // namespace quillbox
