// The writing checker of the program itself in a Wayland session: it follows a field of an X11
// application (through Xwayland) as on an X11 desktop, and when a native Wayland application takes the
// focus it leaves nothing of its own on the screen, draws nothing over the Wayland window, and says why
// in its log once per application.
#include "checker/ui/SignedInCheckerProgram.h"
#include "platform/accessibility/FixtureApplication.h"

#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "support/CompositorKeyboard.h"
#include "support/LoopbackGateway.h"
#include "support/NativeWaylandWindow.h"
#include "support/ProgramOnDesktop.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;

namespace {

const QString notCheckedLine = QStringLiteral("runs natively on Wayland");

class OverlayProgramWaylandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AtspiSession::ensure());
        ASSERT_NO_FATAL_FAILURE(prepareSignedInCheckerProgram(gateway));

        // The Qt fixture is an X11 client of Xwayland, as the program makes itself; the GTK windows are
        // native Wayland ones.
        qputenv("QT_QPA_PLATFORM", "xcb");
        const bool started = m_fixture.start();
        qunsetenv("QT_QPA_PLATFORM");
        ASSERT_TRUE(started) << "the fixture did not start";
        ASSERT_TRUE(spinUntil(
            [&] {
                m_fixture.send(QStringLiteral("focus single"));
                const auto snapshot = Mac_FocusedFieldSnapshot::capture();
                return snapshot && snapshot->pid == m_fixture.pid();
            },
            30s));

        m_program.setProgram(QStringLiteral(QUILLBOX_PROGRAM));
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.start();
        ASSERT_TRUE(spinUntil([&] { return output().contains(QStringLiteral("Quillbox started")); }, 60s))
            << output().toStdString();
    }
    void TearDown() override
    {
        m_program.terminate();
        if (!m_program.waitForFinished(20'000)) {
            m_program.kill();
            m_program.waitForFinished(10'000);
        }
    }

    QString output()
    {
        m_output += QString::fromUtf8(m_program.readAll());
        return m_output;
    }
    // The program's windows that the X server shows: the overlay, the glyph, the card.
    QStringList programWindows() { return shownWindows(m_program.processId(), QString()); }
    bool overlayShown()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        for (const QString &id : programWindows()) {
            if (windowFrame(id).size() == screen.size())
                return true;
        }
        return false;
    }

    LoopbackGateway gateway;
    // With a keyboard on the seat, the compositor focuses a window as it opens.
    CompositorKeyboard m_keyboard;
    FixtureApplication m_fixture{QStringLiteral(QUILLBOX_QT_FIXTURE)};
    QProcess m_program;
    QString m_output;
};

TEST_F(OverlayProgramWaylandTest, ANativeWaylandWindowTakingTheFocusLeavesNothingOfOursOnTheScreen)
{
    // A misspelt word in the X11 field gets its squiggle: the overlay, screen-sized, is shown over it.
    ASSERT_TRUE(m_fixture.send(QStringLiteral("set single Hello wrld again")));
    ASSERT_TRUE(spinUntil([&] { return overlayShown(); }, 60s)) << "no squiggle over the X11 field";

    // A native Wayland window takes the focus: nothing of ours stays, and nothing comes over it.
    {
        NativeWaylandWindow window(QStringLiteral("Native editor"));
        ASSERT_TRUE(spinUntil([&] { return window.hasFocus(); }, 30s)) << window.output().toStdString();
        EXPECT_TRUE(spinUntil([&] { return programWindows().isEmpty(); }, 30s))
            << "still shown: " << programWindows().join(u' ').toStdString();
        ASSERT_TRUE(spinUntil([&] { return output().contains(notCheckedLine); }, 30s))
            << output().toStdString() << window.output().toStdString();
        // A second window of the same application: the log has told of it already.
        NativeWaylandWindow second(QStringLiteral("Second editor"));
        ASSERT_TRUE(spinUntil([&] { return second.hasFocus(); }, 30s)) << second.output().toStdString();
        EXPECT_TRUE(programWindows().isEmpty()) << "shown again: " << programWindows().join(u' ').toStdString();
    }
    EXPECT_EQ(output().count(notCheckedLine), 1) << output().toStdString();
}

} // namespace
