/*
 * Queues texts and hands them to the engine one by one. speak() starts the chain, and each
 * utteranceFinished runs speakNext() until the queue is empty; the speaking flag tells speak()
 * whether the chain is already running.
 */
#include "Quillbox/platform/speech/SpeechSynthesizer.h"

#include "Quillbox/platform/speech/SpeechEngine.h"
#include "Quillbox/platform/speech/TextToSpeechEngine.h"

namespace quillbox {

SpeechSynthesizer::SpeechSynthesizer(std::unique_ptr<SpeechEngine> engine, QObject *parent)
    : QObject(parent)
    , m_engine(std::move(engine))
{
    connect(m_engine.get(), &SpeechEngine::utteranceFinished, this, &SpeechSynthesizer::speakNext);
}

SpeechSynthesizer::~SpeechSynthesizer()
{
    // Disconnected before stopping, so that no signal starts a queued text during destruction.
    m_engine->disconnect(this);
    if (m_isSpeaking)
        m_engine->stop();
}

std::unique_ptr<SpeechSynthesizer> SpeechSynthesizer::create()
{
    return std::make_unique<SpeechSynthesizer>(std::make_unique<TextToSpeechEngine>());
}

void SpeechSynthesizer::speak(const QString &text, const QString &languageCode)
{
    if (text.isEmpty())
        return;
    // The voice is chosen on queueing, not when the text's turn comes.
    m_queue.append({text, speechVoice(languageCode, m_engine->voiceLanguages())});
    if (m_isSpeaking)
        return;
    setSpeaking(true);
    speakNext();
}

void SpeechSynthesizer::stop()
{
    m_queue.clear();
    if (!m_isSpeaking)
        return;
    m_engine->stop();
    setSpeaking(false);
}

bool SpeechSynthesizer::isSpeaking() const
{
    return m_isSpeaking;
}

std::optional<QString> SpeechSynthesizer::speechVoice(const QString &languageCode, const QList<QString> &voiceLanguages)
{
    const QString key = languageCode.trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    for (const QString &language : voiceLanguages) {
        if (language.toLower() == key)
            return language;
    }
    // The hyphen keeps "en" from matching "eng". With voices "de" and "en-GB", the code " EN "
    // finds no exact match, then "en-" selects "en-GB".
    const QString prefix = key + u'-';
    for (const QString &language : voiceLanguages) {
        if (language.toLower().startsWith(prefix))
            return language;
    }
    return std::nullopt;
}

void SpeechSynthesizer::speakNext()
{
    if (m_queue.isEmpty()) {
        setSpeaking(false);
        return;
    }
    const Utterance next = m_queue.takeFirst();
    m_engine->say(next.text, next.voiceLanguage);
}

void SpeechSynthesizer::setSpeaking(bool speaking)
{
    if (m_isSpeaking == speaking)
        return;
    // Stored before the signal, so that slots calling isSpeaking() see the new value.
    m_isSpeaking = speaking;
    Q_EMIT speakingChanged(speaking);
}

} // namespace quillbox
