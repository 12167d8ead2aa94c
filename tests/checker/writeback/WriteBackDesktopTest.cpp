/*
 * Runs the write-back against real applications on the display. A word is selected in a fixture's
 * single-line field, AXTextWriter::replaceSpan is asked to replace it, and then the field's text,
 * the caret, the keys posted and the clipboard seen from a second application are compared. A
 * field that drops the accessibility write forces the way through the clipboard, and a shared
 * input object counts the keys and can step in after the first. The user's clipboard has to be in
 * place before a test starts, since it is what must be back at the end.
 */
#include "../../platform/accessibility/FixtureApplication.h"

#include "Quillbox/checker/writeback/AXTextWriter.h"
#include "Quillbox/checker/writeback/AXWriteBackField.h"
#include "Quillbox/checker/writeback/Mac_HTMLRichProvider.h"
#include "Quillbox/platform/accessibility/Mac_AXEditableText.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "Quillbox/platform/input/X11InputEvents.h"
#include "Quillbox/platform/pasteboard/Pasteboard.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

struct Fixture {
    const char *name;
    const char *program;
};

// GoogleTest finds this by the type's namespace, so it has to stay beside Fixture; otherwise a
// failure would print the struct's raw bytes.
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
    // Nothing is returned, so the caller cannot learn from the call that the text was dropped.
    // Everything else, holdsFocus() included, is the real field's.
    void setSelectedText(const QString &) override { }
};

// The display's events, with a step of the test's own after each key.
class SteppedInput : public InputEvents
{
public:
    explicit SteppedInput(std::function<void()> afterFirstKey)
        : m_afterFirstKey(std::move(afterFirstKey))
    {
        // The writer takes no input object as an argument, so this one has to be registered before
        // replaceSpan is called and live until the last key is checked.
        InputEvents::setShared(this);
    }
    ~SteppedInput() override { InputEvents::setShared(nullptr); }

    bool postKey(const Key &key) override
    {
        // Counted before it is sent, so a key the display refuses counts too.
        ++keys;
        const bool posted = display().postKey(key);
        if (keys == 1 && m_afterFirstKey)
            m_afterFirstKey();
        // The step has finished by now: the writer gets its answer to the first key only after
        // whatever the test did in between.
        return posted;
    }
    bool postClick(QPoint point, bool shift) override { return display().postClick(point, shift); }

    int keys = 0;

private:
    InputEvents &display() { return m_display; }

    // Used directly, not through the shared object: while this one lives, it is itself the shared
    // object.
    X11InputEvents m_display;
    std::function<void()> m_afterFirstKey;
};

// Two processes: one has the field, the other owns the user's clipboard and is asked later what
// the clipboard holds. That answer comes from neither the writer nor the field's application.
class WriteBackDesktopTest : public testing::TestWithParam<Fixture>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fixture.start()) << "the fixture did not start";
        ASSERT_TRUE(m_clipboardOwner.start()) << "the clipboard's application did not start";
        // The user's clipboard, owned by another application: three types.
        ASSERT_TRUE(m_clipboardOwner.send(QStringLiteral("clipboard-set the user's words")));
        ASSERT_TRUE(m_clipboardOwner.send(QStringLiteral("clipboard-dump")));
        m_usersClipboard = m_clipboardOwner.clipboard();
        // The dump gives each type as its name, an equals sign and its bytes in hex. Hex has no
        // equals sign, so three signs mean three types.
        ASSERT_EQ(m_usersClipboard.count(u'='), 3) << m_usersClipboard.toStdString();
    }

    // The single-line field once it holds the focus and the text, with the range selected as the
    // overlay does before it asks for the write.
    std::optional<Mac_FocusedFieldSnapshot> selectInField(const QString &text, TextRange range)
    {
        if (!m_fixture.send(QStringLiteral("set single %1").arg(text)))
            return std::nullopt;
        std::optional<Mac_FocusedFieldSnapshot> snapshot;
        // At most eight rounds of 3 s, with the focus asked for anew in each.
        for (int attempt = 0; attempt < 8 && !snapshot; ++attempt) {
            if (!m_fixture.send(QStringLiteral("focus single")))
                return std::nullopt;
            test::spinUntil(
                [&] {
                    snapshot = Mac_FocusedFieldSnapshot::capture();
                    if (!snapshot || snapshot->pid != m_fixture.pid() || snapshot->value != text) {
                        // Another program's field, or this one before its new text arrived, must
                        // not be kept: a snapshot left here would end the loop and be returned as
                        // the right one.
                        snapshot.reset();
                        return false;
                    }
                    return true;
                },
                3s);
        }
        if (!snapshot || !Mac_AXEditableText::setSelectedRange(snapshot->element, range))
            return std::nullopt;
        // The call's success is not enough; the test goes on only when the field itself reports
        // the range.
        if (!test::spinUntil([&] { return snapshot->element.selectedRange(text) == range; }, 5s))
            return std::nullopt;
        return snapshot;
    }

    static AXTextWriter::Request request(std::shared_ptr<WriteBackField> field, const QString &text, TextRange range,
                                         const QString &replacement)
    {
        // The expected text is cut from the text passed in, not read from the field: "Hello wrld
        // again" with {6, 4} gives "wrld". Passing a text the field no longer holds is how a test
        // makes a stale request.
        return {.element = std::move(field),
                .expectedText = text.mid(range.location, range.length),
                .replacement = replacement,
                .location = range.location,
                .length = range.length,
                .fieldText = text,
                .startPoint = {},
                .endPoint = {}};
    }

    bool clipboardIsTheUsers()
    {
        return test::spinUntil(
            [&] {
                // Asked again in each round, as the restore may come after the write's last key.
                // The whole dump is compared, so every type and byte has to be back.
                m_clipboardOwner.send(QStringLiteral("clipboard-dump"));
                return m_clipboardOwner.clipboard() == m_usersClipboard;
            },
            10s);
    }

    test::FixtureApplication m_fixture{QString::fromUtf8(GetParam().program)};
    test::FixtureApplication m_clipboardOwner{QStringLiteral(QUILLBOX_QT_FIXTURE)};
    QString m_usersClipboard;
};

TEST_P(WriteBackDesktopTest, ApplyFixesTheWordAndPutsTheCaretAfterIt)
{
    struct Case {
        const char *name;
        bool native;
        // What the write does before it is over: the copy and the paste, and the clipboard changed
        // by the copy, by our replacement and by the restore.
        int keys;
        quint64 clipboardChanges;
    };
    const Case cases[] = {{"the accessibility write", true, 0, 0}, {"the verified paste", false, 2, 3}};
    const QString text = QStringLiteral("Hello wrld again");
    const TextRange range{6, 4};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto snapshot = selectInField(text, range);
        ASSERT_TRUE(snapshot);
        std::shared_ptr<WriteBackField> field = c.native ? AXWriteBackField::make(snapshot->element)
                                                         : std::make_shared<IgnoresNativeWrite>(snapshot->element);
        SteppedInput input(nullptr);
        // The count runs on from case to case, so only the difference from here is compared.
        const quint64 changes = Pasteboard::general().changeCount();
        AXTextWriter::replaceSpan(request(field, text, range, QStringLiteral("world")));
        // No accessibility read until the write is over: a Qt application waiting for our
        // clipboard's answer cannot answer one meanwhile.
        ASSERT_TRUE(test::spinUntil(
            [&] { return input.keys == c.keys && Pasteboard::general().changeCount() - changes >= c.clipboardChanges; },
            10s));
        // For the accessibility write the wait above is met at once, with 0 keys and 0 changes, so
        // this is the wait that gives the text time to arrive.
        const QString fixed = QStringLiteral("Hello world again");
        ASSERT_TRUE(test::spinUntil([&] { return snapshot->element.text() == fixed; }, 10s))
            << snapshot->element.text().value_or(QString()).toStdString();
        // The caret stands at 6 + 5 = 11, the start plus the length of "world", with nothing
        // selected.
        EXPECT_TRUE(test::spinUntil([&] { return snapshot->element.selectedRange(fixed) == TextRange{11, 0}; }, 5s));
        EXPECT_TRUE(clipboardIsTheUsers()) << m_clipboardOwner.clipboard().toStdString();
    }
}

TEST_P(WriteBackDesktopTest, AnApplyOnAStaleRangeWritesNothing)
{
    const QString checked = QStringLiteral("Hello wrld again");
    // Typed after the check: the range now covers other text.
    const QString typed = QStringLiteral("Hello wr there");
    // In the field {6, 4} now covers "wr t", while the request built from the checked text expects
    // "wrld".
    const auto snapshot = selectInField(typed, {6, 4});
    ASSERT_TRUE(snapshot);
    SteppedInput input(nullptr);
    AXTextWriter::replaceSpan(
        request(std::make_shared<IgnoresNativeWrite>(snapshot->element), checked, {6, 4}, QStringLiteral("world")));
    // The copy, its polls and the whole-field check are over well before this.
    ASSERT_TRUE(test::spinUntil([&] { return input.keys > 0; }, 10s));
    // A condition that is never met makes this a fixed pause, in which a wrong paste would have
    // time to show.
    test::spinUntil([] { return false; }, 1500ms);
    EXPECT_EQ(input.keys, 1) << "only the copy is typed";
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
        // Holds the writer inside its first key until the field has lost the focus, so the second
        // key cannot slip in before the switch.
        for (int attempt = 0; attempt < 8 && field->holdsFocus(); ++attempt) {
            m_fixture.send(QStringLiteral("focus second"));
            test::spinUntil([&] { return !field->holdsFocus(); }, 3s);
        }
    });
    AXTextWriter::replaceSpan(request(field, text, {6, 4}, QStringLiteral("world")));
    ASSERT_TRUE(test::spinUntil([&] { return input.keys > 0; }, 10s));
    // Without this, a write that stopped for another reason would pass as one stopped by the
    // focus.
    ASSERT_FALSE(field->holdsFocus()) << "the focus did not move";
    test::spinUntil([] { return false; }, 1500ms);
    EXPECT_EQ(input.keys, 1) << "nothing is typed after the focus moved";
    EXPECT_EQ(snapshot->element.text(), text);
    // The field that now has the focus must be empty too, or the paste went into the wrong window.
    const auto second = Mac_FocusedFieldSnapshot::capture();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->element.text().value_or(QString()), QString());
    EXPECT_TRUE(clipboardIsTheUsers()) << m_clipboardOwner.clipboard().toStdString();
}

// The rich flavours cross the display's clipboard to another application as written.
TEST_P(WriteBackDesktopTest, TheHTMLProvidersFlavoursReachAnotherApplication)
{
    // The name is a char pointer; the std::string makes this a comparison of text and not of
    // addresses.
    if (GetParam().name != std::string("Qt"))
        GTEST_SKIP() << "the clipboard's reader is the Qt fixture";
    // The copy of the other application: its plain text and its HTML, "<i>the user's words</i>".
    ASSERT_TRUE(
        test::spinUntil([] { return Pasteboard::general().data(QStringLiteral("text/html")).has_value(); }, 10s));
    // The new words take the old ones' place inside the italics. In the HTML their angle brackets
    // must be escaped, in the plain text they stay as typed.
    ASSERT_TRUE(Mac_HTMLRichProvider().writeReplacement(QStringLiteral("your <words>"),
                                                        QStringLiteral("the user's words"), Pasteboard::general()));
    ASSERT_TRUE(test::spinUntil(
        [&] {
            m_clipboardOwner.send(QStringLiteral("clipboard-dump"));
            return m_clipboardOwner.clipboard() != m_usersClipboard;
        },
        10s));
    // Compared in hex, as the dump writes it, so the escapes are checked byte for byte.
    const QString dump = m_clipboardOwner.clipboard();
    EXPECT_TRUE(dump.contains(QStringLiteral("text/html=")
                              + QString::fromLatin1(QByteArray("<i>your &lt;words&gt;</i>").toHex())))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("text/plain=") + QString::fromLatin1(QByteArray("your <words>").toHex())))
        << dump.toStdString();
}

// The names end up in the test names, so they must differ and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, WriteBackDesktopTest,
                         testing::Values(Fixture{"Qt", QUILLBOX_QT_FIXTURE}, Fixture{"Gtk", QUILLBOX_GTK_FIXTURE}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
