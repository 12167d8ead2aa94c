#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillbox {

// The system's speech service as the speech module (libquillbox-speech.so, over QTextToSpeech)
// gives it to TextToSpeechEngine, which opens the module when speech is first asked for. Wholly
// inline, so that the module needs nothing of the program's. One utterance at a time; GUI thread.
class SpeechService
{
public:
    // Called when an utterance ends, spoken or failed, never from within say().
    using Finished = void (*)(void *context);

    virtual ~SpeechService() = default;

    // The languages of the installed voices (BCP 47 names), in the order the service gives them.
    virtual QList<QString> voiceLanguages() = 0;
    // Speaks in a voice of the language, or in the service's default voice when none is given.
    virtual void say(const QString &text, const std::optional<QString> &voiceLanguage) = 0;
    // Ends the utterance being spoken without a Finished.
    virtual void stop() = 0;
};

} // namespace quillbox

// The module's one entry point: the service, connected on first use since connecting waits for it.
// The caller owns it; finished is called with context.
extern "C" quillbox::SpeechService *quillbox_create_speech_service(quillbox::SpeechService::Finished finished,
                                                                   void *context);
