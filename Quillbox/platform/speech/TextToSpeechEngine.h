#pragma once

#include "Quillbox/platform/speech/SpeechEngine.h"

#include <QLocale>
#include <QVoice>

class QTextToSpeech;

namespace quillbox {

// The system's speech service through QTextToSpeech (speech-dispatcher where its plugin is
// installed). QTextToSpeech has no queue: an utterance ends when the state returns to Ready
// after speaking, or on an error. The service is connected on first use, since connecting
// waits for it.
class TextToSpeechEngine : public SpeechEngine
{
    Q_OBJECT
    Q_DISABLE_COPY(TextToSpeechEngine)

public:
    explicit TextToSpeechEngine(QObject *parent = nullptr);
    ~TextToSpeechEngine() override;

    QList<QString> voiceLanguages() const override;
    void say(const QString &text, const std::optional<QString> &voiceLanguage) override;
    void stop() override;

private:
    enum class Progress { idle, requested, speaking };

    QTextToSpeech &speech() const;
    void stateChanged(int state);
    void finish();

    mutable QTextToSpeech *m_speech = nullptr;
    // The service's own choice, restored for texts without a voice of their language.
    mutable QLocale m_defaultLocale;
    mutable QVoice m_defaultVoice;
    Progress m_progress = Progress::idle;
};

} // namespace quillbox
