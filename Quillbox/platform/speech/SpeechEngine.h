#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quillbox {

// A system speech service that speaks one utterance at a time. SpeechSynthesizer queues on top.
class SpeechEngine : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SpeechEngine)

public:
    explicit SpeechEngine(QObject *parent = nullptr);
    ~SpeechEngine() override;

    // The languages of the installed voices (BCP 47 names), in the order the service gives them.
    virtual QList<QString> voiceLanguages() const = 0;
    // Speaks in a voice of the language, or in the service's default voice when none is given.
    // Ends with utteranceFinished, also when it fails.
    virtual void say(const QString &text, const std::optional<QString> &voiceLanguage) = 0;
    // Ends the utterance being spoken without an utteranceFinished.
    virtual void stop() = 0;

Q_SIGNALS:
    void utteranceFinished();
};

} // namespace quillbox
