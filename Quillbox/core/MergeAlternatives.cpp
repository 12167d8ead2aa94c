#include "Quillbox/core/MergeAlternatives.h"

#include "Quillbox/core/UnicodeText.h"

#include <QSet>

#include <utility>

namespace quillbox {

QStringList alternativeCandidates(const QStringList &candidates, const std::optional<WordAnalysis> &analysis)
{
    if (!candidates.isEmpty())
        return candidates;
    QStringList examples;
    if (analysis) {
        for (const TranslationExample &example : analysis->translationExamples)
            examples.append(example.translation);
    }
    return examples;
}

QStringList mergeAlternatives(const QString &currentTranslation, const QStringList &candidates,
                              const std::optional<WordAnalysis> &analysis,
                              const QList<MsftAlternative> &dictionaryEntries)
{
    // Lower-cased without a locale, then composed, so that equivalent spellings are one key.
    const auto keyOf = [](const QString &trimmed) { return canonicalForm(trimmed.toLower()); };

    QSet<QString> seen;
    // Keyed at the first candidate only: while a translation streams there is none, and keying the
    // whole text for every delta would cost as much as the text.
    bool currentSeen = false;
    QStringList result;
    const auto take = [&](const QString &text) {
        const QString trimmed = trimmedWhiteSpaceAndLineBreaks(text);
        if (trimmed.isEmpty())
            return;
        if (!std::exchange(currentSeen, true)) {
            if (const QString current = trimmedWhiteSpaceAndLineBreaks(currentTranslation); !current.isEmpty())
                seen.insert(keyOf(current));
        }
        const QString key = keyOf(trimmed);
        if (seen.contains(key))
            return;
        seen.insert(key);
        result.append(trimmed);
    };
    for (const QString &candidate : alternativeCandidates(candidates, analysis))
        take(candidate);
    for (const MsftAlternative &entry : dictionaryEntries) {
        for (const MsftAlternativeItem &item : entry.translations)
            take(item.displayTarget);
    }
    return result;
}

} // namespace quillbox
