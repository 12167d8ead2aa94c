#pragma once

#include "Quillbox/core/AIGatewayWordAnalysisClient.h"
#include "Quillbox/core/WordAnalysis.h"

#include <QString>

#include <optional>

namespace quillbox {

// The gateway's word analysis is plain text: up to three sections separated by "<<<SECTION>>>":
// bulleted example translations, the free-text analysis, numbered possible meanings. A text
// still arriving parses too; a marker received only in part stays in the section before it.
// Pure and stateless, so it may run again on the whole text after every streamed piece.
AIGatewayWordAnalysisClient::Response parseAnalysisSections(const QString &text);

// The finished analysis of a whole text, each example with the analysed source text as its
// original; nothing when the text holds no analysis, example or meaning.
std::optional<WordAnalysis> makeWordAnalysis(const QString &rawText, const QString &sourceText);

} // namespace quillbox
