#pragma once

#include "Quillbox/core/WordAnalysisRequest.h"
#include "Quillbox/platform/network/URLRequest.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace quillbox {

// The client of the gateway's streamed word analysis.
class AIGatewayWordAnalysisClient
{
public:
    // The parsed sections of a streamed word-analysis text, made by parseAnalysisSections.
    struct Response {
        // The example translations, one per bulleted line of the first section.
        QStringList translations;
        // The second section, trimmed.
        QString analysis;
        // The possible meanings, one per numbered line of the third section.
        QStringList meanings;

        bool operator==(const Response &) const = default;
    };

    // The streamed request for "/v1/word-analysis", in the gateway's stream form; throws
    // AIGatewayError::invalidURL or the body's encoding error.
    QCoro::Task<URLRequest> makeRequest(WordAnalysisRequest body, QString idToken) const;
};

} // namespace quillbox
