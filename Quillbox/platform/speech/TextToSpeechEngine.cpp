/*
 * Forwards speech calls to a service created by the speech module and turns its plain callback
 * into the utteranceFinished signal. The service is made through service() on first need and kept
 * for the engine's life.
 */
#include "Quillbox/platform/speech/TextToSpeechEngine.h"

#include "Quillbox/platform/loader/ModuleEntryPoint.h"
#include "Quillbox/platform/speech/SpeechService.h"

#include <QTimer>

namespace quillbox {

namespace {

constinit ModuleEntryPoint<decltype(quillbox_create_speech_service)>
    createSpeechService("libquillbox-speech.so", "Speech", "quillbox_create_speech_service");

} // namespace

TextToSpeechEngine::TextToSpeechEngine(QObject *parent)
    : SpeechEngine(parent)
{
}

TextToSpeechEngine::~TextToSpeechEngine() = default;

SpeechService *TextToSpeechEngine::service() const
{
    if (m_opened)
        return m_service.get();
    // Set before the attempt, so that a failure is remembered and later calls return null without
    // trying again.
    m_opened = true;
    if (auto *createService = createSpeechService.get()) {
        // service() is const because voiceLanguages() is, but the callback needs a mutable engine
        // to emit its signal.
        auto *self = const_cast<TextToSpeechEngine *>(this);
        m_service.reset(createService(
            [](void *context) { Q_EMIT static_cast<TextToSpeechEngine *>(context)->utteranceFinished(); }, self));
    }
    return m_service.get();
}

QList<QString> TextToSpeechEngine::voiceLanguages() const
{
    SpeechService *service = this->service();
    return service ? service->voiceLanguages() : QList<QString>{};
}

void TextToSpeechEngine::say(const QString &text, const std::optional<QString> &voiceLanguage)
{
    if (SpeechService *service = this->service()) {
        service->say(text, voiceLanguage);
        return;
    }
    // Ends after the caller returns, as a spoken utterance would.
    QTimer::singleShot(0, this, [this] { Q_EMIT utteranceFinished(); });
}

void TextToSpeechEngine::stop()
{
    // Reads the member rather than service(), so that stopping before any speech does not open the
    // module.
    if (m_service)
        m_service->stop();
}

} // namespace quillbox
