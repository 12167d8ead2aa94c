#pragma once

#include "Quillbox/core/MsftAlternative.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

class MsftDictionaryLookup;
struct TranslatedText;

// Decides whether a finished translation is short enough for a dictionary lookup and gives its caller
// the alternatives on the GUI thread.
class WordService
{
public:
    struct Lookup {
        QList<MsftAlternative> alternatives;
        // A lookup was due but brought no answer (no service key, a transport, encoding or decoding
        // failure, a status outside 2xx): the empty list says nothing about the text.
        bool failed = false;
    };

    static constexpr int maximumLookupLength = 50;

    explicit WordService(MsftDictionaryLookup &lookup);
    WordService(const WordService &) = delete;
    WordService &operator=(const WordService &) = delete;

    // Over MsftDictionaryLookup::shared().
    static WordService &shared();

    // Ends always at a later turn of the GUI thread's event loop, never inline: with the lookup's
    // outcome, or with an empty list and no request when the translation does not qualify (which is
    // no failure).
    QCoro::Task<Lookup> lookupAlternatives(TranslatedText text);

    // A target code is present and not empty, and the trimmed source has at most 50 user-perceived
    // characters and no line feed.
    static bool qualifies(const QString &trimmedSource, const std::optional<QString> &targetCode);

private:
    MsftDictionaryLookup &m_lookup;
};

} // namespace quillbox
