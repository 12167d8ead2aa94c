#pragma once

#include "Quillbox/platform/speech/SpeechEngine.h"

#include <memory>

namespace quillbox {

class SpeechService;

// The system's speech service through the speech module (QTextToSpeech, speech-dispatcher where its
// plugin is installed), which is opened, and the service connected, when speech is first asked for:
// neither Qt's speech library nor the service is loaded with the program. Where the module cannot
// be opened (logged once) there are no voices and every utterance ends unspoken.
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
    // Null where the module cannot be opened.
    SpeechService *service() const;

    mutable std::unique_ptr<SpeechService> m_service;
    mutable bool m_opened = false;
};

} // namespace quillbox
