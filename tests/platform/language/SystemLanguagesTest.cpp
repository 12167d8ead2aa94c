/*
 * Checks which translations are offered to the user, given the files in a folder and the LANGUAGE
 * and LANG variables. Each case sets both variables anew, because they hold for the whole process
 * and would otherwise leak into the next.
 */
#include "Quillbox/platform/language/SystemLanguages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

TEST(SystemLanguages, TheProgramSpeaksTheTranslationsBesideItInTheUsersOrder)
{
    // The build puts English, which carries the plural forms, where the program loads it from.
    EXPECT_TRUE(QFile::exists(SystemLanguages::translationsFolder() + QStringLiteral("/quillbox_en.qm")));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char *name : {"quillbox_en.qm", "quillbox_de.qm", "quillbox_pt_BR.qm", "other_fr.qm"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        // Opening for writing creates an empty file, which is enough here: only the names decide
        // the result.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char *language;
        const char *lang;
        QStringList localizations;
    };
    // LANGUAGE goes before LANG, so in the second case German is not offered although its file
    // exists. French is skipped there because only other_fr.qm carries it, and with no match at
    // all English remains.
    const Case cases[] = {
        {nullptr, "de_DE.UTF-8", {"de"}},
        {"pt_BR:fr:en", "de_DE.UTF-8", {"pt-BR", "en"}},
        {nullptr, "fr_FR.UTF-8", {"en"}},
        {nullptr, "C", {"en"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        if (c.language)
            qputenv("LANGUAGE", c.language);
        else
            qunsetenv("LANGUAGE");
        qputenv("LANG", c.lang);
        EXPECT_EQ(SystemLanguages::preferredLocalizations(folder.path()), c.localizations);
    }
    qunsetenv("LANGUAGE");
    qputenv("LANG", "en_US.UTF-8");
}

} // namespace
