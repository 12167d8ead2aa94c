/*
 * Speaks one utterance at a time through a QTextToSpeech made on first use, and tells the owner of
 * its end through a plain callback. say() marks the utterance requested, a Speaking state moves it
 * on to speaking, and the next Ready or an error leads to finish(). An idle progress means that no
 * end is owed to the owner.
 */
#include "Quillbox/platform/speech/QtSpeechService.h"

#include <QLoggingCategory>
#include <QTextToSpeech>
#include <QTimer>

#include <algorithm>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(speechLog, "platform.speech")

std::unique_ptr<QTextToSpeech> makeTextToSpeech()
{
    const QString preferred = QStringLiteral("speechd");
    if (QTextToSpeech::availableEngines().contains(preferred))
        return std::make_unique<QTextToSpeech>(preferred);
    return std::make_unique<QTextToSpeech>();
}

} // namespace

QtSpeechService::QtSpeechService(Finished finished, void *context)
    : m_finished(finished)
    , m_context(context)
{
}

QtSpeechService::~QtSpeechService()
{
    // No state change of its own ending reaches this half-destroyed service.
    if (m_speech)
        m_speech->disconnect();
}

QTextToSpeech &QtSpeechService::speech()
{
    if (m_speech)
        return *m_speech;
    m_speech = makeTextToSpeech();
    // Read before any say() can change them, so that later restores return to the service's own
    // choice.
    m_defaultLocale = m_speech->locale();
    m_defaultVoice = m_speech->voice();
    // The speech object is its own context object, since this class is no QObject; the connections
    // go when it is destroyed.
    QObject::connect(m_speech.get(), &QTextToSpeech::stateChanged, m_speech.get(),
                     [this](QTextToSpeech::State state) { stateChanged(state); });
    QObject::connect(m_speech.get(), &QTextToSpeech::errorOccurred, m_speech.get(),
                     [this](QTextToSpeech::ErrorReason, const QString &message) {
                         qCWarning(speechLog) << "Speech failed:" << message;
                         // One failure can arrive both here and as an Error state. Whichever comes
                         // first sets the progress to idle, so the owner hears of one end, not
                         // two.
                         if (m_progress != Progress::idle)
                             finish();
                     });
    return *m_speech;
}

QList<QString> QtSpeechService::voiceLanguages()
{
    QList<QString> languages;
    for (const QLocale &locale : speech().availableLocales()) {
        const QString name = locale.bcp47Name();
        // Locales that share a BCP 47 name are listed once, at the place of the first.
        if (!languages.contains(name))
            languages.append(name);
    }
    return languages;
}

void QtSpeechService::say(const QString &text, const std::optional<QString> &voiceLanguage)
{
    QTextToSpeech &speech = this->speech();
    if (speech.state() == QTextToSpeech::Error) {
        qCWarning(speechLog) << "No speech service:" << speech.errorString();
        // Ends after the caller returns, as a spoken utterance would.
        QTimer::singleShot(0, &speech, [this] { m_finished(m_context); });
        return;
    }
    if (voiceLanguage) {
        const QList<QLocale> locales = speech.availableLocales();
        // Compares the same names that voiceLanguages() hands out, so a name taken from there
        // finds the first locale that bears it.
        const auto found = std::find_if(locales.begin(), locales.end(),
                                        [&](const QLocale &locale) { return locale.bcp47Name() == *voiceLanguage; });
        if (found != locales.end() && speech.locale() != *found)
            speech.setLocale(*found);
    } else if (speech.locale() != m_defaultLocale || speech.voice() != m_defaultVoice) {
        speech.setLocale(m_defaultLocale);
        // Comes after the locale, because changing the locale can change the voice too.
        speech.setVoice(m_defaultVoice);
    }
    // Set before the call, since a Speaking state that met an idle progress would be ignored and
    // the utterance's end never reported.
    m_progress = Progress::requested;
    speech.say(text);
}

void QtSpeechService::stop()
{
    // Idle comes first, so that a Ready caused by stopping is not reported as an end.
    m_progress = Progress::idle;
    if (m_speech)
        m_speech->stop();
}

void QtSpeechService::stateChanged(int state)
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

void QtSpeechService::finish()
{
    // Reset before the callback, which may start the next utterance at once; resetting afterwards
    // would wipe out that one's requested state.
    m_progress = Progress::idle;
    m_finished(m_context);
}

} // namespace quillbox

extern "C" quillbox::SpeechService *quillbox_create_speech_service(quillbox::SpeechService::Finished finished,
                                                                   void *context)
{
    return new quillbox::QtSpeechService(finished, context);
}
