/*
 * Speaks two short texts through the speech engine, with a private PulseAudio server playing into
 * a null sink. The fixture starts that server and points PULSE_SERVER at its socket before any
 * engine exists. The test waits for the socket, hands both texts to the synthesizer and compares
 * the engine's finished count with the synthesizer's speaking changes. The fixture's destructor
 * then ends the speech service and the sound server.
 */
#include "Quillbox/platform/speech/TextToSpeechEngine.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "support/MappedLibraries.h"
#include "support/SpinUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

using namespace quillbox;

// libspeechd reads the voice list with strstr on the whole remaining reply, which the address
// sanitizer's range check turns quadratic: thousands of espeak-ng voices then take minutes.
extern "C" const char *__asan_default_options()
{
    return "intercept_strstr=0";
}

namespace {

// A PulseAudio server with a null sink in the test's private runtime folder, so speech-dispatcher
// has somewhere to play to; both servers are ended by their pids.
class TextToSpeechEngineTest : public ::testing::Test
{
protected:
    TextToSpeechEngineTest()
    {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        m_socket = runtime + QStringLiteral("/quillbox-test-pulse");
        m_pulse.setProgram(QStandardPaths::findExecutable(QStringLiteral("pulseaudio")));
        m_pulse.setArguments({QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                              QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=quiet"),
                              QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix socket=") + m_socket});
        m_pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_pulse.start();
        // Set in this process's own environment, so that what is started from here later inherits
        // it; it has to happen before the engine is created.
        qputenv("PULSE_SERVER", "unix:" + m_socket.toUtf8());
        m_speechdPidFile = runtime + QStringLiteral("/speech-dispatcher/pid/speech-dispatcher.pid");
    }
    ~TextToSpeechEngineTest() override
    {
        // The speech service is no child of m_pulse, so its pid file is the way to reach it. A
        // missing file means there is nothing to end. Unreadable text converts to 0, which must
        // not reach kill: pid 0 would signal this whole process group.
        QFile pidFile(m_speechdPidFile);
        if (pidFile.open(QIODevice::ReadOnly)) {
            const pid_t pid = pidFile.readAll().trimmed().toInt();
            if (pid > 0)
                ::kill(pid, SIGTERM);
        }
        m_pulse.terminate();
        if (!m_pulse.waitForFinished(5000))
            m_pulse.kill();
    }
    bool pulseIsUp() const
    {
        // A started process is not yet a listening one: the socket file appears only after the
        // server has loaded its protocol module.
        return test::spinUntil([&] { return QFile::exists(m_socket); }, std::chrono::seconds(20));
    }

    QProcess m_pulse;
    QString m_socket;
    QString m_speechdPidFile;
};

TEST_F(TextToSpeechEngineTest, TheSystemServiceSpeaksTwoTextsOneAfterTheOther)
{
    ASSERT_TRUE(m_pulse.waitForStarted(10000)) << "pulseaudio is missing";
    ASSERT_TRUE(pulseIsUp());
    auto *engine = new TextToSpeechEngine;
    int finished = 0;
    QObject::connect(engine, &SpeechEngine::utteranceFinished, [&] { ++finished; });
    // The synthesizer takes ownership of the engine here; the raw pointer is kept only to ask for
    // the voices.
    SpeechSynthesizer synthesizer(std::unique_ptr<SpeechEngine>{engine});
    QList<bool> speaking;
    QObject::connect(&synthesizer, &SpeechSynthesizer::speakingChanged, [&](bool value) { speaking.append(value); });

    const QList<QString> languages = engine->voiceLanguages();
    ASSERT_FALSE(languages.isEmpty()) << "no voices: is speech-dispatcher-espeak-ng installed?";
    // Opened by the first question, beside this program as beside Quillbox.
    EXPECT_TRUE(test::isMapped(QStringLiteral("libquillbox-speech.so")));
    EXPECT_TRUE(test::isMapped(QStringLiteral("libQt6TextToSpeech.so")));
    EXPECT_TRUE(SpeechSynthesizer::speechVoice(QStringLiteral("de"), languages));

    synthesizer.speak(QStringLiteral("one"), QStringLiteral("en"));
    // Handed over while the first text is still pending, so isSpeaking has to cover both texts.
    synthesizer.speak(QStringLiteral("zwei"), QStringLiteral("de"));
    EXPECT_TRUE(synthesizer.isSpeaking());
    ASSERT_TRUE(test::spinUntil([&] { return !synthesizer.isSpeaking(); }, std::chrono::seconds(90)));
    EXPECT_EQ(finished, 2);
    // Two utterances finish but speaking changes just twice: true at the first text, false after
    // the last, with no false in between.
    EXPECT_EQ(speaking, (QList<bool>{true, false}));
}

} // namespace
