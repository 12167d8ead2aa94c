#pragma once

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
};

} // namespace quillbox
