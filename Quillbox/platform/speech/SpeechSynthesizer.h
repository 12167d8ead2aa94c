#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quillbox {

class SpeechEngine;

// Reads texts aloud one after the other: speaking while an utterance is spoken queues the new
// one behind it. Each text is spoken in an installed voice of its language when there is one,
// else in the system's default voice. GUI thread only.
class SpeechSynthesizer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SpeechSynthesizer)
    Q_PROPERTY(bool isSpeaking READ isSpeaking NOTIFY speakingChanged)

public:
    explicit SpeechSynthesizer(std::unique_ptr<SpeechEngine> engine, QObject *parent = nullptr);
    ~SpeechSynthesizer() override;

    // Over the system's speech service.
    static std::unique_ptr<SpeechSynthesizer> create();

    // An empty text does nothing; an empty language code speaks in the default voice.
    void speak(const QString &text, const QString &languageCode = {});
    // Ends the current utterance and drops the queued ones.
    void stop();
    // From the first speak until the last queued utterance ends or stop().
    bool isSpeaking() const;

    // The installed voice language for a code: the code trimmed and lower-cased, matched exactly
    // first, then the first language that begins with it and a hyphen; none for the default voice.
    static std::optional<QString> speechVoice(const QString &languageCode, const QList<QString> &voiceLanguages);

Q_SIGNALS:
    void speakingChanged(bool speaking);

private:
    struct Utterance {
        QString text;
        std::optional<QString> voiceLanguage;
    };

    void speakNext();
    void setSpeaking(bool speaking);

    std::unique_ptr<SpeechEngine> m_engine;
    QList<Utterance> m_queue;
    bool m_isSpeaking = false;
};

} // namespace quillbox
