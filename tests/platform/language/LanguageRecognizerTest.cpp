#include "Quillbox/platform/language/LanguageRecognizer.h"
#include "support/MappedLibraries.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// The only case of this binary that detects a language, so that what is mapped before it is what
// the program starts with, in any order. The guesses themselves are tested with the checker's
// language detection.
TEST(LanguageRecognizer, CLD2IsLoadedByTheFirstGuessNotWithTheProgram)
{
    EXPECT_FALSE(test::isMapped(QStringLiteral("libcld2.so")));
    EXPECT_FALSE(test::isMapped(QStringLiteral("libquillbox-language-detection.so")));

    const QList<LanguageHypothesis> hypotheses = LanguageRecognizer::hypotheses(
        QStringLiteral("The weather is lovely today, so we are going for a long walk along the river."), 3);
    ASSERT_FALSE(hypotheses.isEmpty());
    EXPECT_EQ(hypotheses.constFirst().language, QStringLiteral("en"));
    EXPECT_GT(hypotheses.constFirst().probability, 0.9);
    EXPECT_TRUE(test::isMapped(QStringLiteral("libcld2.so")));
    EXPECT_TRUE(test::isMapped(QStringLiteral("libquillbox-language-detection.so")));
}

} // namespace
