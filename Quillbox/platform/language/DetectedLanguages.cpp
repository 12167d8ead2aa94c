/*
 * Runs CLD2 once over plain UTF-8 text and packs its usable answers into the caller's struct.
 */
#include "Quillbox/platform/language/DetectedLanguages.h"

// compact_lang_det.h names FILE without including its header.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

extern "C" bool quillbox_detect_languages(const char *utf8, int size, quillbox::DetectedLanguages *found)
{
    CLD2::Language languages[3] = {CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE};
    int percents[3] = {};
    double scores[3] = {};
    int textBytes = 0;
    bool reliable = false;
    int validPrefix = 0;
    const CLD2::CLDHints hints{nullptr, "", CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8, size, true, &hints, CLD2::kCLDFlagBestEffort, languages, percents,
                                            scores, nullptr, &textBytes, &reliable, &validPrefix);
    // The accepted prefix falls short of size when CLD2 stops at a byte it refuses. Returning
    // before found is touched keeps the caller's values.
    if (validPrefix < size)
        return false;
    *found = {};
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        // Skipped slots leave no gap: if slot 0 is unknown and slot 1 is English, "en" lands in
        // codes[0], so a reader can stop at the first null code.
        if (languages[i] == CLD2::UNKNOWN_LANGUAGE || languages[i] == CLD2::TG_UNKNOWN_LANGUAGE || percents[i] <= 0)
            continue;
        found->codes[count] = CLD2::LanguageCode(languages[i]);
        found->percents[count] = percents[i];
        ++count;
    }
    found->reliable = reliable;
    return true;
}
