#pragma once

#include "Quillbox/platform/speech/SpeechEngine.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <optional>

namespace quillbox::test {

// A speech service that speaks nothing: it records what it is asked to say and ends the current
// utterance when the test says so.
class FakeSpeechEngine : public SpeechEngine
{
    Q_OBJECT
    Q_DISABLE_COPY(FakeSpeechEngine)

public:
    struct Said {
        QString text;
        std::optional<QString> voiceLanguage;
        bool operator==(const Said &) const = default;
    };

    explicit FakeSpeechEngine(QList<QString> voiceLanguages = {}, QObject *parent = nullptr);

    QList<QString> voiceLanguages() const override;
    void say(const QString &text, const std::optional<QString> &voiceLanguage) override;
    void stop() override;

    const QList<Said> &said() const;
    bool isSpeaking() const;
    int stopCount() const;
    // Ends the utterance being spoken, as the service does when it has read it out.
    void finishUtterance();

private:
    QList<QString> m_voiceLanguages;
    QList<Said> m_said;
    bool m_isSpeaking = false;
    int m_stopCount = 0;
};

} // namespace quillbox::test
