/*
 * Builds the POST request for a streamed translation. The address is resolved before the body is
 * encoded, so an invalid URL throws before any JSON is written.
 */
#include "Quillbox/core/AIGatewayTranslationClient.h"

#include "Quillbox/core/AIGatewayService.h"

namespace quillbox {

QCoro::Task<URLRequest> AIGatewayTranslationClient::makeRequest(TranslateRequest body, QString idToken) const
{
    const QUrl url
        = AIGatewayService::gatewayURL(AIGatewayService::gatewayBaseAddress(), QStringLiteral("/v2/translate/stream"));
    co_return AIGatewayService::gatewayRequest(url, idToken, JsonEncoder::encode(body),
                                               AIGatewayService::RequestForm::Stream);
}

} // namespace quillbox
