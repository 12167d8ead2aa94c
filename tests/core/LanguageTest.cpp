/*
 * Pins the contents, order and code shapes of the language table, and the lookup that turns a code
 * into a display name. The table tests walk the rows and then compare chosen ones by index, so
 * inserting or moving a row means updating the indices and counts here. The name tests go through
 * Language and, in one case, through a translator installed in the application.
 */
#include "Quillbox/core/Language.h"
#include "Quillbox/core/LanguageTable.h"

#include <QCoreApplication>
#include <QSet>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace quillbox;

namespace quillbox {
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AvailableLanguage. A failed comparison then prints, for example, "af Afrikaans -", where the
// dash marks a missing market code.
void PrintTo(const AvailableLanguage &language, std::ostream *out)
{
    *out << language.code.toStdString() << ' ' << language.name.toStdString() << ' '
         << language.marketCode.value_or(QStringLiteral("-")).toStdString();
}
} // namespace quillbox

namespace {

// Translates the one German name, in the language context only.
class GermanNames : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QLatin1String(context) == QLatin1String("Language") && QLatin1String(sourceText) == QLatin1String("German"))
            return QStringLiteral("Deutsch");
        // A null string tells Qt that this translator has no entry, so the source text is used.
        return {};
    }
    // A QTranslator without a loaded file counts as empty, and installTranslator() returns false
    // for an empty one.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(LanguageTable, HoldsEveryRowOnceInItsOrder)
{
    const auto &table = languageTable();
    // Must abort on a mismatch, because the checks below index up to row 132.
    ASSERT_EQ(table.size(), 133);

    QSet<QString> codes;
    int marketCodes = 0;
    for (qsizetype row = 0; row < table.size(); ++row) {
        const AvailableLanguage &language = table.at(row);
        SCOPED_TRACE(language.code.toStdString());
        EXPECT_FALSE(language.code.isEmpty());
        EXPECT_FALSE(language.name.isEmpty());
        EXPECT_FALSE(codes.contains(language.code));
        codes.insert(language.code);
        if (language.marketCode)
            ++marketCodes;
        // Rows 1 to 131 are alphabetical by English name.
        if (row > 0 && row < 131) {
            // Compares rows 1 to 130, counted from zero, with their predecessors. The last two,
            // Hebrew and a second Javanese, stand after Zulu and would break the order. Being
            // strict, the check also rules out equal names within the sorted part.
            EXPECT_LT(table.at(row - 1).name, language.name);
        }
    }
    EXPECT_EQ(marketCodes, 17);
    for (const char *missing : {"zh-CN", "zh", "iw", "nb", ""})
        EXPECT_FALSE(codes.contains(QString::fromLatin1(missing))) << missing;

    EXPECT_EQ(table.first(), (AvailableLanguage{"af", "Afrikaans", std::nullopt}));
    EXPECT_EQ(table.at(19), (AvailableLanguage{"zh-TW", "Chinese (Traditional)", QStringLiteral("zh-HK")}));
    EXPECT_EQ(table.at(40), (AvailableLanguage{"el", "Greek", std::nullopt}));
    EXPECT_EQ(table.at(56), (AvailableLanguage{"jw", "Javanese", std::nullopt}));
    EXPECT_EQ(table.at(92), (AvailableLanguage{"pt", "Portuguese", QStringLiteral("pt-BR")}));
    EXPECT_EQ(table.at(130), (AvailableLanguage{"zu", "Zulu", std::nullopt}));
    EXPECT_EQ(table.at(131), (AvailableLanguage{"he", "Hebrew", std::nullopt}));
    EXPECT_EQ(table.at(132), (AvailableLanguage{"jv", "Javanese", std::nullopt}));
}

TEST(LanguageTable, CodesHaveTheDocumentedShapes)
{
    QStringList threeLetters;
    QStringList subtagged;
    for (const AvailableLanguage &language : languageTable()) {
        // The hyphen is tested before the length, so "mni-Mtei" counts as subtagged. Whatever
        // reaches the last branch must have two letters.
        if (language.code.contains(QLatin1Char('-')))
            subtagged << language.code;
        else if (language.code.size() == 3)
            threeLetters << language.code;
        else
            EXPECT_EQ(language.code.size(), 2) << language.code.toStdString();
    }
    // The expected codes are in table order, which follows the English names. That is why "ckb"
    // comes after "kri".
    EXPECT_EQ(threeLetters,
              QStringList({"bho", "ceb", "doi", "gom", "haw", "hmn", "ilo", "kri", "ckb", "mai", "lus", "nso"}));
    EXPECT_EQ(subtagged, QStringList({"zh-TW", "mni-Mtei"}));
}

TEST(Language, LocalizedNameFindsTheRowByExactCode)
{
    struct Case {
        std::optional<QString> code;
        std::optional<QString> name;
    };
    // Two codes may share a name, as "jv" and "jw" do. "EN" and " en" find nothing, since case is
    // not folded and blanks are not trimmed. An empty and a missing code both give no name.
    const Case cases[] = {
        {QStringLiteral("jv"), QStringLiteral("Javanese")},
        {QStringLiteral("jw"), QStringLiteral("Javanese")},
        {QStringLiteral("zh-TW"), QStringLiteral("Chinese (Traditional)")},
        {QStringLiteral("mni-Mtei"), QStringLiteral("Manipuri (Meitei Mayek)")},
        {QStringLiteral("he"), QStringLiteral("Hebrew")},
        {QStringLiteral("zh-CN"), std::nullopt},
        {QStringLiteral("nb"), std::nullopt},
        {QStringLiteral("iw"), std::nullopt},
        {QStringLiteral("EN"), std::nullopt},
        {QStringLiteral(" en"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(Language(c.code).localizedName(), c.name);
    }
}

TEST(Language, LocalizedNameUsesTheInstalledTranslation)
{
    GermanNames translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    EXPECT_EQ(Language(QStringLiteral("de")).localizedName(), QStringLiteral("Deutsch"));
    // Names without a translation stay English.
    EXPECT_EQ(Language(QStringLiteral("fr")).localizedName(), QStringLiteral("French"));
    // An installed translator acts on the whole process, so it is taken out again to leave English
    // names for later tests.
    QCoreApplication::removeTranslator(&translator);
}
