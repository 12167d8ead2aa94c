#include "../../platform/accessibility/FixtureApplication.h"

#include "Quillbox/checker/model/AXTextWriter.h"
#include "Quillbox/checker/model/AXWriteBackField.h"
#include "Quillbox/checker/model/Mac_HTMLRichProvider.h"
#include "Quillbox/platform/accessibility/Mac_AXEditableText.h"
#include "Quillbox/platform/accessibility/Mac_AXGeometry.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "Quillbox/platform/input/X11InputEvents.h"
#include "Quillbox/platform/pasteboard/Pasteboard.h"
#include "support/ChromiumPage.h"
#include "support/SpinUntil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

struct Fixture {
    const char *name;
    const char *program;
};

void PrintTo(const Fixture &fixture, std::ostream *out)
{
    *out << fixture.name;
}

// A field of an application that ignores the accessibility write, as many Electron fields do, so
// the write goes through the clipboard and the keys.
class IgnoresNativeWrite : public AXWriteBackField
{
public:
    using AXWriteBackField::AXWriteBackField;
    void setSelectedText(const QString &) override { }
    bool replaceRange(TextRange, const QString &) override { return false; }
};

// The display's events, with a step of the test's own after each key.
class SteppedInput : public InputEvents
{
public:
    explicit SteppedInput(std::function<void()> afterFirstKey)
        : m_afterFirstKey(std::move(afterFirstKey))
    {
        InputEvents::setShared(this);
    }
    ~SteppedInput() override { InputEvents::setShared(nullptr); }

    bool postKey(const Key &key) override
    {
        ++keys;
        const bool posted = display().postKey(key);
        if (keys == 1 && m_afterFirstKey)
            m_afterFirstKey();
        return posted;
    }
    bool postClick(QPoint point, bool shift) override
    {
        ++clicks;
        return display().postClick(point, shift);
    }
    std::optional<KeyWindow> activeWindow() override { return display().activeWindow(); }

    int keys = 0;
    int clicks = 0;

private:
    InputEvents &display() { return m_display; }

    X11InputEvents m_display;
    std::function<void()> m_afterFirstKey;
};

// The user's clipboard, owned by another application with three types; the field and the request.
class WriteBackRoad
{
protected:
    void setUpClipboard()
    {
        ASSERT_TRUE(m_clipboardOwner.start()) << "the clipboard's application did not start";
        ASSERT_TRUE(m_clipboardOwner.send(QStringLiteral("clipboard-set the user's words")));
        ASSERT_TRUE(m_clipboardOwner.send(QStringLiteral("clipboard-dump")));
        m_usersClipboard = m_clipboardOwner.clipboard();
        ASSERT_EQ(m_usersClipboard.count(u'='), 3) << m_usersClipboard.toStdString();
    }

    // The focused field of the process once it reads the text.
    static std::optional<Mac_FocusedFieldSnapshot> focusedField(qint64 pid, const QString &text,
                                                                std::chrono::milliseconds timeout)
    {
        std::optional<Mac_FocusedFieldSnapshot> snapshot;
        test::spinUntil(
            [&] {
                snapshot = Mac_FocusedFieldSnapshot::capture();
                if (!snapshot || snapshot->pid != pid || snapshot->value != text) {
                    snapshot.reset();
                    return false;
                }
                return true;
            },
            timeout);
        return snapshot;
    }

    // Selects the range as the overlay does before it asks for the write.
    static bool select(const Mac_FocusedFieldSnapshot &field, const QString &text, TextRange range)
    {
        return Mac_AXEditableText::setSelectedRange(field.element, range)
            && test::spinUntil([&] { return field.element.selectedRange(text) == range; }, 20s);
    }

    static AXTextWriter::Request request(std::shared_ptr<WriteBackField> field, const QString &text, TextRange range,
                                         const QString &replacement)
    {
        return {.element = std::move(field),
                .expectedText = text.mid(range.location, range.length),
                .replacement = replacement,
                .location = range.location,
                .length = range.length,
                .fieldText = text,
                .startPoint = {},
                .endPoint = {}};
    }

    // Just left and just right of the span's drawn rectangle, at its middle, as the overlay passes them.
    static bool addSpanEnds(AXTextWriter::Request &request, const Mac_AXElement &element)
    {
        const std::optional<QRect> rect
            = Mac_AXGeometry::rect({request.location, request.length}, element, request.fieldText);
        if (!rect)
            return false;
        const qreal middle = rect->y() + rect->height() / 2.0;
        request.startPoint = QPointF(rect->x() - 1, middle);
        request.endPoint = QPointF(rect->x() + rect->width() + 1, middle);
        return true;
    }

    // Waits until the write is over, the restore of the clipboard included, and tells whether it
    // typed and clicked as often as the road it should take does. No accessibility read until
    // then: an application waiting for our clipboard's answer cannot answer one meanwhile.
    static testing::AssertionResult awaitWrite(const SteppedInput &input, int keys, int clicks)
    {
        if (!test::spinUntil([] { return !AXTextWriter::isWriting(); }, 60s))
            return testing::AssertionFailure() << "the write did not end";
        if (input.keys != keys || input.clicks != clicks)
            return testing::AssertionFailure() << input.keys << " keys, " << input.clicks << " clicks";
        return testing::AssertionSuccess();
    }

    bool clipboardIsTheUsers()
    {
        return test::spinUntil(
            [&] {
                m_clipboardOwner.send(QStringLiteral("clipboard-dump"));
                return m_clipboardOwner.clipboard() == m_usersClipboard;
            },
            20s);
    }

    test::FixtureApplication m_clipboardOwner{QStringLiteral(QUILLBOX_QT_FIXTURE),
                                              {QStringLiteral("--clipboard-only")}};
    QString m_usersClipboard;
};

class WriteBackDesktopTest : public testing::TestWithParam<Fixture>, protected WriteBackRoad
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fixture.start()) << "the fixture did not start";
        setUpClipboard();
    }

    // The single-line field once it holds the focus and the text, with the range selected as the
    // overlay does before it asks for the write.
    std::optional<Mac_FocusedFieldSnapshot> selectInField(const QString &text, TextRange range)
    {
        if (!m_fixture.send(QStringLiteral("set single %1").arg(text)))
            return std::nullopt;
        std::optional<Mac_FocusedFieldSnapshot> snapshot;
        for (int attempt = 0; attempt < 8 && !snapshot; ++attempt) {
            if (!m_fixture.send(QStringLiteral("focus single")))
                return std::nullopt;
            snapshot = focusedField(m_fixture.pid(), text, 5s);
        }
        if (!snapshot || !select(*snapshot, text, range))
            return std::nullopt;
        return snapshot;
    }

    test::FixtureApplication m_fixture{QString::fromUtf8(GetParam().program)};
};

TEST_P(WriteBackDesktopTest, ApplyFixesTheWordAndPutsTheCaretAfterIt)
{
    struct Case {
        const char *name;
        bool native;
        // The copy and the paste, or none.
        int keys;
    };
    const Case cases[] = {{"the accessibility write", true, 0}, {"the verified paste", false, 2}};
    const QString text = QStringLiteral("Hello wrld again");
    const TextRange range{6, 4};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto snapshot = selectInField(text, range);
        ASSERT_TRUE(snapshot);
        std::shared_ptr<WriteBackField> field = c.native ? AXWriteBackField::make(snapshot->element)
                                                         : std::make_shared<IgnoresNativeWrite>(snapshot->element);
        SteppedInput input(nullptr);
        AXTextWriter::replaceSpan(request(field, text, range, QStringLiteral("world")));
        ASSERT_TRUE(awaitWrite(input, c.keys, 0));
        const QString fixed = QStringLiteral("Hello world again");
        ASSERT_TRUE(test::spinUntil([&] { return snapshot->element.text() == fixed; }, 20s))
            << snapshot->element.text().value_or(QString()).toStdString();
        EXPECT_TRUE(test::spinUntil([&] { return snapshot->element.selectedRange(fixed) == TextRange{11, 0}; }, 20s));
        EXPECT_TRUE(clipboardIsTheUsers()) << m_clipboardOwner.clipboard().toStdString();
    }
}

// The selection was moved off the span before the write (the user clicked, or the application did
// not take the range): the copy proves it, and the writer selects the span with the pointer, or, with
// no rectangle for the span, pastes the whole corrected line.
TEST_P(WriteBackDesktopTest, ASelectionMovedOffTheSpanIsMadeAgainOrTheWholeLineIsPasted)
{
    struct Case {
        const char *name;
        TextRange selection;
        bool spanDrawn;
        // The copy that proves the selection wrong, then the shift-click's copy and paste, or the
        // select-all and paste.
        int keys;
        int clicks;
        qsizetype caret;
    };
    const Case cases[] = {
        {"another word selected, the span shift-clicked", {0, 5}, true, 3, 2, 11},
        {"the caret elsewhere, no rectangle: the whole line", {16, 0}, false, 3, 0, 17},
    };
    const QString text = QStringLiteral("Hello wrld again");
    const TextRange span{6, 4};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto snapshot = selectInField(text, c.selection);
        ASSERT_TRUE(snapshot);
        AXTextWriter::Request write
            = request(AXWriteBackField::make(snapshot->element), text, span, QStringLiteral("world"));
        if (c.spanDrawn) {
            ASSERT_TRUE(addSpanEnds(write, snapshot->element));
        }
        SteppedInput input(nullptr);
        AXTextWriter::replaceSpan(write);
        ASSERT_TRUE(awaitWrite(input, c.keys, c.clicks));
        const QString fixed = QStringLiteral("Hello world again");
        ASSERT_TRUE(test::spinUntil([&] { return snapshot->element.text() == fixed; }, 20s))
            << snapshot->element.text().value_or(QString()).toStdString();
        EXPECT_TRUE(test::spinUntil(
            [&] {
                return snapshot->element.selectedRange(fixed) == TextRange{c.caret, 0};
            },
            20s));
        EXPECT_TRUE(clipboardIsTheUsers()) << m_clipboardOwner.clipboard().toStdString();
    }
}

TEST_P(WriteBackDesktopTest, AnApplyOnAStaleRangeWritesNothing)
{
    const QString checked = QStringLiteral("Hello wrld again");
    // Typed after the check: the range now covers other text.
    const QString typed = QStringLiteral("Hello wr there");
    const auto snapshot = selectInField(typed, {6, 4});
    ASSERT_TRUE(snapshot);
    SteppedInput input(nullptr);
    AXTextWriter::replaceSpan(
        request(std::make_shared<IgnoresNativeWrite>(snapshot->element), checked, {6, 4}, QStringLiteral("world")));
    // Only the copy is typed: it proves the range stale, and the whole field changed since the check.
    EXPECT_TRUE(awaitWrite(input, 1, 0));
    EXPECT_EQ(snapshot->element.text(), typed);
    EXPECT_TRUE(clipboardIsTheUsers()) << m_clipboardOwner.clipboard().toStdString();
}

TEST_P(WriteBackDesktopTest, FocusMovedToAnotherWindowBetweenTwoKeysStopsTheWrite)
{
    const QString text = QStringLiteral("Hello wrld again");
    const auto snapshot = selectInField(text, {6, 4});
    ASSERT_TRUE(snapshot);
    auto field = std::make_shared<IgnoresNativeWrite>(snapshot->element);
    // Right after the copy the user switches to the fixture's other window.
    SteppedInput input([&] {
        for (int attempt = 0; attempt < 8 && field->holdsFocus(); ++attempt) {
            m_fixture.send(QStringLiteral("focus second"));
            test::spinUntil([&] { return !field->holdsFocus(); }, 5s);
        }
    });
    AXTextWriter::replaceSpan(request(field, text, {6, 4}, QStringLiteral("world")));
    // Nothing is typed after the focus moved.
    EXPECT_TRUE(awaitWrite(input, 1, 0));
    ASSERT_FALSE(field->holdsFocus()) << "the focus did not move";
    EXPECT_EQ(snapshot->element.text(), text);
    // The focus leaves the field before the other window's field reports that it holds it.
    std::optional<Mac_FocusedFieldSnapshot> second;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            second = Mac_FocusedFieldSnapshot::capture();
            return second.has_value();
        },
        20s));
    EXPECT_EQ(second->element.text().value_or(QString()), QString());
    EXPECT_TRUE(clipboardIsTheUsers()) << m_clipboardOwner.clipboard().toStdString();
}

// A field whose application keeps calling it focused whatever has the keyboard.
class KeepsAccessibilityFocus : public IgnoresNativeWrite
{
public:
    using IgnoresNativeWrite::IgnoresNativeWrite;
    bool holdsFocus() override { return true; }
};

// The keyboard goes to another application's window between two keys while the accessibility layer
// still calls the field focused: the window manager's active window tells, and the write stops.
TEST_P(WriteBackDesktopTest, TheKeyboardMovedToAnotherApplicationBetweenTwoKeysStopsTheWrite)
{
    const QString text = QStringLiteral("Hello wrld again");
    const auto snapshot = selectInField(text, {6, 4});
    ASSERT_TRUE(snapshot);
    auto field = std::make_shared<KeepsAccessibilityFocus>(snapshot->element);
    X11InputEvents display;
    const auto otherHasTheKeyboard = [&] {
        const std::optional<InputEvents::KeyWindow> active = display.activeWindow();
        return active && active->processId == m_clipboardOwner.pid();
    };
    // Right after the copy the user switches to the window of the clipboard's application.
    SteppedInput input([&] {
        for (int attempt = 0; attempt < 8 && !otherHasTheKeyboard(); ++attempt) {
            m_clipboardOwner.send(QStringLiteral("focus second"));
            test::spinUntil(otherHasTheKeyboard, 5s);
        }
    });
    AXTextWriter::replaceSpan(request(field, text, {6, 4}, QStringLiteral("world")));
    EXPECT_TRUE(awaitWrite(input, 1, 0));
    ASSERT_TRUE(otherHasTheKeyboard()) << "the keyboard did not move";
    EXPECT_EQ(snapshot->element.text(), text);
    EXPECT_TRUE(clipboardIsTheUsers()) << m_clipboardOwner.clipboard().toStdString();
}

// The rich flavours cross the display's clipboard to another application as written.
TEST_P(WriteBackDesktopTest, TheHTMLProvidersFlavoursReachAnotherApplication)
{
    if (GetParam().name != std::string("Qt"))
        GTEST_SKIP() << "the clipboard's reader is the Qt fixture";
    // The copy of the other application: its plain text and its HTML, "<i>the user's words</i>".
    ASSERT_TRUE(
        test::spinUntil([] { return Pasteboard::general().data(QStringLiteral("text/html")).has_value(); }, 20s));
    ASSERT_TRUE(Mac_HTMLRichProvider().writeReplacement(QStringLiteral("your <words>"),
                                                        QStringLiteral("the user's words"), Pasteboard::general()));
    QList<PasteboardRead> reads;
    const QMetaObject::Connection connection = QObject::connect(
        &Pasteboard::general(), &Pasteboard::dataRead, [&](const PasteboardRead &read) { reads.append(read); });
    ASSERT_TRUE(test::spinUntil(
        [&] {
            m_clipboardOwner.send(QStringLiteral("clipboard-dump"));
            return m_clipboardOwner.clipboard() != m_usersClipboard;
        },
        20s));
    QObject::disconnect(connection);
    // The display tells which process read our data.
    ASSERT_FALSE(reads.isEmpty());
    for (const PasteboardRead &read : reads)
        EXPECT_EQ(read.processId, m_clipboardOwner.pid()) << read.type.toStdString();
    const QString dump = m_clipboardOwner.clipboard();
    EXPECT_TRUE(dump.contains(QStringLiteral("text/html=")
                              + QString::fromLatin1(QByteArray("<i>your &lt;words&gt;</i>").toHex())))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("text/plain=") + QString::fromLatin1(QByteArray("your <words>").toHex())))
        << dump.toStdString();
    // Marked as a password manager marks a secret, so that clipboard managers keep no copy.
    EXPECT_TRUE(
        dump.contains(QStringLiteral("x-kde-passwordManagerHint=") + QString::fromLatin1(QByteArray("secret").toHex())))
        << dump.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WriteBackDesktopTest,
                         testing::Values(Fixture{"Qt", QUILLBOX_QT_FIXTURE}, Fixture{"Gtk", QUILLBOX_GTK_FIXTURE}),
                         [](const auto &info) { return std::string(info.param.name); });

// A rich editor as web applications make them, keeping white space as typed, with a word in bold.
// Its script reports in the title the text, the text drawn bold and what the page's handlers note
// of the last paste.
QByteArray richEditorPage(const QByteArray &handlers)
{
    return R"html(<!doctype html><html><head><title>loading</title></head><body>
<div id=e contenteditable role=textbox aria-multiline=true style="font-size:24px;white-space:pre-wrap">Hello <b>wrld</b> again</div>
<script>
const e = document.getElementById('e');
let paste = {};
function bold() {
  let text = '';
  const walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode())
    if (parseInt(getComputedStyle(node.parentElement).fontWeight) >= 600) text += node.data;
  return text;
}
function report() { document.title = JSON.stringify({text: e.textContent, bold: bold(), paste}); }
new MutationObserver(report).observe(e, {subtree: true, childList: true, characterData: true});
)html" + handlers
        + R"html(
report();
e.focus();
</script></body></html>)html";
}

// A page in Chromium, whose fields have no accessible write: the writer's road is the clipboard.
class WriteBackChromiumTest : public testing::Test, protected WriteBackRoad
{
protected:
    void SetUp() override
    {
        if (!test::ChromiumPage::installed())
            GTEST_SKIP() << "chromium is not installed";
        setUpClipboard();
    }

    // The page's field once it holds the focus and reads the text, with the span selected as the
    // overlay does before it asks for the write. Chromium takes seconds to start under load.
    std::optional<Mac_FocusedFieldSnapshot> selectInPage(const QByteArray &page, const QString &text, TextRange span)
    {
        if (!m_page.start(page))
            return std::nullopt;
        std::optional<Mac_FocusedFieldSnapshot> snapshot = focusedField(m_page.pid(), text, 60s);
        if (!snapshot || !select(*snapshot, text, span))
            return std::nullopt;
        return snapshot;
    }

    // What the page's own script reports in its title, which is the name of the browser's window.
    std::optional<QJsonObject> pageReport()
    {
        static const QString suffix = QStringLiteral(" - Chromium");
        for (const Mac_AXElement &application : Mac_AXElement::desktop().children()) {
            if (application.processId() != m_page.pid())
                continue;
            for (const Mac_AXElement &window : application.children()) {
                const QString name = window.name().value_or(QString());
                if (!name.endsWith(suffix))
                    continue;
                const QJsonDocument report = QJsonDocument::fromJson(name.chopped(suffix.size()).toUtf8());
                if (report.isObject())
                    return report.object();
            }
        }
        return std::nullopt;
    }

    // Fixes the bold word of the rich editor through the field as the application knows it; gives
    // the page's report once it shows the fix, or its last one.
    std::optional<QJsonObject>
    fixTheBoldWord(const QByteArray &handlers,
                   const std::function<std::shared_ptr<WriteBackField>(const Mac_AXElement &)> &field)
    {
        const QString text = QStringLiteral("Hello wrld again");
        const TextRange span{6, 4};
        const auto snapshot = selectInPage(richEditorPage(handlers), text, span);
        if (!snapshot) {
            ADD_FAILURE() << "the page's field never held the focus with the span selected";
            return std::nullopt;
        }
        SteppedInput input(nullptr);
        AXTextWriter::replaceSpan(request(field(snapshot->element), text, span, QStringLiteral("world")));
        // The copy and the paste.
        if (const testing::AssertionResult written = awaitWrite(input, 2, 0); !written) {
            ADD_FAILURE() << written.message();
            return std::nullopt;
        }
        std::optional<QJsonObject> report;
        test::spinUntil(
            [&] {
                report = pageReport();
                return report && report->value(u"text").toString() == u"Hello world again";
            },
            20s);
        const QString fixed = QStringLiteral("Hello world again");
        EXPECT_EQ(snapshot->element.text(), fixed);
        EXPECT_EQ(snapshot->element.selectedRange(fixed), (TextRange{11, 0}));
        return report;
    }

    test::ChromiumPage m_page;
};

TEST_F(WriteBackChromiumTest, TheRichPasteKeepsTheWordBold)
{
    const QByteArray handlers = R"js(
e.addEventListener('paste', event => { paste = {types: event.clipboardData.types}; });
)js";
    const std::optional<QJsonObject> report
        = fixTheBoldWord(handlers, [](const Mac_AXElement &element) { return AXWriteBackField::make(element); });
    ASSERT_TRUE(report) << "the page reported nothing";
    EXPECT_EQ(report->value(u"text").toString(), QStringLiteral("Hello world again"));
    EXPECT_EQ(report->value(u"bold").toString(), QStringLiteral("world"));
    const QJsonArray types = report->value(u"paste").toObject().value(u"types").toArray();
    EXPECT_TRUE(types.contains(QStringLiteral("text/html"))) << QJsonDocument(types).toJson().toStdString();
    EXPECT_TRUE(clipboardIsTheUsers()) << m_clipboardOwner.clipboard().toStdString();
}

// Slack's field: its desktop application is Chromium inside.
class SlackField : public AXWriteBackField
{
public:
    using AXWriteBackField::AXWriteBackField;
    std::optional<QString> applicationId() override { return QStringLiteral("com.slack.Slack"); }
};

// An editor that copies and pastes Quill deltas under a custom type, as the chat application does:
// the copy's formatting crosses Chromium's custom data both ways.
TEST_F(WriteBackChromiumTest, TheChatEditorsDeltaKeepsTheWordBold)
{
    const QByteArray handlers = R"js(
e.addEventListener('copy', event => {
  const selection = document.getSelection();
  const text = selection.toString();
  const op = selection.anchorNode.parentElement.closest('b') ? {insert: text, attributes: {bold: true}} : {insert: text};
  event.clipboardData.setData('text/plain', text);
  event.clipboardData.setData('slack/texty', JSON.stringify({ops: [op, {insert: '\n'}]}));
  event.preventDefault();
});
e.addEventListener('paste', event => {
  event.preventDefault();
  const delta = JSON.parse(event.clipboardData.getData('slack/texty') || 'null');
  paste = {delta};
  const selection = document.getSelection();
  const range = selection.getRangeAt(0);
  range.deleteContents();
  for (const op of delta ? delta.ops : []) {
    let node = document.createTextNode(op.insert);
    if (op.attributes && op.attributes.bold) {
      const b = document.createElement('b');
      b.append(node);
      node = b;
    }
    range.insertNode(node);
    range.setStartAfter(node);
  }
  range.collapse(true);
  selection.removeAllRanges();
  selection.addRange(range);
});
)js";
    const std::optional<QJsonObject> report
        = fixTheBoldWord(handlers, [](const Mac_AXElement &element) { return std::make_shared<SlackField>(element); });
    ASSERT_TRUE(report) << "the page reported nothing";
    EXPECT_EQ(report->value(u"text").toString(), QStringLiteral("Hello world again"));
    EXPECT_EQ(report->value(u"bold").toString(), QStringLiteral("world"));
    const QJsonDocument written(report->value(u"paste").toObject().value(u"delta").toObject());
    EXPECT_EQ(written.toJson(QJsonDocument::Compact),
              QByteArray(R"({"ops":[{"attributes":{"bold":true},"insert":"world"}]})"));
    EXPECT_TRUE(clipboardIsTheUsers()) << m_clipboardOwner.clipboard().toStdString();
}

// A page's input, whose script reports in the title its text, every selection it was given and the
// selection the paste arrived over.
const QByteArray selectionReportingPage = R"html(<!doctype html><html><head><title>loading</title></head><body>
<input id=e size=40 style="font-size:24px" value="Hello wrld again">
<script>
const e = document.getElementById('e');
const selections = [];
let paste = null;
function report() {
  document.title = JSON.stringify({text: e.value, selections, paste, caret: [e.selectionStart, e.selectionEnd]});
}
function noteSelection() {
  const last = selections[selections.length - 1];
  if (e.selectionEnd > e.selectionStart && !(last && last[0] === e.selectionStart && last[1] === e.selectionEnd))
    selections.push([e.selectionStart, e.selectionEnd]);
  report();
}
document.addEventListener('selectionchange', noteSelection);
e.addEventListener('select', noteSelection);
e.addEventListener('paste', () => { paste = [e.selectionStart, e.selectionEnd]; report(); });
e.addEventListener('input', report);
e.focus();
e.setSelectionRange(0, 0);
report();
</script></body></html>)html";

// Apply on a page: its field has no write by offsets, so the writer itself selects the span for the
// paste, once and nothing else, and leaves the caret after the fix, where the user's next key lands.
TEST_F(WriteBackChromiumTest, ApplySelectsOnlyTheSpanForThePasteAndTheNextKeyLandsAfterTheFix)
{
    const QString text = QStringLiteral("Hello wrld again");
    const TextRange span{6, 4};
    ASSERT_TRUE(m_page.start(selectionReportingPage));
    const std::optional<Mac_FocusedFieldSnapshot> snapshot = focusedField(m_page.pid(), text, 60s);
    ASSERT_TRUE(snapshot) << "the page's field never held the focus";
    ASSERT_TRUE(test::spinUntil([&] { return pageReport().has_value(); }, 20s)) << "the page reported nothing";

    AXTextWriter::Request write
        = request(AXWriteBackField::make(snapshot->element), text, span, QStringLiteral("world"));
    write.writeByOffsets = true;
    SteppedInput input(nullptr);
    AXTextWriter::replaceSpan(write);
    // The copy and the paste.
    ASSERT_TRUE(awaitWrite(input, 2, 0));
    const QString fixed = QStringLiteral("Hello world again");
    std::optional<QJsonObject> report;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            report = pageReport();
            return report && report->value(u"text").toString() == fixed;
        },
        20s))
        << (report ? QJsonDocument(*report).toJson().toStdString() : std::string("no report"));
    const auto compact = [&](const char *key) {
        return QJsonDocument(report->value(QLatin1String(key)).toArray()).toJson(QJsonDocument::Compact);
    };
    EXPECT_EQ(compact("selections"), QByteArray("[[6,10]]"));
    EXPECT_EQ(compact("paste"), QByteArray("[6,10]"));
    EXPECT_TRUE(test::spinUntil([&] { return snapshot->element.selectedRange(fixed) == TextRange{11, 0}; }, 20s));
    EXPECT_TRUE(clipboardIsTheUsers()) << m_clipboardOwner.clipboard().toStdString();

    // The user types on.
    ASSERT_TRUE(InputEvents::shared().postKey({.keysym = ','}));
    EXPECT_TRUE(test::spinUntil(
        [&] {
            report = pageReport();
            return report && report->value(u"text").toString() == u"Hello world, again";
        },
        20s))
        << (report ? report->value(u"text").toString().toStdString() : std::string("no report"));
}

struct RefusedCopyCase {
    const char *name;
    bool spanDrawn;
    // Both copies or one, then the select-all and the paste.
    int keys;
    int clicks;
};

void PrintTo(const RefusedCopyCase &c, std::ostream *out)
{
    *out << c.name;
}

class WriteBackChromiumRefusedCopyTest : public WriteBackChromiumTest,
                                         public testing::WithParamInterface<RefusedCopyCase>
{
};

// A page that refuses the copy: neither the accessible write nor the verified paste can be made, so
// the writer reaches the whole-field paste, after the shift-click when the span is drawn.
TEST_P(WriteBackChromiumRefusedCopyTest, AFieldThatRefusesTheCopyGetsTheWholeFieldPaste)
{
    const QByteArray page = R"html(<!doctype html><html><body>
<input id=e size=40 style="font-size:24px" value="Hello wrld again" oncopy="event.preventDefault()">
<script>document.getElementById('e').focus();</script>
</body></html>)html";
    const QString text = QStringLiteral("Hello wrld again");
    const TextRange span{6, 4};
    const auto snapshot = selectInPage(page, text, span);
    ASSERT_TRUE(snapshot) << "the page's field never held the focus with the span selected";
    AXTextWriter::Request write
        = request(AXWriteBackField::make(snapshot->element), text, span, QStringLiteral("world"));
    if (GetParam().spanDrawn) {
        ASSERT_TRUE(addSpanEnds(write, snapshot->element));
    }
    SteppedInput input(nullptr);
    AXTextWriter::replaceSpan(write);
    ASSERT_TRUE(awaitWrite(input, GetParam().keys, GetParam().clicks));
    EXPECT_TRUE(test::spinUntil([&] { return snapshot->element.text() == u"Hello world again"; }, 20s))
        << snapshot->element.text().value_or(QString()).toStdString();
    EXPECT_TRUE(clipboardIsTheUsers()) << m_clipboardOwner.clipboard().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, WriteBackChromiumRefusedCopyTest,
                         testing::Values(RefusedCopyCase{"ShiftClickedFirst", true, 4, 2},
                                         RefusedCopyCase{"NoRectangle", false, 3, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
