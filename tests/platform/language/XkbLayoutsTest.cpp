/*
 * Tests how the keyboard layouts named in an X root window property are parsed, and how a layout
 * is turned into languages. The parser is given raw bytes, so no display is needed. The look-ups
 * use the rules installed on the machine.
 */
#include "Quillbox/platform/language/XkbLayoutRegistry.h"
#include "Quillbox/platform/language/XkbRulesNames.h"
#include "support/NeededLibraries.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

// The bytes of a literal with its NULs, without the one the compiler adds.
template<qsizetype N>
QByteArray bytes(const char (&literal)[N])
{
    // N counts the closing NUL, so "a\0b" has N = 4 and gives 3 bytes. Building from the pointer
    // alone would stop at the first inner NUL.
    return QByteArray(literal, N - 1);
}

TEST(XkbRulesNames, ReadsTheLayoutsAndVariantsOfTheRootProperty)
{
    struct Case {
        const char *name;
        QByteArray property;
        std::optional<XkbRulesNames> names;
    };
    // The fields are rules, model, layouts, variants and options, divided by NULs. Variants match
    // layouts by position and are filled up with empty ones: "fr,gb" with "bepo" gives bepo for fr
    // and none for gb.
    const Case cases[] = {
        {"one layout", bytes("evdev\0pc105\0us\0\0\0"), XkbRulesNames{"evdev", "pc105", {"us"}, {""}, ""}},
        {"layouts with variants and options", bytes("evdev\0pc105\0us,de,ru\0,neo,\0grp:alt_shift_toggle\0"),
         XkbRulesNames{"evdev", "pc105", {"us", "de", "ru"}, {"", "neo", ""}, "grp:alt_shift_toggle"}},
        {"fewer variants than layouts, no final NUL", bytes("base\0pc104\0fr,gb\0bepo"),
         XkbRulesNames{"base", "pc104", {"fr", "gb"}, {"bepo", ""}, ""}},
        {"no layout", bytes("evdev\0pc105\0\0\0\0"), std::nullopt},
        {"empty property", QByteArray(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XkbRulesNames::parse(c.property), c.names);
    }
}

// The registry and its XML parser are loaded by the first look-up, not with the program.
TEST(XkbLayoutRegistry, IsNotLoadedWithTheProgram)
{
    const QStringList needed = test::neededLibraries();
    // Guards the loop below, which would prove nothing on an empty list.
    EXPECT_FALSE(needed.isEmpty());
    for (const QString &library : needed)
        EXPECT_FALSE(library.startsWith(QLatin1String("libxkbregistry"))) << library.toStdString();
}

TEST(XkbLayoutRegistry, GivesTheLanguagesOfALayoutAsTwoLetterCodes)
{
    struct Case {
        const char *layout;
        const char *variant;
        QString firstLanguage;
    };
    const Case cases[] = {
        {"us", "", "en"},     {"de", "", "de"},    {"ru", "", "ru"},
        {"fr", "bepo", "fr"}, {"de", "neo", "de"}, {"no-such-layout", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        const QStringList languages = XkbLayoutRegistry::languages(
            QStringLiteral("evdev"), QString::fromLatin1(c.layout), QString::fromLatin1(c.variant));
        // value(0) gives an empty string for an empty list, so the unknown layout needs no case of
        // its own.
        EXPECT_EQ(languages.value(0), c.firstLanguage);
    }
    EXPECT_TRUE(XkbLayoutRegistry::languages(QStringLiteral("no-such-rules"), QStringLiteral("us"), {}).isEmpty());
}

} // namespace
} // namespace quillbox
