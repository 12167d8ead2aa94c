/*
 * Writes the chat body as one JSON object with its turns nested inside. Fields go out in the order
 * of the calls, and each beginObject needs its endObject.
 */
#include "Quillbox/core/ChatRequest.h"

#include "Quillbox/platform/network/JsonEncoder.h"

namespace quillbox {

void ChatRequest::Message::encode(JsonEncoder &encoder) const
{
    encoder.beginObject();
    encoder.field(u"role", role);
    encoder.field(u"content", content);
    encoder.endObject();
}

void ChatRequest::encode(JsonEncoder &encoder) const
{
    encoder.beginObject();
    encoder.field(u"messages", messages);
    encoder.field(u"mode", chatModeName(mode));
    encoder.field(u"installationId", installationId);
    encoder.endObject();
}

} // namespace quillbox
