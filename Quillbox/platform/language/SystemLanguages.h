#pragma once

#include <QString>
#include <QStringList>

namespace quillbox {

// The languages the user prefers and the program speaks, read afresh from the environment on
// every call.
class SystemLanguages
{
public:
    // Locale identifiers such as "de_DE" or "pt", most preferred first, as gettext reads them:
    // LANGUAGE's list (unless the locale is C), else LC_ALL, LC_MESSAGES or LANG. Empty for the C
    // locale.
    static QStringList preferredLanguages();
    // Where the program's translations are: translations/ beside the program.
    static QString translationsFolder();
    // The program's localizations (English, its own language, and each translation in the folder)
    // in the user's order of preference; "en" when none is preferred.
    static QStringList preferredLocalizations(const QString &folder = translationsFolder());
};

} // namespace quillbox
