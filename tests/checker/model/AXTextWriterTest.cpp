/*
 * Tests how AXTextWriter replaces a span in another application's field, with a fake field, a fake
 * application and a clock moved by hand. The writer tries the accessibility write first; if that
 * has no effect it copies the selection to verify it, may select again by clicks, and pastes over
 * the selection or, as a last way, over the whole field. The fake application records keys and
 * clicks as events with their time, and finish() runs the waits out. The clipboard is the shared
 * Pasteboard, so most tests also check what it holds at the end.
 */
#include "WriteBackFakes.h"

#include "Quillbox/checker/model/AXTextWriter.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// Three flavours, one of them private to an application, so that comparing items shows whether the
// writer saves and restores more than the plain text.
PasteboardItem usersItem()
{
    PasteboardItem item;
    item.setData(QStringLiteral("text/plain"), "the user's words");
    item.setData(QStringLiteral("text/html"), "<i>the user's words</i>");
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    item.setData(QStringLiteral("application/x-quillbox-note"), QByteArray("\x00\x01\xff", 3));
    return item;
}

class AXTextWriterTest : public testing::Test
{
protected:
    // gtest calls this once for a test, and the table tests call it again before each case to
    // start from the same text, selection, focus and clipboard. In "Hello wrld" the selection {6,
    // 4} is exactly the misspelled word, so a case that changes nothing else has a selection the
    // copy can verify.
    void SetUp() override
    {
        m_field->text = QStringLiteral("Hello wrld");
        m_field->selection = {6, 4};
        m_field->acceptsNativeWrite = true;
        m_field->focused = true;
        m_app.reset();
        Pasteboard::general().writeItems({usersItem()});
    }

    // Built from the field as it is at the moment of the call, so a test that wants another text
    // sets it first. With the defaults the location is 6 and the length 4. fieldText keeps the
    // whole value as it was at the check; a later change of the field shows as a difference from
    // it.
    AXTextWriter::Request request(const QString &expected = QStringLiteral("wrld"),
                                  const QString &replacement = QStringLiteral("world"))
    {
        const qsizetype location = m_field->text.indexOf(expected);
        return {.element = m_field,
                .expectedText = expected,
                .replacement = replacement,
                .location = location,
                .length = expected.size(),
                .fieldText = m_field->text};
    }

    // Runs every step of the write, and the restore after it, up to the longest waits.
    void finish() { m_clock.advance(30s); }

    // Declared before m_app, as is m_field: members are initialised in this order, and m_app's
    // initialiser uses both.
    test::ManualClock m_clock;
    std::shared_ptr<test::FakeField> m_field = std::make_shared<test::FakeField>();
    test::FakeApplication m_app{*m_field, m_clock};
};

TEST_F(AXTextWriterTest, AFieldThatTakesTheAccessibilityWriteGetsItWithTheCaretAfterIt)
{
    // An unchanged count at the end proves that the clipboard was not even written and restored,
    // which comparing the items could not tell.
    const quint64 count = Pasteboard::general().changeCount();
    AXTextWriter::replaceSpan(request());
    finish();
    EXPECT_EQ(m_field->text, QStringLiteral("Hello world"));
    // The caret stands after the replacement: 6 + 5 = 11, with nothing selected.
    EXPECT_EQ(m_field->selection, (TextRange{11, 0}));
    EXPECT_TRUE(m_app.events.isEmpty());
    EXPECT_EQ(Pasteboard::general().changeCount(), count);
}

// Apply's write: by the span's offsets where the field can, so nothing is selected but the caret after
// it; otherwise the span is selected for the ways that write over a selection.
TEST_F(AXTextWriterTest, ApplysWriteGoesByOffsetsAndSelectsTheSpanOnlyForTheOtherWays)
{
    struct Case {
        const char *name;
        bool writesByOffsets;
        QList<TextRange> selections;
    };
    // With offsets the only selection made is the caret at 11. Without them the span {6, 4} has to
    // be selected first, because the write goes over a selection.
    const Case cases[] = {
        {"a field that writes by offsets", true, {{11, 0}}},
        {"a field that does not", false, {{6, 4}, {11, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The caret starts away from the span, so that a selection of {6, 4} in the record can
        // only be the writer's doing. The record is emptied so that it holds this write alone.
        m_field->selection = {0, 0};
        m_field->selections.clear();
        m_field->writesByOffsets = c.writesByOffsets;
        AXTextWriter::Request write = request();
        write.writeByOffsets = true;
        AXTextWriter::replaceSpan(write);
        finish();
        EXPECT_EQ(m_field->text, QStringLiteral("Hello world"));
        EXPECT_EQ(m_field->selections, c.selections);
        EXPECT_TRUE(m_app.events.isEmpty());
    }
}

TEST_F(AXTextWriterTest, TheAttemptsComeInTheirOrderAtTheirTimes)
{
    struct Case {
        const char *name;
        // Runs after SetUp and after the request is built, so a case can change the field, the
        // application and the request, and its changes are not overwritten.
        std::function<void(test::FakeField &, test::FakeApplication &, AXTextWriter::Request &)> setUp;
        QStringList events;
        QString text;
    };
    // The number before an event is the time in milliseconds since the case began. Two delays
    // recur in the lists: 60 ms between two reads of the selection or after a click, and 50 ms
    // between the select-all and its paste.
    const Case cases[] = {
        {"a native write without effect: copy, verify, paste",
         [](auto &field, auto &, auto &) { field.acceptsNativeWrite = false; },
         {"0 copy", "0 paste"},
         "Hello world"},
        {"an empty selection is read again twice, 60 ms apart",
         [](auto &field, auto &, auto &) {
             field.acceptsNativeWrite = false;
             // A caret at the end of the text. The reads at 0, 60 and 120 ms find it empty, and
             // only then is the copy sent.
             field.selection = {10, 0};
         },
         // The copy of nothing does not match; no points, so the whole field is pasted.
         {"120 copy", "120 select-all", "170 paste"},
         "Hello world"},
        {"a copy that arrives late, as on a loaded machine, is awaited",
         [](auto &field, auto &app, auto &) {
             field.acceptsNativeWrite = false;
             // The paste follows at 700 ms, when the copy has arrived: the writer waits for the
             // clipboard to change and does not take silence for a mismatch.
             app.copyDelay = 700ms;
         },
         {"0 copy", "700 paste"},
         "Hello world"},
        {"a wrong selection is made again by a click and a shift-click",
         [](auto &field, auto &, auto &request) {
             field.acceptsNativeWrite = false;
             // "Hello" is selected, so the first copy does not match "wrld". The points stand for
             // the span's two ends, with x equal to the character offset: click at 6, shift-click
             // at 10. The second copy at 120 ms then matches and is pasted over at once.
             field.selection = {0, 5};
             request.startPoint = QPointF(6, 0);
             request.endPoint = QPointF(10, 0);
         },
         {"0 copy", "0 click 6", "60 shift-click 10", "120 copy", "120 paste"},
         "Hello world"},
        {"after the shift-click the second pass unverified goes to the whole field",
         [](auto &field, auto &, auto &request) {
             field.acceptsNativeWrite = false;
             field.selection = {0, 5};
             // These points select "Hello" once more, so the second copy fails like the first.
             // There is no third round of clicks; the whole field is selected and pasted.
             request.startPoint = QPointF(0, 0);
             request.endPoint = QPointF(5, 0);
         },
         {"0 copy", "0 click 0", "60 shift-click 5", "120 copy", "120 select-all", "170 paste"},
         "Hello world"},
        {"a copy holding a space beyond the span gets the space pasted back",
         [](auto &field, auto &, auto &) {
             field.acceptsNativeWrite = false;
             // Covers " wrld" with the space before the word. The copy still verifies, and "
             // world" is pasted; without the space the result would be "Helloworld".
             field.selection = {5, 5};
         },
         {"0 copy", "0 paste"},
         "Hello world"},
        {"a line break an application adds to its copy is not pasted",
         [](auto &field, auto &app, auto &) {
             field.acceptsNativeWrite = false;
             // The copy reads "wrld" and a line feed. It counts as a match, but the line feed is
             // the application's addition and must not end up in the field.
             app.copiedItem = [](const QString &selected) {
                 PasteboardItem item;
                 item.setData(QStringLiteral("text/plain"), (selected + u'\n').toUtf8());
                 return item;
             };
         },
         {"0 copy", "0 paste"},
         "Hello world"},
        {"an empty replacement over such a copy pastes the space alone",
         [](auto &field, auto &, auto &request) {
             field.acceptsNativeWrite = false;
             field.selection = {5, 5};
             // The selection is " wrld" and nothing replaces the word, yet the space was not part
             // of the span. Pasting it alone leaves "Hello ", where a delete would leave "Hello".
             request.replacement.clear();
         },
         {"0 copy", "0 paste"},
         "Hello "},
        {"an empty replacement deletes the selection",
         [](auto &field, auto &, auto &request) {
             field.acceptsNativeWrite = false;
             // With exactly the span selected there is nothing to paste, so the selection is
             // removed by the delete key.
             request.replacement.clear();
         },
         {"0 copy", "0 delete"},
         "Hello "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        AXTextWriter::Request r = request();
        c.setUp(*m_field, m_app, r);
        AXTextWriter::replaceSpan(r);
        finish();
        EXPECT_EQ(m_app.events, c.events);
        EXPECT_EQ(m_field->text, c.text);
        // Whichever way the text went in, the user's item is back with its flavours as the only
        // one.
        ASSERT_EQ(Pasteboard::general().items(), QList<PasteboardItem>{usersItem()});
    }
}

TEST_F(AXTextWriterTest, TheWholeFieldIsPastedOnlyIntoAShortSingleLineFieldThatDidNotChange)
{
    struct Case {
        const char *name;
        QString text;
        // Typed into the field after the check.
        QString typed;
        bool pasted;
    };
    // 995 letters and the 5 characters of " wrld" make exactly 1000, the longest text the
    // whole-field paste accepts; the next case adds one more.
    const QString thousand = QString(995, u'a') + QStringLiteral(" wrld");
    // An e and a combining accent are one character but two UTF-16 units, so this text has 1995
    // units and 1000 characters. It is accepted, which holds only if the limit counts characters
    // and not QString's size.
    const QString combining = QStringLiteral("e\u0301").repeated(995) + QStringLiteral(" wrld");
    const Case cases[] = {
        {"1000 characters", thousand, {}, true},
        {"1001 characters", thousand + u'!', {}, false},
        {"1000 characters of two UTF-16 units each", combining, {}, true},
        {"a line feed", QStringLiteral("Hello\nwrld"), {}, false},
        {"a value changed since the check", QStringLiteral("Hello wrld"), QStringLiteral("Hello wrld!"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_field->text = c.text;
        m_field->acceptsNativeWrite = false;
        // The selection is elsewhere and no rectangle is known: only the whole-field paste can write.
        m_field->selection = {0, 1};
        // Taken before the typed text goes in, so that fieldText holds the value of the check and
        // the field a newer one. Pasting the old value would lose what was typed.
        AXTextWriter::Request r = request();
        if (!c.typed.isEmpty())
            m_field->text = c.typed;
        AXTextWriter::replaceSpan(r);
        finish();
        // Without a paste the field must keep what it held last: the typed text if there is one,
        // otherwise the case's own.
        const QString expected = c.pasted ? QString(r.fieldText).replace(r.location, r.length, r.replacement)
                                          : (c.typed.isEmpty() ? c.text : c.typed);
        EXPECT_EQ(m_field->text, expected);
        // The selection {0, 1} is not empty, so the copy goes out at 0 ms, fails to match, and is
        // followed by select-all; the whole-field paste is therefore the one at 50 ms.
        EXPECT_EQ(m_app.events.contains(QStringLiteral("50 paste")), c.pasted)
            << m_app.events.join(u", ").toStdString();
        EXPECT_EQ(Pasteboard::general().items(), QList<PasteboardItem>{usersItem()});
    }
}

TEST_F(AXTextWriterTest, AClipboardTheCopyNeverReachedDoesNotVerifyTheSelection)
{
    // The user's clipboard happens to hold the expected text; the application ignores the copy.
    PasteboardItem stale;
    stale.setData(QStringLiteral("text/plain"), "wrld");
    Pasteboard::general().writeItems({stale});
    m_field->acceptsNativeWrite = false;
    // The line feed rules out the whole-field paste, and without points there are no clicks, so a
    // paste could come only from a selection wrongly taken as verified.
    m_field->text = QStringLiteral("Hello\nwrld");
    // "Hello" is selected. If the old clipboard counted as the copy, its "wrld" would match and
    // "Hello" would be overwritten.
    m_field->selection = {0, 5};
    m_app.answersCopy = false;
    AXTextWriter::replaceSpan(request());
    finish();
    EXPECT_EQ(m_app.events, QStringList{"0 copy"});
    EXPECT_EQ(m_field->text, QStringLiteral("Hello\nwrld"));
    EXPECT_EQ(Pasteboard::general().items(), QList<PasteboardItem>{stale});
}

TEST_F(AXTextWriterTest, NothingMoreIsTypedOnceTheFieldLostTheFocus)
{
    struct Case {
        const char *name;
        TextRange selection;
        bool withPoints;
        // The focus moves to another application right after this event.
        const char *lastEvent;
        QStringList events;
    };
    // The selection decides how far the write gets: the right one goes from the copy towards the
    // paste, {0, 5} with points goes on to the clicks, and {0, 1} without points to the
    // select-all. In each case the event that would come next must be missing.
    const Case cases[] = {
        {"after the copy", {6, 4}, false, "0 copy", {"0 copy"}},
        {"after the click", {0, 5}, true, "0 click 6", {"0 copy", "0 click 6"}},
        {"after the select-all", {0, 1}, false, "0 select-all", {"0 copy", "0 select-all"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_field->acceptsNativeWrite = false;
        m_field->selection = c.selection;
        AXTextWriter::Request r = request();
        if (c.withPoints) {
            r.startPoint = QPointF(6, 0);
            r.endPoint = QPointF(10, 0);
        }
        // The hook holds the loop's c by reference; finish() runs the write to its end while c is
        // still there.
        m_app.afterEvent = [&](const QString &event) {
            if (event == QLatin1String(c.lastEvent))
                m_field->focused = false;
        };
        AXTextWriter::replaceSpan(r);
        finish();
        EXPECT_EQ(m_app.events, c.events);
        EXPECT_EQ(m_field->text, QStringLiteral("Hello wrld"));
        // A write that stops halfway still owes the user the clipboard, which the copy had already
        // replaced.
        EXPECT_EQ(Pasteboard::general().items(), QList<PasteboardItem>{usersItem()});
    }
}

// The keys go to whatever window has the keyboard, whichever element the accessibility layer calls
// focused: once another window is active, the write stops, and the log says why.
TEST_F(AXTextWriterTest, NothingIsTypedOnceAnotherWindowHasTheKeyboard)
{
    using KeyWindow = InputEvents::KeyWindow;
    // Any process id but this one's, which the fake field's application goes by.
    const qint64 other = QCoreApplication::applicationPid() + 1;
    struct Case {
        const char *name;
        bool withPoints;
        // The keyboard moves right after this event; none: before the write begins.
        const char *lastEvent;
        std::optional<KeyWindow> movedTo;
        QStringList events;
        const char *logged;
    };
    // The second window in the table belongs to the field's own application, so comparing process
    // ids alone would let the shift-click through to the wrong window. Having no active window at
    // all stops the write in the same way.
    const Case cases[] = {
        {"another application's window after the copy",
         false,
         "0 copy",
         KeyWindow{7, other},
         {"0 copy"},
         "another window became active"},
        {"another window of the same application after the click",
         true,
         "0 click 6",
         KeyWindow{2, QCoreApplication::applicationPid()},
         {"0 copy", "0 click 6"},
         "another window became active"},
        {"no window after the copy", false, "0 copy", std::nullopt, {"0 copy"}, "another window became active"},
        {"another application's window from the start",
         false,
         nullptr,
         KeyWindow{7, other},
         {},
         "the active window is not the field's application's"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_field->acceptsNativeWrite = false;
        m_field->selection = c.withPoints ? TextRange{0, 5} : TextRange{6, 4};
        AXTextWriter::Request r = request();
        if (c.withPoints) {
            r.startPoint = QPointF(6, 0);
            r.endPoint = QPointF(10, 0);
        }
        // Moved before replaceSpan is called, so not even the copy may be sent, and the log gives
        // a different reason from that of a window that changed during the write.
        if (!c.lastEvent)
            m_app.movedTo = c.movedTo;
        m_app.afterEvent = [&](const QString &event) {
            if (c.lastEvent && event == QLatin1String(c.lastEvent))
                m_app.movedTo = c.movedTo;
        };
        // Created for each case, so that the lines examined below are those of this write alone.
        test::MessageRecorder log("QuillboxMac.AXTextWriter");
        AXTextWriter::replaceSpan(r);
        finish();
        EXPECT_EQ(m_app.events, c.events);
        EXPECT_EQ(m_field->text, QStringLiteral("Hello wrld"));
        EXPECT_EQ(Pasteboard::general().items(), QList<PasteboardItem>{usersItem()});
        // Comparing the whole filtered list also shows that the stop is logged once and not again
        // by later steps.
        EXPECT_EQ(log.texts().filter(QStringLiteral("write stopped")),
                  QStringList{QStringLiteral("replace: %1 → write stopped").arg(QString::fromUtf8(c.logged))});
    }
}

TEST_F(AXTextWriterTest, TheUsersClipboardComesBackOnlyOnceTheApplicationReadThePaste)
{
    struct Case {
        const char *name;
        std::function<void(test::FakeField &, test::FakeApplication &)> setUp;
        QString text;
        // When the user's items are back, in milliseconds after the write began.
        qint64 restoredAt;
    };
    // The restore comes 300 ms after the field's application read the paste: 0 + 300, 600 + 300,
    // and for the whole field, pasted at 50 ms, 50 + 600 + 300 = 950. If that read is not seen,
    // the limit of 5000 ms applies. An application that reads at 6 s finds the user's own words on
    // the clipboard and pastes those.
    const Case cases[] = {
        {"a paste read at once", [](auto &, auto &) {}, "Hello world", 300},
        {"a paste read only after 600 ms", [](auto &, auto &app) { app.pasteDelay = 600ms; }, "Hello world", 900},
        {"a whole-field paste read only after 600 ms",
         [](auto &field, auto &app) {
             field.selection = {0, 1};
             app.pasteDelay = 600ms;
         },
         "Hello world", 950},
        {"a paste never read: back at the limit", [](auto &, auto &app) { app.pasteDelay.reset(); }, "Hello wrld",
         5000},
        // A clipboard manager's reads do not tell that the field's application pasted.
        {"a paste read by another process only",
         [](auto &field, auto &) { field.process = QCoreApplication::applicationPid() + 1; }, "Hello world", 5000},
        {"a paste read after the limit gets the user's words", [](auto &, auto &app) { app.pasteDelay = 6s; },
         "Hello the user's words", 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_field->acceptsNativeWrite = false;
        c.setUp(*m_field, m_app);
        const QDateTime start = m_clock.now();
        // The copy and the writer's own text change the clipboard too; each change overwrites this
        // value, so the restore, being the last, is what remains. It stays -1 if nothing changes.
        qint64 lastChange = -1;
        const QMetaObject::Connection changes = QObject::connect(&Pasteboard::general(), &Pasteboard::changed,
                                                                 [&] { lastChange = start.msecsTo(m_clock.now()); });
        AXTextWriter::replaceSpan(request());
        finish();
        // The pasteboard outlives the loop's locals that the connection refers to, so the
        // connection has to end with the case.
        QObject::disconnect(changes);
        EXPECT_EQ(m_field->text, c.text);
        EXPECT_EQ(lastChange, c.restoredAt);
        EXPECT_EQ(Pasteboard::general().items(), QList<PasteboardItem>{usersItem()});
        // The write counts as going on until the clipboard is back, and not just until the text is
        // in the field.
        EXPECT_FALSE(AXTextWriter::isWriting());
    }
}

TEST_F(AXTextWriterTest, TheClipboardIsRestoredOnlyWhenItHoldsWhatTheWriterLeftThere)
{
    m_field->acceptsNativeWrite = false;
    PasteboardItem later;
    later.setData(QStringLiteral("text/plain"), "copied by the user meanwhile");
    AXTextWriter::replaceSpan(request());
    // Between the paste at 0 ms and the restore due at 300 ms: the text is already in the field,
    // and the clipboard still holds the writer's.
    m_clock.advance(100ms);
    Pasteboard::general().writeItems({later});
    finish();
    EXPECT_EQ(m_field->text, QStringLiteral("Hello world"));
    // The restore finds something other than what the writer left there and gives way; putting the
    // saved items back would destroy the user's newer copy.
    EXPECT_EQ(Pasteboard::general().items(), QList<PasteboardItem>{later});
}

TEST_F(AXTextWriterTest, APasswordManagersSecretIsNeitherKeptNorPutBack)
{
    PasteboardItem secret;
    secret.setData(QStringLiteral("text/plain"), "hunter2");
    // This flavour is the mark by which a password manager tells clipboard tools not to keep the
    // item.
    secret.setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    Pasteboard::general().writeItems({secret});
    m_field->acceptsNativeWrite = false;
    AXTextWriter::replaceSpan(request());
    finish();
    EXPECT_EQ(m_field->text, QStringLiteral("Hello world"));
    // The write had to replace the marked item to do its work. As it was not saved there is
    // nothing to put back, and the clipboard ends up empty.
    EXPECT_TRUE(Pasteboard::general().items().isEmpty());
}

// The second write's times show the queue: the first restores at 300 ms, then two waits of 60 ms
// for a selection give 420, and the 50 ms after select-all give 470.
TEST_F(AXTextWriterTest, ASecondWriteWaitsUntilTheFirstPutTheClipboardBack)
{
    m_field->acceptsNativeWrite = false;
    m_field->text = QStringLiteral("Helo wrld");
    // In "Helo wrld" the misspelled second word starts at 5, not 6, so this selects exactly "wrld"
    // for the first write.
    m_field->selection = {5, 4};
    AXTextWriter::replaceSpan(request());
    // Asked for while the first still holds the clipboard: it must save the user's items, not ours.
    AXTextWriter::replaceSpan(request(QStringLiteral("Helo"), QStringLiteral("Hello")));
    finish();
    EXPECT_EQ(m_field->text, QStringLiteral("Hello world"));
    // The first chain ends with its restore at 300 ms; the second's selection is the caret, read
    // three times before its copy, and only the whole field can then be pasted.
    EXPECT_EQ(m_app.events, (QStringList{"0 copy", "0 paste", "420 copy", "420 select-all", "470 paste"}));
    EXPECT_EQ(Pasteboard::general().items(), QList<PasteboardItem>{usersItem()});
}

TEST_F(AXTextWriterTest, TheCopiedHTMLIsPastedWithTheReplacementInsideItsTags)
{
    m_field->acceptsNativeWrite = false;
    // Answers the copy as a browser does, with HTML around the plain text, so that the writer has
    // formatting to preserve.
    m_app.copiedItem = [](const QString &selected) {
        PasteboardItem item;
        item.setData(QStringLiteral("text/plain"), selected.toUtf8());
        item.setData(QStringLiteral("text/html"), "<meta charset='utf-8'><b>" + selected.toUtf8() + "</b>");
        return item;
    };
    AXTextWriter::replaceSpan(request());
    finish();
    // Only the word inside the tags changed. The bold and the leading meta tag are as copied, so
    // the field receives the replacement in the format of the old word.
    EXPECT_EQ(m_app.pastedHTML, QStringList{"<meta charset='utf-8'><b>world</b>"});
    EXPECT_EQ(m_field->text, QStringLiteral("Hello world"));
}

// What the writer puts on the clipboard is the user's text on its way into the field: it carries the
// password manager's mark, so that clipboard managers keep no copy of it.
TEST_F(AXTextWriterTest, EveryFixPastedThroughTheClipboardCarriesTheSecretMark)
{
    struct Case {
        const char *name;
        TextRange selection;
        bool html;
    };
    // {6, 4} is verified by the copy, with or without HTML in it, while {0, 1} fails and leads to
    // the whole-field paste; so the mark is checked on both ways that use the clipboard.
    const Case cases[] = {
        {"the verified paste", {6, 4}, false},
        {"the verified paste through the HTML flavour", {6, 4}, true},
        {"the whole-field paste", {0, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_field->acceptsNativeWrite = false;
        m_field->selection = c.selection;
        if (c.html) {
            m_app.copiedItem = [](const QString &selected) {
                PasteboardItem item;
                item.setData(QStringLiteral("text/plain"), selected.toUtf8());
                item.setData(QStringLiteral("text/html"), "<b>" + selected.toUtf8() + "</b>");
                return item;
            };
        }
        AXTextWriter::replaceSpan(request());
        finish();
        EXPECT_EQ(m_field->text, QStringLiteral("Hello world"));
        // One entry means one paste. Without HTML the entry is an empty string, not an absent one.
        EXPECT_EQ(m_app.pastedHTML, QStringList{c.html ? QStringLiteral("<b>world</b>") : QString()});
        EXPECT_EQ(m_app.pastedMarks, QList<QByteArray>{"secret"});
        EXPECT_EQ(Pasteboard::general().items(), QList<PasteboardItem>{usersItem()});
    }
}

TEST(AXTextWriterPrimitives, ReplacingARangeChecksItsBounds)
{
    struct Case {
        qsizetype location, length;
        std::optional<QString> result;
    };
    // A range may be empty and may touch the end, so {5, 0} appends to "Hello". {4, 2} would end
    // at 6, beyond the 5 characters, and like a negative location or length it gives no value
    // instead of being clipped.
    const Case cases[] = {
        {0, 0, QStringLiteral("XHello")},
        {5, 0, QStringLiteral("HelloX")},
        {1, 3, QStringLiteral("HXo")},
        {-1, 1, std::nullopt},
        {4, 2, std::nullopt},
        {2, -1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(AXTextWriter::replacingRange(QStringLiteral("Hello"), c.location, c.length, QStringLiteral("X")),
                  c.result);
    }
}

} // namespace
