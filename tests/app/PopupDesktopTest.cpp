#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/display/DesktopCompositor.h"
#include "support/AtspiTreeReader.h"
#include "support/LoopbackGateway.h"
#include "support/ProgramOnDesktop.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"
#include "support/TabWalk.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

// The road of one translation through the program itself, as a user takes it: the hot key, typing,
// Ctrl+Return, the streamed answer, Copy, Escape and the tray icon.

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using Gateway = LoopbackGateway;

namespace {

AccessibleControl settingsSections()
{
    return QStringLiteral("Settings sections");
}

// Dark text on a light card at the top left of the screen, kept above every window of the program and never
// taking the keyboard: a picture whose content the test knows.
class TextCard
{
public:
    TextCard()
    {
        m_label.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | Qt::WindowDoesNotAcceptFocus);
        m_label.setAttribute(Qt::WA_ShowWithoutActivating);
        m_label.setWindowTitle(QStringLiteral("Capture card"));
        m_label.setAlignment(Qt::AlignCenter);
        m_label.setStyleSheet(QStringLiteral("QLabel { background: white; color: black; font-size: 48px; }"));
        m_label.setGeometry(60, 60, 900, 160);
    }

    // Shows the line; its frame once the screen shows it as the card draws it, none before the time is up.
    std::optional<QRect> show(const QString &line)
    {
        m_label.setText(line);
        m_label.show();
        const QImage drawn = m_label.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect frame;
        const bool shown = spinUntil(
            [&] {
                const QStringList windows
                    = shownWindows(QCoreApplication::applicationPid(), QStringLiteral("^Capture card$"));
                frame = windows.isEmpty() ? QRect() : windowFrame(windows.first());
                if (frame.size() != drawn.size())
                    return false;
                const QImage screen = QGuiApplication::primaryScreen()
                                          ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                                          .toImage()
                                          .convertToFormat(QImage::Format_RGB32);
                return screen == drawn;
            },
            30s);
        return shown ? std::optional(frame) : std::nullopt;
    }

private:
    QLabel m_label;
};

// A green window over the whole screen, below every window of the program and never taking the keyboard:
// what a window's transparent corners show.
class Backdrop
{
public:
    static constexpr QRgb green = 0xff00a050;

    Backdrop()
    {
        m_window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        m_window.setAttribute(Qt::WA_ShowWithoutActivating);
        m_window.setWindowTitle(QStringLiteral("Backdrop"));
        m_window.setStyleSheet(QStringLiteral("QWidget { background: #00a050; }"));
        m_window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

    // Whether the screen shows it before the time is up.
    bool show()
    {
        m_window.show();
        return spinUntil([] { return screenPicture(QRect(0, 0, 1, 1)).pixel(0, 0) == green; }, 30s);
    }

    static QImage screenPicture(const QRect &area)
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

private:
    QWidget m_window;
};

// The library window's content: the settings sidebar has a page tab of that name too.
AccessibleControl libraryView()
{
    return {QStringLiteral("filler"), QStringLiteral("Library")};
}

constexpr const char *settingsTitle = "^Quillbox Settings$";
constexpr const char *libraryTitle = "^Library$";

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
        // QUILLBOX_PROGRAM_WRAPPER runs the program under a command such as a memory checker's:
        // "valgrind --log-file=/tmp/quillbox.%p.valgrind".
        const QStringList wrapper = QProcess::splitCommand(qEnvironmentVariable("QUILLBOX_PROGRAM_WRAPPER"));
        wrapped = !wrapper.isEmpty();
        program.setProgram(wrapped ? wrapper.first() : QStringLiteral(QUILLBOX_PROGRAM));
        if (wrapped)
            program.setArguments(wrapper.mid(1) << QStringLiteral(QUILLBOX_PROGRAM));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start();
    }
    ~PopupDesktopTest() override
    {
        // A wrapper reports once the program has ended by a signal it can see.
        if (wrapped && program.state() != QProcess::NotRunning) {
            program.terminate();
            program.waitForFinished(300'000);
        }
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
            && spinUntil([&] { return elementNamed(pid, popupRoot()).has_value(); }, 30s);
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

    // Opens the popup once the program has started, then waits for the caret in the editor. A popup that loses the
    // keyboard closes, as it does on a click elsewhere; under load the program's window fronted last was seen to take
    // the keyboard back just after the popup showed, so the hot key is pressed again when the popup closed unfocused.
    void openPopup()
    {
        ASSERT_TRUE(AtspiSession::ensure());
        ASSERT_TRUE(waitForOutput(QStringLiteral("Quillbox started"))) << output.toStdString();
        const qint64 pid = program.processId();
        const auto focused = [&] { return isFocused(pid, popupEditor()); };
        ASSERT_TRUE(spinUntil(
            [&] {
                return showPopup(pid) && spinUntil([&] { return focused() || !popupIsMapped(pid); }, 30s) && focused();
            },
            120s))
            << shownWindows(pid, QString()).join(QLatin1Char(' ')).toStdString() << " active " << activeWindowName();
    }

    static std::string activeWindowName()
    {
        return toolOutput(QStringLiteral("xdotool"),
                          {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
            .value_or(QString())
            .toStdString();
    }

    static std::string shownWindowNames(qint64 pid)
    {
        QStringList names;
        for (const QString &window : shownWindows(pid, QString()))
            names.append(toolOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window})
                             .value_or(QString())
                             .trimmed());
        return names.join(QStringLiteral(", ")).toStdString();
    }

    // Starts the program again with more variables in its environment.
    void restartWith(const QList<std::pair<QString, QString>> &variables)
    {
        program.kill();
        program.waitForFinished(10'000);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : variables)
            environment.insert(name, value);
        program.setProcessEnvironment(environment);
        output.clear();
        program.start();
    }

    // Opens a window through the popup's menu, until what the window exposes is there and the window manager
    // reports the window of that title (a regular expression) active.
    void openFromMenu(const char *entry, const AccessibleControl &window, const QString &title)
    {
        ASSERT_NO_FATAL_FAILURE(openPopup());
        const qint64 pid = program.processId();
        ASSERT_TRUE(clickElement(pid, QStringLiteral("Menu")));
        // The menu's entry, not the settings sidebar's page tab of the same name.
        ASSERT_TRUE(clickElement(pid, {QStringLiteral("push button"), QString::fromLatin1(entry)}));
        ASSERT_TRUE(spinUntil([&] { return elementNamed(pid, window).has_value(); }, 30s));
        ASSERT_TRUE(spinUntil([&] { return !popupIsMapped(pid); }, 30s)) << "opening a window closes the popup";
        // The window manager activates the window in its own time: a popup shown before that would lose the
        // keyboard to it and close. A window opened again comes to the front as well, over the program's others.
        ASSERT_TRUE(spinUntil([&] { return shownWindows(pid, title).contains(activeWindow()); }, 30s))
            << "the opened window is active; active is " << activeWindowName() << ", shown are "
            << shownWindowNames(pid);
    }

    // Captures a region with the popup's camera, dragging across it on the frozen screen.
    void captureRegion(const QRect &region)
    {
        ASSERT_NO_FATAL_FAILURE(openPopup());
        const qint64 pid = program.processId();
        const std::optional<QRect> camera = settledFrame(pid, QStringLiteral("Translate a region of the screen"));
        ASSERT_TRUE(camera);
        ASSERT_TRUE(clickAt(camera->center()));
        ASSERT_TRUE(spinUntil([&] { return !popupIsMapped(pid); }, 30s)) << "the popup closes first";
        const QString picker = QStringLiteral("Select a region to translate");
        ASSERT_TRUE(spinUntil([&] { return elementNamed(pid, picker).has_value(); }, 30s));
        EXPECT_TRUE(shownWindows(pid, QStringLiteral("^Image Translation$")).isEmpty())
            << "an earlier capture's image window stepped aside";
        const QPoint middle = region.center();
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(region.left()), QString::number(region.top()),
                             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                             QString::number(middle.x()), QString::number(middle.y()), QStringLiteral("mousemove"),
                             QString::number(region.right()), QString::number(region.bottom()),
                             QStringLiteral("mouseup"), QStringLiteral("1")}));
        ASSERT_TRUE(spinUntil([&] { return !elementNamed(pid, picker).has_value(); }, 30s)) << "the picker is gone";
    }

    // Walks the window below root with Tab: every actionable control is reached, every stop has a
    // name a person can hear, and no press lands where the tree shows nothing.
    static void expectReachedByTab(qint64 pid, const AccessibleControl &root, const char *where)
    {
        SCOPED_TRACE(where);
        const TabWalk walk = TabWalk::walk(pid, root);
        EXPECT_TRUE(walk.isClean()) << walk.report().toStdString();
    }

    int requestsTo(const QByteArray &path) const
    {
        int count = 0;
        for (const Gateway::RecordedRequest &request : gateway.requests())
            count += request.path == path;
        return count;
    }

    // Types the text and translates it with Ctrl+Return, until the whole answer shows.
    void translate(const QString &text)
    {
        const qint64 pid = program.processId();
        ASSERT_TRUE(translateInPopup(pid, text));
        ASSERT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("Hallo Welt")).has_value(); }, 30s));
    }

    static bool key(const char *name) { return xdotool({QStringLiteral("key"), QString::fromLatin1(name)}); }

    // Tabs round the popup until the control has the keyboard.
    bool tabTo(const AccessibleControl &control)
    {
        for (int presses = 0; presses < 30; ++presses) {
            if (spinUntil([&] { return isFocused(program.processId(), control); }, 500ms))
                return true;
            key("Tab");
        }
        return false;
    }

    Gateway gateway;
    QProcess program;
    bool wrapped = false;
    QString output;
};

TEST_F(PopupDesktopTest, OneTranslationFromTheHotKeyToTheClipboard)
{
    // The rest of the answer waits until the first delta has been seen, however slow the machine.
    gateway.on("/v2/translate/stream") = Gateway::Route().stream(
        {Gateway::deltaEvent(QStringLiteral("Hallo")), Gateway::Hold{}, Gateway::deltaEvent(QStringLiteral(" Welt")),
         Gateway::Chunk("event: done\ndata: {}\n\n")});
    ASSERT_TRUE(AtspiSession::ensure());
    ASSERT_TRUE(waitForOutput(QStringLiteral("Quillbox started"))) << output.toStdString();
    const qint64 pid = program.processId();

    ASSERT_TRUE(showPopup(pid));
    for (const AccessibleControl &control : {popupEditor(), popupTranslateButton(), popupExplainButton()})
        EXPECT_TRUE(elementNamed(pid, control)) << control.role.toStdString() << " " << control.name.toStdString();

    // The caret is in the editor when the popup shows.
    ASSERT_TRUE(spinUntil([&] { return isFocused(pid, popupEditor()); }, 30s));
    ASSERT_TRUE(translateInPopup(pid, QStringLiteral("Hello world")));

    // The first delta shows before the stream ends, then the whole answer.
    ASSERT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("Hallo")).has_value(); }, 30s));
    gateway.release();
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
    gateway.on("/v1/word-analysis") = {};
    gateway.on("/v1/word-analysis")
        .stream({Gateway::deltaEvent(QStringLiteral("- Hallo<<<SECTION>>>A plain greeting.<<<SECTION>>>1. hello")),
                 Gateway::Chunk("event: done\ndata: {}\n\n")});
    ASSERT_TRUE(AtspiSession::ensure());
    ASSERT_TRUE(waitForOutput(QStringLiteral("Quillbox started"))) << output.toStdString();
    const qint64 pid = program.processId();

    struct Case {
        const char *entry;
        // What the opened window exposes, and its title.
        AccessibleControl window;
        const char *title;
    };
    for (const Case &c :
         {Case{"Settings...", settingsSections(), settingsTitle}, Case{"Library", libraryView(), libraryTitle}}) {
        SCOPED_TRACE(c.entry);
        ASSERT_NO_FATAL_FAILURE(openFromMenu(c.entry, c.window, QString::fromLatin1(c.title)));
    }

    // The search field has the keyboard as soon as the dropdown opens.
    ASSERT_TRUE(showPopup(pid));
    ASSERT_TRUE(spinUntil([&] { return isFocused(pid, popupEditor()); }, 30s));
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
    // Quit once the translation and its analysis have come in: this road is about quitting, not
    // about a stream cut off by it.
    EXPECT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("A plain greeting.")).has_value(); }, 30s))
        << "the analysis arrived";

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

TEST_F(PopupDesktopTest, TabReachesEveryControlOfThePopupWithEachPanelOpenAndEachSpeaksItsName)
{
    gateway.on("/v1/word-analysis") = {};
    gateway.on("/v1/word-analysis")
        .stream({Gateway::deltaEvent(
                     QStringLiteral("- Hallo\n- Servus<<<SECTION>>>A plain greeting.<<<SECTION>>>1. hello")),
                 Gateway::Chunk("event: done\ndata: {}\n\n")});
    gateway.on("/v2/grammar")
        .respond(200, R"({"text":"This is wrong.","changes":[{"type":"spelling","text":"Ths → This"}]})");
    gateway.on("/v1/chat")
        .stream({Gateway::deltaEvent(QStringLiteral("Natives say it at any hour.")),
                 Gateway::Chunk("event: done\ndata: {}\n\n")});
    openPopup();
    const qint64 pid = program.processId();
    expectReachedByTab(pid, popupRoot(), "empty");

    ASSERT_TRUE(isFocused(pid, popupEditor()) || clickElement(pid, popupEditor()));
    translate(QStringLiteral("Ths is wrong"));
    ASSERT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("A plain greeting.")).has_value(); }, 30s));
    ASSERT_TRUE(
        spinUntil([&] { return elementNamed(pid, QStringLiteral("Alternative translations")).has_value(); }, 30s));
    expectReachedByTab(pid, popupRoot(), "the analysis and the alternatives");

    ASSERT_TRUE(clickUntil(pid, QStringLiteral("Improve - check grammar & suggest better wording"),
                           [&] { return elementNamed(pid, QStringLiteral("This is wrong.")).has_value(); }));
    expectReachedByTab(pid, popupRoot(), "Improve");

    ASSERT_TRUE(clickUntil(pid, popupExplainButton(), [&] {
        return elementNamed(pid, QStringLiteral("Natives say it at any hour.")).has_value();
    }));
    expectReachedByTab(pid, popupRoot(), "the explain chat");
}

TEST_F(PopupDesktopTest, TheToneListAnswersTheArrowsAndReturnAndGivesTheKeyboardBackToItsPill)
{
    openPopup();
    const qint64 pid = program.processId();
    // The pill and the rows, which are toggle buttons, go by the tone's name.
    const AccessibleControl friendly = QStringLiteral("Friendly");
    const AccessibleControl official = QStringLiteral("Official");
    ASSERT_TRUE(tabTo(friendly));
    // Space on the pill opens the list on the chosen tone, Down moves to the next, Return chooses it and gives the
    // keyboard back to the pill, which now says the new tone.
    ASSERT_TRUE(key("space"));
    ASSERT_TRUE(spinUntil([&] { return elementNamed(pid, official).has_value(); }, 30s)) << "the list is open";
    ASSERT_TRUE(key("Down"));
    EXPECT_TRUE(spinUntil([&] { return isFocused(pid, official); }, 30s)) << "Down moves to the next tone";
    ASSERT_TRUE(key("Return"));
    EXPECT_TRUE(spinUntil([&] { return !elementNamed(pid, friendly).has_value() && isFocused(pid, official); }, 30s))
        << "Return chose the tone and the pill has the keyboard";
}

TEST_F(PopupDesktopTest, ReturnPicksTheOneLanguageASearchLeaves)
{
    openPopup();
    const qint64 pid = program.processId();
    ASSERT_TRUE(clickElement(pid, QStringLiteral("German")));
    ASSERT_TRUE(spinUntil([&] { return isFocused(pid, QStringLiteral("Search language")); }, 30s));
    ASSERT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("fren")}));
    ASSERT_TRUE(spinUntil([&] { return !elementNamed(pid, QStringLiteral("Dutch")).has_value(); }, 30s));
    ASSERT_TRUE(key("Return"));
    EXPECT_TRUE(spinUntil([&] { return !elementNamed(pid, QStringLiteral("Search language")).has_value(); }, 30s))
        << "Return picked French and closed the list";
    EXPECT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("French")).has_value(); }, 30s))
        << "on the pill";
}

TEST_F(PopupDesktopTest, TheMenuOpensOnItsFirstEntryAndRightAndLeftOpenAndCloseItsSubmenu)
{
    openPopup();
    const qint64 pid = program.processId();
    // A recent translation for the submenu.
    translate(QStringLiteral("Hello world"));
    const AccessibleControl recentRow{QStringLiteral("push button"), QStringLiteral("Recent translations")};
    const AccessibleControl recentEntry{QStringLiteral("push button"), QStringLiteral("Hello world")};
    ASSERT_TRUE(tabTo(QStringLiteral("Menu")));
    ASSERT_TRUE(key("space"));
    EXPECT_TRUE(spinUntil([&] { return isFocused(pid, recentRow); }, 30s)) << "the first entry has the keyboard";
    ASSERT_TRUE(key("Right"));
    EXPECT_TRUE(spinUntil([&] { return isFocused(pid, recentEntry); }, 30s)) << "Right went into the submenu";
    ASSERT_TRUE(key("Left"));
    EXPECT_TRUE(spinUntil([&] { return isFocused(pid, recentRow) && !elementNamed(pid, recentEntry); }, 30s))
        << "Left closed the submenu";
}

TEST_F(PopupDesktopTest, EscapeAndCtrlWCloseTheLibraryAndTheSettings)
{
    const qint64 pid = program.processId();
    struct Case {
        const char *entry;
        AccessibleControl window;
        const char *title;
        const char *keys;
    };
    for (const Case &c : {Case{"Library", libraryView(), libraryTitle, "Escape"},
                          Case{"Settings...", settingsSections(), settingsTitle, "Escape"},
                          Case{"Library", libraryView(), libraryTitle, "ctrl+w"},
                          Case{"Settings...", settingsSections(), settingsTitle, "ctrl+w"}}) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.keys);
        ASSERT_NO_FATAL_FAILURE(openFromMenu(c.entry, c.window, QString::fromLatin1(c.title)));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(c.keys)}));
        EXPECT_TRUE(spinUntil([&] { return shownWindows(pid, QString::fromLatin1(c.title)).isEmpty(); }, 30s))
            << "the window closed; shown are " << shownWindowNames(pid);
    }
}

TEST_F(PopupDesktopTest, TheCameraOpensTheImageWindowOnADraggedRegionAndLeavesTheClipboardAlone)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's earlier text"));
    ASSERT_NO_FATAL_FAILURE(captureRegion(QRect(QPoint(100, 100), QPoint(300, 200))));
    const qint64 pid = program.processId();
    EXPECT_TRUE(spinUntil([&] { return elementNamed(pid, QStringLiteral("Image Translation")).has_value(); }, 30s))
        << "the image window opens on the region";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's earlier text"));
}

TEST_F(PopupDesktopTest, ThreeCapturesInARowWithTheLibraryAndSettingsOpenedBetweenAllReachTheImageWindow)
{
    const QByteArray imagePath = "/v1/translate-from-image";
    gateway.on(imagePath).respond(200, R"({"translations":[]})");
    // A translation first, as a user's day starts: its languages become the recognition's too.
    ASSERT_NO_FATAL_FAILURE(openPopup());
    ASSERT_NO_FATAL_FAILURE(translate(QStringLiteral("Hello world")));
    const qint64 pid = program.processId();
    // What every capture takes: a card of this test's, above the program's windows, with a new line each time.
    TextCard card;
    struct Case {
        const char *entry;
        // What the opened window exposes, and its title.
        AccessibleControl window;
        const char *title;
        // What the card says for the capture that follows.
        const char *line;
    };
    int captures = 0;
    for (const Case &c : {Case{"Settings...", settingsSections(), settingsTitle, "Morning coffee"},
                          Case{"Library", libraryView(), libraryTitle, "Yellow bicycle"},
                          Case{"Settings...", settingsSections(), settingsTitle, "Quiet garden"}}) {
        SCOPED_TRACE(c.entry);
        ASSERT_NO_FATAL_FAILURE(openFromMenu(c.entry, c.window, QString::fromLatin1(c.title)));
        const std::optional<QRect> frame = card.show(QString::fromLatin1(c.line));
        ASSERT_TRUE(frame) << "the card is on the screen";
        ASSERT_NO_FATAL_FAILURE(captureRegion(frame->adjusted(8, 8, -8, -8)));
        ++captures;
        // Each picture is recognised and its lines go to the gateway, in the one image window.
        ASSERT_TRUE(
            spinUntil([&] { return requestsTo(imagePath) == captures || program.state() != QProcess::Running; }, 120s));
        ASSERT_EQ(program.state(), QProcess::Running) << output.toStdString();
        // The new picture's, not an earlier one's.
        QByteArray body;
        for (const Gateway::RecordedRequest &request : gateway.requests()) {
            if (request.path == imagePath)
                body = request.body;
        }
        EXPECT_TRUE(body.contains(QByteArray(c.line).split(' ').last())) << body.toStdString();
        EXPECT_EQ(shownWindows(pid, QStringLiteral("^Image Translation$")).size(), 1);
    }
}

TEST_F(PopupDesktopTest, AtScaleTwoTheLibraryAndSettingsOpenWithinTheScreen)
{
    // The library and the settings ask for more than the 960 by 540 points of this screen.
    restartWith({{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});
    const qint64 pid = program.processId();
    const QRect screen(0, 0, 1920, 1080);
    struct Case {
        const char *entry;
        AccessibleControl window;
        const char *title;
    };
    for (const Case &c :
         {Case{"Library", libraryView(), libraryTitle}, Case{"Settings...", settingsSections(), settingsTitle}}) {
        SCOPED_TRACE(c.entry);
        ASSERT_NO_FATAL_FAILURE(openFromMenu(c.entry, c.window, QString::fromLatin1(c.title)));
        QStringList shown;
        ASSERT_TRUE(spinUntil(
            [&] {
                shown = shownWindows(pid, QString::fromLatin1(c.title));
                return !shown.isEmpty();
            },
            30s))
            << "the window is mapped";
        const QRect frame = windowFrame(shown.first());
        EXPECT_FALSE(frame.isEmpty());
        EXPECT_TRUE(screen.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
    // The settings sidebar paints its rows itself: a row lies where a screen reader is told it is, in the window,
    // and a click there shows the row's page.
    const AccessibleControl support(QStringLiteral("page tab"), QStringLiteral("Support"));
    const auto supportPageShows = [&] {
        return findElement(pid,
                           [](const Mac_AXElement &element) {
                               return element.name() == QLatin1String("Privacy Policy") && element.states().showing;
                           })
            .has_value();
    };
    const std::optional<QRect> row = settledFrame(pid, support);
    const QStringList settings = shownWindows(pid, QString::fromLatin1(settingsTitle));
    ASSERT_TRUE(row && !settings.isEmpty());
    EXPECT_TRUE(windowFrame(settings.first()).contains(*row));
    ASSERT_FALSE(supportPageShows());
    ASSERT_TRUE(clickAt(row->center()));
    EXPECT_TRUE(spinUntil(supportPageShows, 10s));
}

// What a magnifier, a focus tracker or a mouse review reads of the popup: places and sizes in the screen's own
// pixels, where the X server has the window, at the program's scale factor as at 1.
class ScreenReaderPlacesDesktopTest : public PopupDesktopTest, public testing::WithParamInterface<const char *>
{
};

TEST_P(ScreenReaderPlacesDesktopTest, ThePopupAndItsControlsAreWhereTheScreenShowsThem)
{
    restartWith({{QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(GetParam())}});
    ASSERT_NO_FATAL_FAILURE(openPopup());
    const qint64 pid = program.processId();
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("Hello")}));
    const QStringList popup = shownWindows(pid, QStringLiteral("^Quillbox$"));
    ASSERT_FALSE(popup.isEmpty());
    AtspiTreeReader atspi(AtspiTreeReader::accessibilityBusAddress());
    // The popup's window as the X server has it, once it stays put, and the window, its Menu button and its
    // editor holding the text as the accessibility bus has them.
    QRect frame;
    std::optional<AtspiObject> window;
    std::optional<AtspiObject> menu;
    std::optional<AtspiObject> editor;
    ASSERT_TRUE(spinUntil(
        [&] {
            const QRect before = windowFrame(popup.first());
            const QList<AtspiObject> objects = atspi.objectsOf(QStringLiteral("Quillbox"), 400);
            const auto first = [&](const std::function<bool(const AtspiObject &)> &matches) {
                const auto found = std::find_if(objects.begin(), objects.end(), matches);
                return found == objects.end() ? std::nullopt : std::optional(*found);
            };
            menu = first([](const AtspiObject &object) {
                return object.role == AtspiTreeReader::pushButtonRole && object.name == QLatin1String("Menu");
            });
            if (!menu)
                return false;
            window = first(
                [&](const AtspiObject &object) { return object.window.isEmpty() && object.name == menu->window; });
            editor = first([&](const AtspiObject &object) {
                return object.role == AtspiTreeReader::textRole && object.name == popupEditor().name
                    && object.window == menu->window;
            });
            frame = windowFrame(popup.first());
            const std::optional<Mac_AXElement> typedInto = elementNamed(pid, popupEditor());
            return window && editor && frame == before && !frame.isEmpty() && typedInto
                && typedInto->text() == QLatin1String("Hello");
        },
        30s));
    using Reader = AtspiTreeReader;
    EXPECT_EQ(atspi.extents(window->service, window->path), frame) << "the window where the X server has it";
    const std::optional<QRect> menuBox = atspi.extents(menu->service, menu->path);
    ASSERT_TRUE(menuBox && !menuBox->isEmpty());
    EXPECT_TRUE(frame.contains(*menuBox));
    // A point of the screen finds the control there: the Menu button at its middle, and at the middle of the window
    // as the X server has it, an object holding that point.
    const std::optional<AtspiObject> atScreenPoint
        = atspi.accessibleAtPoint(*window, menuBox->center(), Reader::screenCoordinates);
    EXPECT_EQ(atScreenPoint ? atScreenPoint->path : QString(), menu->path);
    const std::optional<AtspiObject> atMiddle
        = atspi.accessibleAtPoint(*window, frame.center(), Reader::screenCoordinates);
    ASSERT_TRUE(atMiddle) << "something is drawn in the middle of the window";
    const std::optional<QRect> middleBox = atspi.extents(atMiddle->service, atMiddle->path);
    EXPECT_TRUE(middleBox && middleBox->contains(frame.center()));
    // Window coordinates count from the window's top left. At scale 1 Qt's own bridge answers, and counts them
    // from the screen's for a window whose role is not a window's, as the popup's is not.
    if (QLatin1String(GetParam()) != QLatin1String("1")) {
        EXPECT_EQ(atspi.extents(window->service, window->path, Reader::windowCoordinates),
                  QRect(QPoint(), frame.size()));
        EXPECT_EQ(atspi.extents(menu->service, menu->path, Reader::windowCoordinates),
                  menuBox->translated(-frame.topLeft()));
        const std::optional<AtspiObject> atWindowPoint
            = atspi.accessibleAtPoint(*window, menuBox->center() - frame.topLeft(), Reader::windowCoordinates);
        EXPECT_EQ(atWindowPoint ? atWindowPoint->path : QString(), menu->path);
    }
    // The editor's second character lies in the window, and its middle is that character's.
    const std::optional<QRect> character = atspi.characterExtents(editor->service, editor->path, 1);
    ASSERT_TRUE(character && !character->isEmpty());
    EXPECT_TRUE(frame.contains(*character));
    EXPECT_EQ(atspi.offsetAtPoint(*editor, character->center(), Reader::screenCoordinates), 1);
}

INSTANTIATE_TEST_SUITE_P(ScaleFactors, ScreenReaderPlacesDesktopTest, testing::Values("1", "2"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string("Scale") + info.param;
                         });

// The library, the settings and the image window draw a rounded surface: with a compositor their corners
// show what lies behind the window, without one they are the surface's own, and never black.
class WindowCornersDesktopTest : public PopupDesktopTest
{
protected:
    void expectCorners(const char *scheme)
    {
        Backdrop backdrop;
        ASSERT_TRUE(backdrop.show());
        const bool compositing = DesktopCompositor::isCompositing();
        const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/app");
        ASSERT_TRUE(QDir().mkpath(folder));
        const qint64 pid = program.processId();
        struct Case {
            const char *name;
            const char *title;
            std::function<void()> open;
        };
        const Case cases[] = {
            {"library", libraryTitle,
             [&] { openFromMenu("Library", libraryView(), QString::fromLatin1(libraryTitle)); }},
            {"settings", settingsTitle,
             [&] { openFromMenu("Settings...", settingsSections(), QString::fromLatin1(settingsTitle)); }},
            {"image-translation", "^Image Translation$",
             [&] {
                 captureRegion(QRect(QPoint(100, 100), QPoint(300, 200)));
                 ASSERT_TRUE(spinUntil(
                     [&] { return elementNamed(pid, QStringLiteral("Image Translation")).has_value(); }, 30s));
             }},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_NO_FATAL_FAILURE(c.open());
            QStringList shown;
            ASSERT_TRUE(spinUntil(
                [&] {
                    shown = shownWindows(pid, QString::fromLatin1(c.title));
                    return !shown.isEmpty();
                },
                30s));
            // The window as the X server places it, and its pixels as the screen shows them.
            const QRect frame = windowFrame(shown.first());
            ASSERT_FALSE(frame.isEmpty());
            const QRect inner = QRect(QPoint(), frame.size()).adjusted(2, 2, -2, -2);
            const QPoint corners[] = {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()};
            const auto cornerIsRight = [&](const QColor &color) {
                const bool black = qMax(color.red(), qMax(color.green(), color.blue())) < 12;
                return compositing ? color.rgb() == Backdrop::green : !black && color.rgb() != Backdrop::green;
            };
            QImage picture;
            spinUntil(
                [&] {
                    picture = Backdrop::screenPicture(frame);
                    // Drawn: the middle of the window is the window's.
                    return picture.pixel(picture.rect().center()) != Backdrop::green
                        && std::all_of(std::begin(corners), std::end(corners),
                                       [&](QPoint at) { return cornerIsRight(picture.pixelColor(at)); });
                },
                10s);
            picture.save(QStringLiteral("%1/%2-window-%3-%4.png")
                             .arg(folder, QString::fromLatin1(c.name), QString::fromLatin1(scheme),
                                  compositing ? QStringLiteral("compositor") : QStringLiteral("no-compositor")));
            for (const QPoint at : corners) {
                const QColor color = picture.pixelColor(at);
                EXPECT_TRUE(cornerIsRight(color))
                    << "the corner at " << at.x() << "," << at.y() << " is " << color.name().toStdString();
            }
            if (std::string(c.name) != "image-translation") {
                ASSERT_TRUE(key("Escape"));
                ASSERT_TRUE(spinUntil([&] { return shownWindows(pid, QString::fromLatin1(c.title)).isEmpty(); }, 30s));
            }
        }
    }
};

TEST_F(WindowCornersDesktopTest, LightWindowsHaveRoundCornersOverACompositorAndNeverBlackOnes)
{
    expectCorners("light");
}

// Dark as a KDE session's palette makes it, from the session's settings file.
TEST_F(WindowCornersDesktopTest, DarkWindowsHaveRoundCornersOverACompositorAndNeverBlackOnes)
{
    QTemporaryDir kdeHome;
    ASSERT_TRUE(kdeHome.isValid());
    ASSERT_TRUE(QDir(kdeHome.path()).mkpath(QStringLiteral("share/config")));
    QFile globals(kdeHome.filePath(QStringLiteral("share/config/kdeglobals")));
    ASSERT_TRUE(globals.open(QIODevice::WriteOnly));
    for (const char *group : {"Button", "Window", "View", "Selection", "Tooltip"})
        globals.write(QByteArray("[Colors:") + group
                      + "]\nBackgroundNormal=35,38,41\nBackgroundAlternate=45,48,51\nForegroundNormal=230,230,230\n"
                        "ForegroundInactive=160,160,160\nDecorationFocus=61,174,233\nDecorationHover=61,174,233\n\n");
    globals.close();
    restartWith({{QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("kde")},
                 {QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("4")},
                 {QStringLiteral("KDEHOME"), kdeHome.path()}});
    expectCorners("dark");
}

} // namespace
