#pragma once

#include "Quillbox/platform/speech/SpeechService.h"

#include <QLocale>
#include <QVoice>

#include <memory>

class QTextToSpeech;

namespace quillbox {

// The speech service through QTextToSpeech (speech-dispatcher where its plugin is installed), in
// the speech module. QTextToSpeech has no queue: an utterance ends when the state returns to Ready
// after speaking, or on an error. The service is connected on first use, since connecting waits
// for it.
class QtSpeechService : public SpeechService
{
public:
    QtSpeechService(Finished finished, void *context);
    ~QtSpeechService() override;
    QtSpeechService(const QtSpeechService &) = delete;
    QtSpeechService &operator=(const QtSpeechService &) = delete;

    QList<QString> voiceLanguages() override;
    void say(const QString &text, const std::optional<QString> &voiceLanguage) override;
    void stop() override;

private:
    enum class Progress { idle, requested, speaking };

    QTextToSpeech &speech();
    void stateChanged(int state);
    void finish();

    Finished m_finished;
    void *m_context;
    // The service's own choice, restored for texts without a voice of their language.
    QLocale m_defaultLocale;
    QVoice m_defaultVoice;
    Progress m_progress = Progress::idle;
    std::unique_ptr<QTextToSpeech> m_speech;
};

} // namespace quillbox
