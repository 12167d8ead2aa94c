#include "Quillbox/core/AIGatewayWordAnalysisClient.h"

#include "Quillbox/core/AIGatewayService.h"
#include "Quillbox/core/WordAnalysisRequest.h"

namespace quillbox {

QCoro::Task<URLRequest> AIGatewayWordAnalysisClient::makeRequest(QString word, QString translation,
                                                                 QString sourceLanguage, QString targetLanguage,
                                                                 QString appLanguage, QString installationId,
                                                                 QString idToken) const
{
    const QUrl url
        = AIGatewayService::gatewayURL(AIGatewayService::gatewayBaseAddress(), QStringLiteral("/v1/word-analysis"));
    const WordAnalysisRequest body{word, translation, sourceLanguage, targetLanguage, appLanguage, installationId};
    co_return AIGatewayService::gatewayRequest(url, idToken, JsonEncoder::encode(body),
                                               AIGatewayService::RequestForm::Stream);
}

} // namespace quillbox
