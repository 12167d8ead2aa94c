#pragma once

#include "Quillbox/platform/language/InputSources.h"

#include <QSet>
#include <QString>

#include <optional>

namespace quillbox {

// Which language a field is written in, kept within the languages the user plausibly writes:
// those of the keyboard layouts and the first preferred language. Stateless: every call reads
// the layouts and preferences afresh.

// The language code of a locale identifier ("en-US" and "en_GB" give "en"); none without one.
std::optional<QString> languageCodeOfIdentifier(const QString &identifier);
// The English name of a language code with each word capitalised ("German"); "English" when
// there is none.
QString englishLanguageName(const QString &code);

QSet<QString> keyboardLanguageCodes();
// "en" when no language is preferred.
QString preferredLanguageCode();
std::optional<QString> inputSourceLanguageCode(const InputSource &source);
// The language of the current keyboard layout; the preferred language without one.
QString keyboardLanguageCode();
// The language of the text; a long text is read through a sample of 16,384 UTF-16 units spread
// evenly over it.
QString detectLanguage(const QString &text);
// The program's display language; "en" when none.
QString appLanguageCode();
// True when a gateway message is most likely in another language than the program's.
bool messageNeedsLocalization(const QString &message, const QString &appLanguageCode);

} // namespace quillbox
