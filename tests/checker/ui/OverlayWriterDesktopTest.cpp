// The checker over a paragraph of LibreOffice Writer, started once for the binary with a document the
// test writes: the engine checks the paragraph that holds the caret, and as the wheel scrolls the
// document the waves and the status glyph stay inside the part of the paragraph the document view shows,
// never over the ruler above it, and nothing is drawn once the paragraph has left the view. Where the
// paragraph, its characters and the document view are is read over AT-SPI on a connection of the test's
// own.
#include "checker/ui/CheckerScreenshots.h"
#include "checker/ui/FollowingCheckerFixture.h"
#include "checker/ui/SignedInCheckerProgram.h"

#include "Quillbox/platform/accessibility/AtspiBus.h"
#include "Quillbox/platform/accessibility/Mac_AXGeometry.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "support/AtspiTreeReader.h"
#include "support/LoopbackGateway.h"
#include "support/RunTool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace quillbox;
using namespace std::chrono_literals;
using test::saveCheckerShot;
using test::screenArea;
using test::xdotool;

namespace {

// Three lines long at the page's width, its misspelt word on the first.
const QString checkedParagraph = QStringLiteral(
    "Teh report has a wrld in its first line, and it goes on for long enough to wrap onto a second line "
    "of the page and then onto a third one as well, so that some of it is still in view once its first "
    "line has been scrolled up under the ruler.");

// The document, as a flat file: the checked paragraph first, then enough others for several pages.
QByteArray flatDocument()
{
    QByteArray paragraphs = "<text:p>" + checkedParagraph.toUtf8() + "</text:p>\n";
    for (int i = 1; i <= 90; ++i)
        paragraphs += "<text:p>Paragraph " + QByteArray::number(i) + " is here to make the document long.</text:p>\n";
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
)" + paragraphs
        + "</office:text></office:body></office:document>\n";
}

// A first start's dialogs and bars stay away, and Writer draws no spelling waves of its own.
const char *const writerSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>7.4</value></prop></item>
<item oor:path="/org.openoffice.Office.Linguistic/SpellChecking"><prop oor:name="IsSpellAuto" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";

// LibreOffice Writer on its GTK 3 plugin, which tells its document over AT-SPI, with a profile and the
// document of its own.
class Writer
{
public:
    ~Writer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(20'000)) {
            m_process.kill();
            m_process.waitForFinished(5'000);
        }
    }

    bool start()
    {
        const QString profile = m_dir.filePath(QStringLiteral("profile"));
        const QString document = m_dir.filePath(QStringLiteral("report.fodt"));
        if (!QDir().mkpath(profile + QStringLiteral("/user")) || !write(document, flatDocument())
            || !write(profile + QStringLiteral("/user/registrymodifications.xcu"), writerSettings))
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("gtk3"));
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral("/usr/lib/libreoffice/program/soffice.bin"));
        m_process.setArguments({QStringLiteral("-env:UserInstallation=file://") + profile,
                                QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                                QStringLiteral("--nolockcheck"), QStringLiteral("--writer"), document});
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start();
        if (!m_process.waitForStarted(10'000))
            return false;
        // A new profile's first start ends once the profile is made, asking to be started again.
        constexpr int restartRequested = 81;
        return test::spinUntil(
            [&] {
                if (m_process.state() == QProcess::NotRunning && m_process.exitCode() == restartRequested) {
                    m_process.start();
                    m_process.waitForStarted(10'000);
                }
                const std::optional<QString> found = test::toolOutput(
                    QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(pid()), QStringLiteral("--name"), QStringLiteral("report")});
                if (found)
                    m_window = found->section(u'\n', 0, 0);
                return found.has_value();
            },
            90s);
    }

    qint64 pid() const { return m_process.processId(); }
    const QString &window() const { return m_window; }

private:
    static bool write(const QString &path, const QByteArray &contents)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_window;
};

QString print(const std::optional<QRectF> &rect)
{
    return rect ? QStringLiteral("(%1,%2 %3x%4)").arg(rect->x()).arg(rect->y()).arg(rect->width()).arg(rect->height())
                : QStringLiteral("none");
}

class OverlayWriterDesktopTest : public test::FollowingCheckerFixture
{
protected:
    static void SetUpTestSuite()
    {
        writer = std::make_unique<Writer>();
        if (!writer->start())
            writer.reset();
    }
    static void TearDownTestSuite() { writer.reset(); }

    OverlayWriterDesktopTest() { test::answerWrldAsGrammarMistake(gateway); }
    ~OverlayWriterDesktopTest() override
    {
        controller.reset();
        engine.reset();
        test::spinUntil([] { return false; }, 100ms);
    }

    void SetUp() override
    {
        ASSERT_TRUE(writer) << "LibreOffice Writer did not start";
        // The document's start, with the caret in the checked paragraph.
        ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), writer->window()}));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Home")}));
        std::optional<Mac_FocusedFieldSnapshot> snapshot;
        ASSERT_TRUE(test::spinUntil(
            [&] {
                snapshot = Mac_FocusedFieldSnapshot::capture();
                return snapshot && snapshot->pid == writer->pid() && snapshot->value == checkedParagraph;
            },
            30s))
            << "the checked paragraph did not take the focus: "
            << (snapshot ? QStringLiteral("%1 in %2 holds \"%3\"")
                               .arg(snapshot->element.roleName().value_or(QString()))
                               .arg(snapshot->pid.value_or(0))
                               .arg(snapshot->value)
                               .toStdString()
                         : std::string("nothing is focused"));
        const std::optional<AtspiBus::Address> address = AtspiBus::addressOf(snapshot->element.object());
        ASSERT_TRUE(address);
        paragraph = *address;
        const std::optional<test::AtspiObject> view = reader.parent(paragraph.service, paragraph.path);
        ASSERT_TRUE(view && view->role == test::AtspiTreeReader::documentTextRole);
        documentView = AtspiBus::Address{view->service, view->path};

        ASSERT_NO_FATAL_FAILURE(startChecker());
    }

    static QRectF logical(const QRect &rect)
    {
        return Mac_AXGeometry::toScreen(rect, Mac_AXGeometry::devicePixelRatio());
    }
    // What the document view shows of the paragraph, as Writer tells it; none once it has gone.
    std::optional<QRectF> paragraphInView()
    {
        const std::optional<QRect> extents = reader.extents(paragraph.service, paragraph.path);
        if (!extents || extents->isEmpty())
            return std::nullopt;
        return logical(*extents);
    }
    QRectF documentViewFrame()
    {
        const std::optional<QRect> extents = reader.extents(documentView.service, documentView.path);
        return extents ? logical(*extents) : QRectF();
    }
    // Where the characters of the range are, as Writer tells it.
    std::optional<QRectF> characters(TextRange range)
    {
        QRect united;
        for (qsizetype at = range.location; at < range.end(); ++at) {
            const std::optional<QRect> glyph = reader.characterExtents(paragraph.service, paragraph.path, int(at));
            if (!glyph)
                return std::nullopt;
            united = united.isNull() ? *glyph : united.united(*glyph);
        }
        return logical(united);
    }
    // The waves drawn, in screen coordinates.
    QList<QRectF> waves()
    {
        QList<QRectF> drawn;
        if (!controller->window().isVisible())
            return drawn;
        for (const Mac_OverlayController::HitTarget &target : controller->hitTargets())
            drawn.append(target.rect.translated(controller->window().geometry().topLeft()));
        return drawn;
    }
    std::optional<QRectF> wave(TextRange range)
    {
        if (!controller->window().isVisible())
            return std::nullopt;
        for (const Mac_OverlayController::HitTarget &target : controller->hitTargets()) {
            if (target.span.range == range)
                return target.rect.translated(controller->window().geometry().topLeft());
        }
        return std::nullopt;
    }
    std::string describe()
    {
        QString out = QStringLiteral("the document view %1, the paragraph in view %2, the glyph %3, waves")
                          .arg(print(documentViewFrame()), print(paragraphInView()),
                               print(controller->statusLine().frameIfVisible()));
        for (const QRectF &drawn : waves())
            out += u' ' + print(drawn);
        return out.toStdString();
    }
    // The part of the screen a user looks at: the ruler and the top of the document view.
    QRect topOfTheView()
    {
        const QRectF view = documentViewFrame();
        return QRectF(view.left(), view.top() - 40, view.width() * 0.75, 260).toAlignedRect();
    }

    static std::unique_ptr<Writer> writer;
    test::LoopbackGateway gateway;
    test::AtspiTreeReader reader{test::AtspiTreeReader::accessibilityBusAddress()};
    AtspiBus::Address paragraph;
    AtspiBus::Address documentView;
};

std::unique_ptr<Writer> OverlayWriterDesktopTest::writer;

TEST_F(OverlayWriterDesktopTest, TheGlyphAndTheWavesStayInTheViewedPartOfTheParagraphAndGoWithIt)
{
    const TextRange word{qsizetype(checkedParagraph.indexOf(QStringLiteral("wrld"))), 4};
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return engine->findings() && !engine->findings()->provisional && wave(word)
                && controller->statusLine().frameIfVisible();
        },
        60s))
        << describe();
    saveCheckerShot(screenArea(topOfTheView()), QStringLiteral("writer-paragraph"));
    // The pointer rests below the paragraph, where the wheel scrolls the document.
    const QRectF view = documentViewFrame();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(qRound(view.center().x())),
                         QString::number(qRound(view.bottom() - 100))}));

    for (int click = 1; click <= 8 && paragraphInView(); ++click) {
        SCOPED_TRACE(click);
        const std::optional<QRectF> before = paragraphInView();
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("5")}));
        ASSERT_TRUE(test::spinUntil([&] { return paragraphInView() != before; }, 10s)) << "Writer did not scroll";
        const std::optional<QRectF> shown = paragraphInView();
        if (!shown) {
            // Nothing is left over the ruler or the next paragraphs, and nothing more is asked of Writer
            // about the paragraph that went.
            EXPECT_TRUE(
                test::spinUntil([&] { return !controller->statusLine().frameIfVisible() && waves().isEmpty(); }, 10s))
                << describe();
            EXPECT_TRUE(test::spinUntil([&] { return !controller->isSafetyTimerRunning(); }, 10s))
                << "the overlay still watches the paragraph that went";
            saveCheckerShot(screenArea(topOfTheView()), QStringLiteral("writer-paragraph-scrolled-away"));
            break;
        }
        // The glyph stands in the document view beside what it shows of the paragraph; each wave lies
        // under its word while the word is in view.
        const QRectF inView = documentViewFrame().adjusted(-1, -1, 1, 1);
        const auto placed = [&] {
            const std::optional<QRectF> glyph = controller->statusLine().frameIfVisible();
            if (!glyph || !inView.contains(*glyph) || glyph->bottom() < shown->top() || glyph->top() > shown->bottom())
                return false;
            const std::optional<QRectF> glyphs = characters(word);
            const bool wordInView = glyphs && shown->intersects(*glyphs);
            const std::optional<QRectF> drawn = wave(word);
            if (drawn.has_value() != wordInView)
                return false;
            return !drawn
                || (shown->adjusted(-1, -1, 1, 1).contains(*drawn) && std::abs(drawn->left() - glyphs->left()) <= 2
                    && std::abs(drawn->bottom() - glyphs->bottom()) <= 2);
        };
        EXPECT_TRUE(test::spinUntil(placed, 10s)) << describe();
        saveCheckerShot(screenArea(topOfTheView()), QStringLiteral("writer-paragraph-scroll-%1").arg(click));
    }
    EXPECT_FALSE(paragraphInView()) << "the paragraph never left the view";
}

} // namespace
