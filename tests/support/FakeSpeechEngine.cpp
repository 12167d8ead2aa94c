/*
 * Keeps a list of what it was asked to say and a speaking flag: say() sets the flag, stop() clears
 * it without a signal, and finishUtterance() clears it and emits utteranceFinished().
 */
#include "support/FakeSpeechEngine.h"

namespace quillbox::test {

FakeSpeechEngine::FakeSpeechEngine(QList<QString> voiceLanguages, QObject *parent)
    : SpeechEngine(parent)
    , m_voiceLanguages(std::move(voiceLanguages))
{
}

QList<QString> FakeSpeechEngine::voiceLanguages() const
{
    return m_voiceLanguages;
}

void FakeSpeechEngine::say(const QString &text, const std::optional<QString> &voiceLanguage)
{
    // The real services cut off an utterance still being spoken: the synthesizer must not ask.
    EXPECT_FALSE(m_isSpeaking) << "asked to say \"" << text.toStdString() << "\" while speaking";
    m_said.append({text, voiceLanguage});
    m_isSpeaking = true;
}

void FakeSpeechEngine::stop()
{
    // Calls made while idle count too.
    ++m_stopCount;
    m_isSpeaking = false;
}

const QList<FakeSpeechEngine::Said> &FakeSpeechEngine::said() const
{
    return m_said;
}

bool FakeSpeechEngine::isSpeaking() const
{
    return m_isSpeaking;
}

int FakeSpeechEngine::stopCount() const
{
    return m_stopCount;
}

void FakeSpeechEngine::finishUtterance()
{
    if (!m_isSpeaking)
        return;
    // Cleared before the signal, so a slot may call say() for the next text at once without
    // failing its check.
    m_isSpeaking = false;
    Q_EMIT utteranceFinished();
}

} // namespace quillbox::test
