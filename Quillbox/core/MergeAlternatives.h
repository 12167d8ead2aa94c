#pragma once

#include "Quillbox/core/MsftAlternative.h"
#include "Quillbox/core/WordAnalysis.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace quillbox {

// The candidates when there are any; otherwise the example translations of the analysis.
QStringList alternativeCandidates(const QStringList &candidates, const std::optional<WordAnalysis> &analysis);

// The alternatives shown beside a translation, in display order: the candidates (or the
// analysis's examples), then the dictionary's display targets, each trimmed, blank ones and
// repeats (ignoring letter case and surrounding white space) left out, and never the current
// translation itself. Not limited in length.
QStringList mergeAlternatives(const QString &currentTranslation, const QStringList &candidates,
                              const std::optional<WordAnalysis> &analysis,
                              const QList<MsftAlternative> &dictionaryEntries);

} // namespace quillbox
