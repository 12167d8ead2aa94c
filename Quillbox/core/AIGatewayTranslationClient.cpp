#include "Quillbox/core/AIGatewayTranslationClient.h"

#include "Quillbox/core/AIGatewayService.h"
#include "Quillbox/core/TranslateRequest.h"

namespace quillbox {

QCoro::Task<URLRequest> AIGatewayTranslationClient::makeRequest(QString text, QString fromLanguage, QString toLanguage,
                                                                QString translationStyle, QString installationId,
                                                                QString idToken) const
{
    const QUrl url
        = AIGatewayService::gatewayURL(AIGatewayService::gatewayBaseAddress(), QStringLiteral("/v2/translate/stream"));
    const TranslateRequest body{text, fromLanguage, toLanguage, translationStyle, installationId};
    co_return AIGatewayService::gatewayRequest(url, idToken, JsonEncoder::encode(body),
                                               AIGatewayService::RequestForm::Stream);
}

} // namespace quillbox
