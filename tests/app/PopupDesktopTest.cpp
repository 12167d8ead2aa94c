#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "support/LoopbackGateway.h"
#include "support/ProgramOnDesktop.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

// The road of one translation through the program itself, as a user takes it: the hot key, typing,
// Ctrl+Return, the streamed answer, Copy, Escape and the tray icon.

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using Gateway = LoopbackGateway;

namespace {

class PopupDesktopTest : public testing::Test
{
protected:
    PopupDesktopTest()
    {
        gateway.installAsGateway();
        gateway.on("/v2/translate/stream")
            .stream({Gateway::deltaEvent(QStringLiteral("Hallo")), Gateway::Delay{300ms},
                     Gateway::deltaEvent(QStringLiteral(" Welt")), Gateway::Chunk("event: done\ndata: {}\n\n")});
        gateway.on("/v1/word-analysis").stream({Gateway::Chunk("event: done\ndata: {}\n\n")});
        UserDefaults::standard().setValue(QStringLiteral("sourceLangCode"), QStringLiteral("en"));
        UserDefaults::standard().setValue(QStringLiteral("targetLangCode"), QStringLiteral("de"));
        program.setProgram(QStringLiteral(QUILLBOX_PROGRAM));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start();
    }
    ~PopupDesktopTest() override
    {
        program.kill();
        program.waitForFinished(10'000);
    }

    // The hot key is grabbed once start-up reaches it; press until the popup maps.
    bool showPopup(qint64 pid)
    {
        return spinUntil(
                   [&] {
                       if (!popupIsMapped(pid))
                           xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+t")});
                       return spinUntil([&] { return popupIsMapped(pid); }, 2s);
                   },
                   60s)
            && spinUntil([&] { return elementNamed(pid, QStringLiteral("translator.popup")).has_value(); }, 30s);
    }

    bool waitForOutput(const QString &text)
    {
        return spinUntil(
            [&] {
                output += QString::fromUtf8(program.readAllStandardOutput());
                return output.contains(text);
            },
            30s);
    }

    // Opens the popup once the program has started, then waits for the caret in the editor.
    void openPopup()
    {
        ASSERT_TRUE(AtspiSession::ensure());
        ASSERT_TRUE(waitForOutput(QStringLiteral("Quillbox started"))) << output.toStdString();
        const qint64 pid = program.processId();
        ASSERT_TRUE(showPopup(pid));
        ASSERT_TRUE(spinUntil([&] { return isFocused(pid, QStringLiteral("translate.input")); }, 30s));
    }

    // Types the text and translates it with Ctrl+Return, until the whole answer shows.
    void translate(const QString &text)
    {
        const qint64 pid = program.processId();
        ASSERT_TRUE(translateInPopup(pid, text));
        ASSERT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("Hallo Welt")).has_value(); }, 30s));
    }

    Gateway gateway;
    QProcess program;
    QString output;
};

TEST_F(PopupDesktopTest, OneTranslationFromTheHotKeyToTheClipboard)
{
    ASSERT_TRUE(AtspiSession::ensure());
    ASSERT_TRUE(waitForOutput(QStringLiteral("Quillbox started"))) << output.toStdString();
    const qint64 pid = program.processId();

    ASSERT_TRUE(showPopup(pid));
    for (const char *identifier : {"translate.input", "translate.button", "explain.button"})
        EXPECT_TRUE(elementNamed(pid, QString::fromLatin1(identifier))) << identifier;

    // The caret is in the editor when the popup shows.
    ASSERT_TRUE(spinUntil([&] { return isFocused(pid, QStringLiteral("translate.input")); }, 30s));
    ASSERT_TRUE(translateInPopup(pid, QStringLiteral("Hello world")));

    // The first delta shows before the stream ends, then the whole answer.
    ASSERT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("Hallo")).has_value(); }, 30s));
    ASSERT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("Hallo Welt")).has_value(); }, 30s));
    ASSERT_FALSE(gateway.requests().isEmpty());
    EXPECT_TRUE(gateway.requests().first().body.contains("Hello world"));

    EXPECT_TRUE(clickUntil(pid, QStringLiteral("Copy"), [] {
        return QGuiApplication::clipboard()->text() == QStringLiteral("Hallo Welt");
    })) << QGuiApplication::clipboard()->text().toStdString();

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(spinUntil([&] { return !popupIsMapped(pid); }, 30s)) << "Escape closes the popup";

    // The tray icon toggles the popup.
    const std::optional<QRect> icon = trayIconFrame(pid);
    ASSERT_TRUE(icon) << "no tray icon";
    ASSERT_TRUE(clickAt(icon->center()));
    EXPECT_TRUE(spinUntil([&] { return popupIsMapped(pid); }, 30s)) << "a click on the tray icon opens the popup";
    ASSERT_TRUE(clickAt(icon->center()));
    EXPECT_TRUE(spinUntil([&] { return !popupIsMapped(pid); }, 30s)) << "a second click closes it";
}

TEST_F(PopupDesktopTest, TheMenuOpensSettingsAndLibraryALanguageIsFoundByTypingAndQuitEnds)
{
    ASSERT_TRUE(AtspiSession::ensure());
    ASSERT_TRUE(waitForOutput(QStringLiteral("Quillbox started"))) << output.toStdString();
    const qint64 pid = program.processId();

    struct Case {
        const char *entry;
        // What the opened window exposes.
        const char *window;
    };
    for (const Case c : {Case{"Settings...", "Settings sections"}, Case{"Library", "library.window"}}) {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(showPopup(pid));
        ASSERT_TRUE(clickElement(pid, QStringLiteral("Menu")));
        ASSERT_TRUE(clickElement(pid, QString::fromLatin1(c.entry)));
        EXPECT_TRUE(spinUntil([&] { return elementNamed(pid, QString::fromLatin1(c.window)).has_value(); }, 30s));
        EXPECT_TRUE(spinUntil([&] { return !popupIsMapped(pid); }, 30s)) << "opening a window closes the popup";
        // The window manager activates the new window in its own time: a popup shown before that would lose
        // the keyboard to it and close.
        EXPECT_TRUE(spinUntil(
            [&] {
                const std::optional<QString> owner = toolOutput(
                    QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")});
                return owner && owner->toLongLong() == pid;
            },
            30s))
            << "the opened window is active";
    }

    // The search field has the keyboard as soon as the dropdown opens.
    ASSERT_TRUE(showPopup(pid));
    ASSERT_TRUE(spinUntil([&] { return isFocused(pid, QStringLiteral("translate.input")); }, 30s));
    ASSERT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Hello")}));
    ASSERT_TRUE(clickElement(pid, QStringLiteral("German")));
    ASSERT_TRUE(spinUntil([&] { return isFocused(pid, QStringLiteral("Search language")); }, 30s));
    ASSERT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("fren")}));
    ASSERT_TRUE(spinUntil([&] { return !elementNamed(pid, QStringLiteral("Dutch")).has_value(); }, 30s))
        << "the search filtered the list";
    ASSERT_TRUE(clickElement(pid, QStringLiteral("French")));
    EXPECT_TRUE(spinUntil([&] { return !elementNamed(pid, QStringLiteral("Search language")).has_value(); }, 30s))
        << "the pick closed the dropdown";
    EXPECT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("French")).has_value(); }, 30s))
        << "on the pill";
    EXPECT_TRUE(spinUntil([&] { return !gateway.requests().isEmpty(); }, 30s)) << "the new language translates";

    ASSERT_TRUE(clickElement(pid, QStringLiteral("Menu")));
    // Quitting may take a while under load; the entry is clicked again only while it is still shown.
    EXPECT_TRUE(clickUntil(pid, QStringLiteral("Quit"),
                           [&] { return program.state() == QProcess::NotRunning || program.waitForFinished(100); }));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(PopupDesktopTest, TheImprovePillOpensItsPanelUnderATranslation)
{
    gateway.on("/v1/word-analysis") = {};
    gateway.on("/v1/word-analysis")
        .stream({Gateway::deltaEvent(QStringLiteral("- Hallo<<<SECTION>>>A plain greeting.<<<SECTION>>>1. hello")),
                 Gateway::Chunk("event: done\ndata: {}\n\n")});
    gateway.on("/v2/grammar")
        .respond(200, R"({"text":"This is wrong.","changes":[{"type":"spelling","text":"Ths → This"}]})");
    openPopup();
    const qint64 pid = program.processId();
    translate(QStringLiteral("Ths is wrong"));
    // The popup grows, and may move, as the analysis comes in.
    ASSERT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("A plain greeting.")).has_value(); }, 30s));

    ASSERT_TRUE(clickUntil(pid, QStringLiteral("Improve - check grammar & suggest better wording"),
                           [&] { return elementNamed(pid, QStringLiteral("Improve suggestions")).has_value(); }));
    EXPECT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("This is wrong.")).has_value(); }, 30s))
        << "the rewrite shows";
    EXPECT_TRUE(elementNamed(pid, QStringLiteral("Ths → This"))) << "and its change";
}

TEST_F(PopupDesktopTest, TheCameraOpensTheImageWindowOnADraggedRegionAndLeavesTheClipboardAlone)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's earlier text"));
    openPopup();
    const qint64 pid = program.processId();
    const std::optional<QRect> camera = settledFrame(pid, QStringLiteral("Translate a region of the screen"));
    ASSERT_TRUE(camera);
    ASSERT_TRUE(clickAt(camera->center()));
    EXPECT_TRUE(spinUntil([&] { return !popupIsMapped(pid); }, 30s)) << "the popup closes first";
    ASSERT_TRUE(
        spinUntil([&] { return elementNamed(pid, QStringLiteral("Select a region to translate")).has_value(); }, 30s));
    ASSERT_TRUE(
        xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("mousedown"),
                 QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("150"),
                 QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("200"), QStringLiteral("mouseup"),
                 QStringLiteral("1")}));
    EXPECT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("Image Translation")).has_value(); }, 30s))
        << "the image window opens on the region";
    EXPECT_FALSE(elementNamed(pid, QStringLiteral("Select a region to translate"))) << "the picker is gone";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's earlier text"));
}

} // namespace
