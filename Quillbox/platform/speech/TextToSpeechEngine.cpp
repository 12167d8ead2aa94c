#include "Quillbox/platform/speech/TextToSpeechEngine.h"

#include <QLoggingCategory>
#include <QTextToSpeech>
#include <QTimer>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(speechLog, "platform.speech")

QTextToSpeech *makeTextToSpeech(QObject *parent)
{
    const QString preferred = QStringLiteral("speechd");
    if (QTextToSpeech::availableEngines().contains(preferred))
        return new QTextToSpeech(preferred, parent);
    return new QTextToSpeech(parent);
}

} // namespace

TextToSpeechEngine::TextToSpeechEngine(QObject *parent)
    : SpeechEngine(parent)
{
}

TextToSpeechEngine::~TextToSpeechEngine() = default;

QTextToSpeech &TextToSpeechEngine::speech() const
{
    if (m_speech)
        return *m_speech;
    auto *self = const_cast<TextToSpeechEngine *>(this);
    m_speech = makeTextToSpeech(self);
    m_defaultLocale = m_speech->locale();
    m_defaultVoice = m_speech->voice();
    connect(m_speech, &QTextToSpeech::stateChanged, self,
            [self](QTextToSpeech::State state) { self->stateChanged(state); });
    connect(m_speech, &QTextToSpeech::errorOccurred, self, [self](QTextToSpeech::ErrorReason, const QString &message) {
        qCWarning(speechLog) << "Speech failed:" << message;
        if (self->m_progress != Progress::idle)
            self->finish();
    });
    return *m_speech;
}

QList<QString> TextToSpeechEngine::voiceLanguages() const
{
    QList<QString> languages;
    for (const QLocale &locale : speech().availableLocales()) {
        const QString name = locale.bcp47Name();
        if (!languages.contains(name))
            languages.append(name);
    }
    return languages;
}

void TextToSpeechEngine::say(const QString &text, const std::optional<QString> &voiceLanguage)
{
    QTextToSpeech &speech = this->speech();
    if (speech.state() == QTextToSpeech::Error) {
        qCWarning(speechLog) << "No speech service:" << speech.errorString();
        // Ends after the caller returns, as a spoken utterance would.
        QTimer::singleShot(0, this, [this] { Q_EMIT utteranceFinished(); });
        return;
    }
    if (voiceLanguage) {
        const QList<QLocale> locales = speech.availableLocales();
        const auto found = std::find_if(locales.begin(), locales.end(),
                                        [&](const QLocale &locale) { return locale.bcp47Name() == *voiceLanguage; });
        if (found != locales.end() && speech.locale() != *found)
            speech.setLocale(*found);
    } else if (speech.locale() != m_defaultLocale || speech.voice() != m_defaultVoice) {
        speech.setLocale(m_defaultLocale);
        speech.setVoice(m_defaultVoice);
    }
    m_progress = Progress::requested;
    speech.say(text);
}

void TextToSpeechEngine::stop()
{
    m_progress = Progress::idle;
    if (m_speech)
        m_speech->stop();
}

void TextToSpeechEngine::stateChanged(int state)
{
    switch (state) {
    case QTextToSpeech::Speaking:
        if (m_progress == Progress::requested)
            m_progress = Progress::speaking;
        break;
    case QTextToSpeech::Ready:
        // A Ready that arrives before this utterance began belongs to the one stopped before it.
        if (m_progress == Progress::speaking)
            finish();
        break;
    case QTextToSpeech::Error:
        if (m_progress != Progress::idle)
            finish();
        break;
    default:
        break;
    }
}

void TextToSpeechEngine::finish()
{
    m_progress = Progress::idle;
    Q_EMIT utteranceFinished();
}

} // namespace quillbox
