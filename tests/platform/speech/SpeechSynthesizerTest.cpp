#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "support/FakeSpeechEngine.h"
#include "support/MappedLibraries.h"

#include <gtest/gtest.h>

using namespace quillbox;
using quillbox::test::FakeSpeechEngine;
using Said = FakeSpeechEngine::Said;

namespace {

class SpeechSynthesizerTest : public ::testing::Test
{
protected:
    explicit SpeechSynthesizerTest(QList<QString> voices = {QStringLiteral("en-US"), QStringLiteral("de")})
        : engine(new FakeSpeechEngine(std::move(voices)))
        , synthesizer(std::unique_ptr<SpeechEngine>(engine))
    {
        QObject::connect(&synthesizer, &SpeechSynthesizer::speakingChanged,
                         [this](bool speaking) { speakingChanges.append(speaking); });
    }

    FakeSpeechEngine *engine;
    SpeechSynthesizer synthesizer;
    QList<bool> speakingChanges;
};

// No case of this binary speaks through the system: Qt's speech library is mapped only when speech
// is asked for (tests_platform_speech_service shows that it then speaks).
TEST(SystemSpeechSynthesizer, QtSpeechIsNotLoadedUntilSpeechIsAskedFor)
{
    const std::unique_ptr<SpeechSynthesizer> synthesizer = SpeechSynthesizer::create();
    synthesizer->stop();
    EXPECT_FALSE(synthesizer->isSpeaking());
    EXPECT_FALSE(test::isMapped(QStringLiteral("libQt6TextToSpeech.so")));
    EXPECT_FALSE(test::isMapped(QStringLiteral("libquillbox-speech.so")));
}

TEST_F(SpeechSynthesizerTest, SpeakingTwiceSpeaksBothOneAfterTheOther)
{
    synthesizer.speak(QStringLiteral("Haus"), QStringLiteral("de"));
    synthesizer.speak(QStringLiteral("Haus"), QStringLiteral("de"));
    EXPECT_EQ(engine->said(), (QList<Said>{{"Haus", "de"}}));
    EXPECT_TRUE(synthesizer.isSpeaking());

    engine->finishUtterance();
    EXPECT_EQ(engine->said(), (QList<Said>{{"Haus", "de"}, {"Haus", "de"}}));
    EXPECT_TRUE(synthesizer.isSpeaking());

    engine->finishUtterance();
    EXPECT_FALSE(synthesizer.isSpeaking());
    EXPECT_EQ(speakingChanges, (QList<bool>{true, false}));
    EXPECT_EQ(engine->stopCount(), 0);
}

TEST_F(SpeechSynthesizerTest, StopEndsTheUtteranceAndDropsTheQueue)
{
    synthesizer.speak(QStringLiteral("one"));
    synthesizer.speak(QStringLiteral("two"));
    synthesizer.stop();
    EXPECT_FALSE(synthesizer.isSpeaking());
    EXPECT_EQ(engine->stopCount(), 1);
    EXPECT_EQ(engine->said().size(), 1);

    // Speaking again starts at once with the new text only.
    synthesizer.speak(QStringLiteral("three"));
    EXPECT_EQ(engine->said().last(), (Said{"three", std::nullopt}));
    EXPECT_EQ(speakingChanges, (QList<bool>{true, false, true}));
}

TEST_F(SpeechSynthesizerTest, AnEmptyTextSpeaksNothing)
{
    synthesizer.speak(QString(), QStringLiteral("en"));
    EXPECT_TRUE(engine->said().isEmpty());
    EXPECT_FALSE(synthesizer.isSpeaking());
    // Only an empty text is nothing: white space is handed on as it stands.
    synthesizer.speak(QStringLiteral(" "));
    EXPECT_EQ(engine->said().size(), 1);
}

TEST(SpeechVoiceTest, TheTextsLanguageChoosesAnInstalledVoiceElseTheDefault)
{
    const QList<QString> installed{QStringLiteral("en-GB"), QStringLiteral("pt-BR"), QStringLiteral("pt"),
                                   QStringLiteral("zh-Hans")};
    struct Case {
        const char *code;
        std::optional<QString> voice;
    };
    const Case cases[] = {
        {"pt", QStringLiteral("pt")}, // an exact language before the first regional one
        {"PT ", QStringLiteral("pt")}, // trimmed and lower-cased
        {"en", QStringLiteral("en-GB")}, // the first voice of the language's regions
        {"EN-gb", QStringLiteral("en-GB")}, // a regional code matches its voice
        {"zh", QStringLiteral("zh-Hans")}, // a script subtag counts as a region
        {"e", std::nullopt}, // a prefix must end at a hyphen
        {"fr", std::nullopt}, // no voice: the default voice speaks
        {"", std::nullopt}, // no language: the default voice
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SpeechSynthesizer::speechVoice(QString::fromUtf8(c.code), installed), c.voice);
    }
}

TEST_F(SpeechSynthesizerTest, EachQueuedTextKeepsItsOwnVoice)
{
    synthesizer.speak(QStringLiteral("Haus"), QStringLiteral("de"));
    synthesizer.speak(QStringLiteral("house"), QStringLiteral("en"));
    synthesizer.speak(QStringLiteral("maison"), QStringLiteral("fr"));
    engine->finishUtterance();
    engine->finishUtterance();
    EXPECT_EQ(engine->said(), (QList<Said>{{"Haus", "de"}, {"house", "en-US"}, {"maison", std::nullopt}}));
}

} // namespace
