#pragma once

#include "Quillbox/core/TranslateRequest.h"
#include "Quillbox/platform/network/URLRequest.h"

#include <QCoroTask>
#include <QString>

namespace quillbox {

// The client of the gateway's streamed translation.
class AIGatewayTranslationClient
{
public:
    // The streamed request for "/v2/translate/stream", in the gateway's stream form; throws
    // AIGatewayError::invalidURL or the body's encoding error.
    QCoro::Task<URLRequest> makeRequest(TranslateRequest body, QString idToken) const;
};

} // namespace quillbox
