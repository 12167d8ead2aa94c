#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "support/LoopbackGateway.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The road of one translation through the program itself, as a user takes it: the hot key, typing,
// Ctrl+Return, the streamed answer, Copy, Escape and the tray icon.

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using Gateway = LoopbackGateway;

namespace {

// The process's shown windows with that title, one id a line; a search that finds none fails.
QStringList shownWindows(qint64 pid, const QString &title)
{
    return toolOutput(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
                       QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title})
        .value_or(QString())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The popup's window is titled "Quillbox".
bool popupIsMapped(qint64 pid)
{
    return !shownWindows(pid, QStringLiteral("^Quillbox$")).isEmpty();
}

// The program's tray icon: its small shown window inside the tray.
std::optional<QRect> trayIconFrame(qint64 pid)
{
    for (const QString &window : shownWindows(pid, QString())) {
        const QString shell = toolOutput(QStringLiteral("xdotool"),
                                         {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
                                  .value_or(QString());
        QHash<QString, int> values;
        for (const QString &line : shell.split(QLatin1Char('\n'))) {
            const QStringList pair = line.split(QLatin1Char('='));
            if (pair.size() == 2)
                values.insert(pair[0], pair[1].toInt());
        }
        const QRect frame(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
        if (frame.width() <= 32 && frame.height() <= 32 && !frame.isEmpty())
            return frame;
    }
    return std::nullopt;
}

bool clickAt(const QPoint &point)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

// The first element of the program's accessibility tree that matches, as a screen reader finds it.
std::optional<Mac_AXElement> findElement(const std::function<bool(const Mac_AXElement &)> &matches)
{
    for (const Mac_AXElement &application : Mac_AXElement::desktop().children()) {
        if (application.name() != QStringLiteral("Quillbox"))
            continue;
        QList<Mac_AXElement> pending = application.children();
        for (int seen = 0; !pending.isEmpty() && seen < 400; ++seen) {
            const Mac_AXElement element = pending.takeFirst();
            if (matches(element))
                return element;
            pending.append(element.children());
        }
    }
    return std::nullopt;
}

std::optional<Mac_AXElement> elementNamed(const QString &name)
{
    return findElement([&](const Mac_AXElement &element) { return element.name() == name; });
}

// Clicks the named element until what the click does is seen: the popup grows as the results come in,
// and under a tray at the bottom of the screen it moves up, so a click may land where it just was.
bool clickUntil(const QString &name, const std::function<bool()> &done)
{
    return spinUntil(
        [&] {
            if (done())
                return true;
            const std::optional<Mac_AXElement> element = elementNamed(name);
            const std::optional<QRect> frame = element ? element->frame() : std::nullopt;
            if (frame)
                clickAt(frame->center());
            return spinUntil(done, 5s);
        },
        60s);
}

// The element's frame once two reads in a row agree: the popup moves as it grows.
std::optional<QRect> settledFrame(const QString &name)
{
    std::optional<QRect> last;
    std::optional<QRect> settled;
    spinUntil(
        [&] {
            const std::optional<Mac_AXElement> element = elementNamed(name);
            const std::optional<QRect> frame = element ? element->frame() : std::nullopt;
            if (frame && frame == last)
                settled = frame;
            last = frame;
            return settled.has_value();
        },
        30s);
    return settled;
}

Gateway::Chunk delta(const QString &text)
{
    return Gateway::Chunk(
        "event: chunk\ndata: " + QJsonDocument(QJsonObject{{"delta", text}}).toJson(QJsonDocument::Compact) + "\n\n");
}

class PopupDesktopTest : public testing::Test
{
protected:
    PopupDesktopTest()
    {
        gateway.installAsGateway();
        gateway.on("/v2/translate/stream")
            .stream({delta(QStringLiteral("Hallo")), Gateway::Delay{300ms}, delta(QStringLiteral(" Welt")),
                     Gateway::Chunk("event: done\ndata: {}\n\n")});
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

    bool waitForOutput(const QString &text)
    {
        return spinUntil(
            [&] {
                output += QString::fromUtf8(program.readAllStandardOutput());
                return output.contains(text);
            },
            30s);
    }

    // Presses the hot key until the popup maps (it is grabbed once start-up reaches it), then waits
    // for the caret in the editor.
    void openPopup()
    {
        ASSERT_TRUE(AtspiSession::ensure());
        ASSERT_TRUE(waitForOutput(QStringLiteral("Quillbox started"))) << output.toStdString();
        const qint64 pid = program.processId();
        ASSERT_TRUE(spinUntil(
            [&] {
                if (!popupIsMapped(pid))
                    xdotool({QStringLiteral("key"), QStringLiteral("shift+alt+t")});
                return spinUntil([&] { return popupIsMapped(pid); }, 2s);
            },
            60s));
        ASSERT_TRUE(spinUntil([] { return elementNamed(QStringLiteral("translator.popup")).has_value(); }, 30s));
        ASSERT_TRUE(spinUntil(
            [] {
                const std::optional<Mac_AXElement> input = elementNamed(QStringLiteral("translate.input"));
                return input && input->states().focused;
            },
            30s));
    }

    // Types the text and translates it with Ctrl+Return, until the whole answer shows.
    void translate(const QString &text)
    {
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}));
        ASSERT_TRUE(spinUntil(
            [&] {
                const std::optional<Mac_AXElement> input = elementNamed(QStringLiteral("translate.input"));
                return input && input->text() == text;
            },
            30s));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")}));
        ASSERT_TRUE(spinUntil([] { return elementNamed(QStringLiteral("Hallo Welt")).has_value(); }, 30s));
    }

    Gateway gateway;
    QProcess program;
    QString output;
};

TEST_F(PopupDesktopTest, OneTranslationFromTheHotKeyToTheClipboard)
{
    openPopup();
    const qint64 pid = program.processId();
    for (const char *identifier : {"translate.input", "translate.button", "explain.button"})
        EXPECT_TRUE(elementNamed(QString::fromLatin1(identifier))) << identifier;

    ASSERT_TRUE(xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Hello world")}));
    ASSERT_TRUE(spinUntil(
        [] {
            const std::optional<Mac_AXElement> input = elementNamed(QStringLiteral("translate.input"));
            return input && input->text() == QStringLiteral("Hello world");
        },
        30s));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")}));

    // The first delta shows before the stream ends, then the whole answer.
    ASSERT_TRUE(spinUntil([] { return elementNamed(QStringLiteral("Hallo")).has_value(); }, 30s));
    ASSERT_TRUE(spinUntil([] { return elementNamed(QStringLiteral("Hallo Welt")).has_value(); }, 30s));
    ASSERT_FALSE(gateway.requests().isEmpty());
    EXPECT_TRUE(gateway.requests().first().body.contains("Hello world"));

    EXPECT_TRUE(clickUntil(QStringLiteral("Copy"), [] {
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

TEST_F(PopupDesktopTest, TheImprovePillOpensItsPanelUnderATranslation)
{
    gateway.on("/v1/word-analysis") = {};
    gateway.on("/v1/word-analysis")
        .stream({delta(QStringLiteral("- Hallo<<<SECTION>>>A plain greeting.<<<SECTION>>>1. hello")),
                 Gateway::Chunk("event: done\ndata: {}\n\n")});
    gateway.on("/v2/grammar")
        .respond(200, R"({"text":"This is wrong.","changes":[{"type":"spelling","text":"Ths → This"}]})");
    openPopup();
    translate(QStringLiteral("Ths is wrong"));
    // The popup grows, and may move, as the analysis comes in.
    ASSERT_TRUE(spinUntil([] { return elementNamed(QStringLiteral("A plain greeting.")).has_value(); }, 30s));

    ASSERT_TRUE(clickUntil(QStringLiteral("Improve - check grammar & suggest better wording"),
                           [] { return elementNamed(QStringLiteral("Improve suggestions")).has_value(); }));
    EXPECT_TRUE(spinUntil([] { return elementNamed(QStringLiteral("This is wrong.")).has_value(); }, 30s))
        << "the rewrite shows";
    EXPECT_TRUE(elementNamed(QStringLiteral("Ths → This"))) << "and its change";
}

TEST_F(PopupDesktopTest, TheCameraOpensTheImageWindowOnADraggedRegionAndLeavesTheClipboardAlone)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's earlier text"));
    openPopup();
    const qint64 pid = program.processId();
    const std::optional<QRect> camera = settledFrame(QStringLiteral("Translate a region of the screen"));
    ASSERT_TRUE(camera);
    ASSERT_TRUE(clickAt(camera->center()));
    EXPECT_TRUE(spinUntil([&] { return !popupIsMapped(pid); }, 30s)) << "the popup closes first";
    ASSERT_TRUE(
        spinUntil([] { return elementNamed(QStringLiteral("Select a region to translate")).has_value(); }, 30s));
    ASSERT_TRUE(
        xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("mousedown"),
                 QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("150"),
                 QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("200"), QStringLiteral("mouseup"),
                 QStringLiteral("1")}));
    EXPECT_TRUE(spinUntil([] { return elementNamed(QStringLiteral("Image Translation")).has_value(); }, 30s))
        << "the image window opens on the region";
    EXPECT_FALSE(elementNamed(QStringLiteral("Select a region to translate"))) << "the picker is gone";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's earlier text"));
}

} // namespace
