// Fields whose text has no place on the screen, met in the program itself: a GTK 4 view that refuses
// every extent and tells its frame in window coordinates, and a Qt field that tells its frame and its
// characters in its window's coordinates. Typing into either sends nothing to the gateway and draws no
// status glyph, and the log tells why; a field of the same desktop that places its text is checked.
#include "checker/ui/SignedInCheckerProgram.h"
#include "platform/accessibility/FixtureApplication.h"

#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "Quillbox/platform/display/DesktopCompositor.h"
#include "support/LoopbackGateway.h"
#include "support/ProgramOnDesktop.h"
#include "support/SpinUntil.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;

namespace {

struct Unplaced {
    const char *name;
    const char *program;
    QString field;
    // What the log says of the application.
    QString why;
};

const Unplaced unplaced[] = {
    {"gtk4", QUILLBOX_GTK4_FIXTURE, QStringLiteral("multi"),
     QStringLiteral("refuses to tell where its characters are on the screen")},
    {"qt-window-coordinates", QUILLBOX_QT_FIXTURE, QStringLiteral("misplaced"),
     QStringLiteral("tells a place for its field outside its window")},
};

void PrintTo(const Unplaced &field, std::ostream *out)
{
    *out << field.name;
}

// The status glyph: a small window of the program's, 8 by 22.
bool showsGlyph(qint64 pid)
{
    const QStringList windows = shownWindows(pid, QString());
    return std::any_of(windows.begin(), windows.end(),
                       [](const QString &window) { return windowFrame(window).size() == QSize(8, 22); });
}

class OverlayUnplacedFieldDesktopTest : public testing::TestWithParam<Unplaced>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AtspiSession::ensure());
        ASSERT_NO_FATAL_FAILURE(prepareSignedInCheckerProgram(gateway));
        // The focus is followed from now on, so the fixtures' first focus is heard.
        Mac_FocusedFieldSnapshot::capture();
        ASSERT_TRUE(m_qt.start()) << "the Qt fixture did not start";
        if (QString::fromUtf8(GetParam().program) != QStringLiteral(QUILLBOX_QT_FIXTURE)) {
            m_other.emplace(QString::fromUtf8(GetParam().program));
            ASSERT_TRUE(m_other->start()) << "the fixture did not start";
        }
        ASSERT_TRUE(focus(fixture(), GetParam().field));

        m_program.setProgram(QStringLiteral(QUILLBOX_PROGRAM));
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.start();
        ASSERT_TRUE(spinUntil([&] { return said(QStringLiteral("Quillbox started")); }, 60s)) << m_output.toStdString();
    }
    void TearDown() override
    {
        m_program.terminate();
        if (!m_program.waitForFinished(20'000)) {
            m_program.kill();
            m_program.waitForFinished(10'000);
        }
    }

    FixtureApplication &fixture() { return m_other ? *m_other : m_qt; }
    bool said(const QString &line)
    {
        m_output += QString::fromUtf8(m_program.readAll());
        return m_output.contains(line);
    }
    // Gives the fixture's field the focus, as the desktop then tells it.
    static bool focus(FixtureApplication &application, const QString &field)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (!application.send(QStringLiteral("focus ") + field))
                return false;
            if (spinUntil(
                    [&] {
                        const auto snapshot = Mac_FocusedFieldSnapshot::capture();
                        return snapshot && snapshot->pid == application.pid();
                    },
                    3s))
                return true;
        }
        return false;
    }
    bool reached(const QString &text) const
    {
        const QList<LoopbackGateway::RecordedRequest> requests = gateway.requests();
        return std::any_of(requests.begin(), requests.end(),
                           [&](const auto &request) { return request.body.contains(text.toUtf8()); });
    }

    LoopbackGateway gateway;
    FixtureApplication m_qt{QStringLiteral(QUILLBOX_QT_FIXTURE)};
    std::optional<FixtureApplication> m_other;
    QProcess m_program;
    QString m_output;
};

TEST_P(OverlayUnplacedFieldDesktopTest, TypingIntoItSendsNothingDrawsNothingAndTheLogSaysWhy)
{
    const QString typed = QStringLiteral("Teh unplaced wrld");
    ASSERT_TRUE(fixture().send(QStringLiteral("set %1 %2").arg(GetParam().field, typed)));
    // Before the log has told, a glyph drawn over the screen's corner is the fault itself.
    EXPECT_TRUE(spinUntil([&] { return said(GetParam().why) || showsGlyph(m_program.processId()); }, 60s));
    EXPECT_TRUE(said(GetParam().why)) << m_output.toStdString();
    EXPECT_FALSE(showsGlyph(m_program.processId())) << "the status glyph is drawn";
    ASSERT_TRUE(fixture().send(QStringLiteral("set %1 %2 again").arg(GetParam().field, typed)));
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/checker");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(QGuiApplication::primaryScreen()
                    ->grabWindow(0, 0, 0, 800, 600)
                    .save(QStringLiteral("%1/unplaced-%2-%3.png")
                              .arg(folder, QString::fromUtf8(GetParam().name),
                                   DesktopCompositor::isCompositing() ? QStringLiteral("compositor")
                                                                      : QStringLiteral("no-compositor"))));

    // A field that places its text is checked; by then the unplaced one would long have been.
    ASSERT_TRUE(focus(m_qt, QStringLiteral("single")));
    const QString placed = QStringLiteral("Hello wrld again");
    ASSERT_TRUE(m_qt.send(QStringLiteral("set single ") + placed));
    ASSERT_TRUE(spinUntil([&] { return reached(placed); }, 60s)) << "the placed field was not checked";
    EXPECT_FALSE(reached(typed)) << "the unplaced field's text was sent";
    // Told once, though typed into twice.
    EXPECT_EQ(m_output.count(GetParam().why), 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OverlayUnplacedFieldDesktopTest, testing::ValuesIn(unplaced),
                         [](const testing::TestParamInfo<Unplaced> &info) {
                             return QString::fromUtf8(info.param.name).replace(u'-', u'_').toStdString();
                         });

} // namespace
