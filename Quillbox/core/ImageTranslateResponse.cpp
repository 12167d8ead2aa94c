/*
 * Decodes a list of original and translated text pairs, with every key required.
 */
#include "Quillbox/core/ImageTranslateResponse.h"

#include "Quillbox/platform/network/JsonDecoder.h"

namespace quillbox {

ImageTranslateResponseItem ImageTranslateResponseItem::fromJson(const JsonDecoder &decoder)
{
    // Both values are strings in member order; swapping them would still compile and exchange
    // original and translation.
    return {decoder.required<QString>(QStringLiteral("original")),
            decoder.required<QString>(QStringLiteral("translated"))};
}

ImageTranslateResponse ImageTranslateResponse::fromJson(const JsonDecoder &decoder)
{
    return {decoder.required<QList<ImageTranslateResponseItem>>(QStringLiteral("translations"))};
}

} // namespace quillbox
