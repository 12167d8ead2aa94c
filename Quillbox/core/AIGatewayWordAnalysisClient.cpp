/*
 * Builds the streamed word-analysis request from a body and an ID token the caller already holds;
 * an address or encoding error reaches whoever awaits the task.
 */
#include "Quillbox/core/AIGatewayWordAnalysisClient.h"

#include "Quillbox/core/AIGatewayService.h"

namespace quillbox {

QCoro::Task<URLRequest> AIGatewayWordAnalysisClient::makeRequest(WordAnalysisRequest body, QString idToken) const
{
    const QUrl url
        = AIGatewayService::gatewayURL(AIGatewayService::gatewayBaseAddress(), QStringLiteral("/v1/word-analysis"));
    co_return AIGatewayService::gatewayRequest(url, idToken, JsonEncoder::encode(body),
                                               AIGatewayService::RequestForm::Stream);
}

} // namespace quillbox
