#include "FixtureApplication.h"

#include "Quillbox/platform/accessibility/Mac_AXGeometry.h"
#include "Quillbox/platform/accessibility/Mac_AXObserverController.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

using ChangeKind = Mac_AXObserverController::ChangeKind;

struct Fixture {
    const char *name;
    const char *program;
    // Whether it reports each read of its password field's text.
    bool countsPasswordReads;
};

void PrintTo(const Fixture &fixture, std::ostream *out)
{
    *out << fixture.name;
}

// Each test runs against a Qt and a GTK 3 window with the same fields.
class AccessibilityDesktopTest : public testing::TestWithParam<Fixture>
{
protected:
    void SetUp() override { ASSERT_TRUE(m_fixture.start()) << "the fixture did not start"; }

    // Gives the field the focus until it holds it: other windows of the desktop may take it away.
    bool focus(const char *field, const std::function<bool()> &holds)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (!m_fixture.send(QStringLiteral("focus %1").arg(QLatin1String(field))))
                return false;
            if (test::spinUntil(holds, 3s))
                return true;
        }
        return false;
    }

    // The focused field once it is the fixture's given field and shows what is expected.
    std::optional<Mac_FocusedFieldSnapshot>
    awaitField(const char *field, const std::function<bool(const Mac_FocusedFieldSnapshot &)> &matches)
    {
        std::optional<Mac_FocusedFieldSnapshot> snapshot;
        focus(field, [&] {
            snapshot = Mac_FocusedFieldSnapshot::capture();
            return snapshot && snapshot->pid == m_fixture.pid() && matches(*snapshot);
        });
        return snapshot;
    }

    test::FixtureApplication m_fixture{QString::fromUtf8(GetParam().program)};
};

TEST_P(AccessibilityDesktopTest, TheFocusedFieldIsFollowedAcrossFieldsAndWindows)
{
    struct Case {
        const char *field;
        QString text;
    };
    const Case cases[] = {
        {"single", QStringLiteral("Hello wrld")},
        // An emoji before the caret: AT-SPI's code points must come back as UTF-16 units.
        {"multi", QStringLiteral("Ein \U0001F600 Satz. Zwei Satz.")},
        {"second", QStringLiteral("Other window")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(m_fixture.send(QStringLiteral("set %1 %2").arg(QLatin1String(c.field), c.text)));
        const auto snapshot = awaitField(c.field, [&](const auto &field) { return field.value == c.text; });
        ASSERT_TRUE(snapshot && snapshot->value == c.text);
        EXPECT_TRUE(snapshot->isTextRole);
        EXPECT_FALSE(snapshot->isPassword);
        EXPECT_TRUE(Mac_FocusedFieldSnapshot::classify(*snapshot));
        ASSERT_TRUE(snapshot->selectedRange);
        // A GTK entry selects its text when it takes the focus; either way the range ends at the end.
        EXPECT_EQ(snapshot->selectedRange->end(), c.text.size());
    }
}

TEST_P(AccessibilityDesktopTest, ThePasswordFieldIsRefusedWithoutItsTextBeingRead)
{
    const auto snapshot = awaitField("password", [](const auto &field) { return field.isPassword; });
    ASSERT_TRUE(snapshot && snapshot->isPassword);
    for (int i = 0; i < 3; ++i)
        Mac_FocusedFieldSnapshot::capture();
    ASSERT_TRUE(m_fixture.send(QStringLiteral("ping")));
    EXPECT_TRUE(snapshot->refusedUnread);
    EXPECT_TRUE(snapshot->value.isEmpty());
    EXPECT_FALSE(Mac_FocusedFieldSnapshot::classify(*snapshot));
    EXPECT_EQ(m_fixture.passwordReads(), 0);
    if (!GetParam().countsPasswordReads)
        return;

    // The fixture does see a read when one is made.
    snapshot->element.text();
    ASSERT_TRUE(m_fixture.send(QStringLiteral("ping")));
    EXPECT_GT(m_fixture.passwordReads(), 0);
}

TEST_P(AccessibilityDesktopTest, TheObserverHearsTheAttachedFieldAndFollowsTheFocus)
{
    ASSERT_TRUE(awaitField("multi", [](const auto &field) { return field.element.states().multiLine; }));

    Mac_AXObserverController observer;
    QList<ChangeKind> kinds;
    QObject::connect(&observer, &Mac_AXObserverController::changed, [&](ChangeKind kind) { kinds.append(kind); });
    observer.attach(m_fixture.pid());
    // The late second look at the focus reports once even when nothing changed.
    ASSERT_TRUE(test::spinUntil([&] { return kinds.contains(ChangeKind::Focus); }, 20s));

    kinds.clear();
    ASSERT_TRUE(m_fixture.send(QStringLiteral("set multi Typed text")));
    EXPECT_TRUE(test::spinUntil([&] { return kinds.contains(ChangeKind::Value); }, 20s));
    // The field as heard: the text and caret of the read that followed the change.
    const auto heard = [&](const QString &text) {
        return test::spinUntil([&] { return observer.field() && observer.field()->value == text; }, 20s);
    };
    ASSERT_TRUE(heard(QStringLiteral("Typed text")));
    EXPECT_TRUE(Mac_FocusedFieldSnapshot::classify(*observer.field()));
    ASSERT_TRUE(m_fixture.send(QStringLiteral("caret multi 5")));
    EXPECT_TRUE(test::spinUntil([&] { return observer.field()->selectedRange == TextRange{5, 0}; }, 20s));

    kinds.clear();
    ASSERT_TRUE(focus("single", [&] { return kinds.contains(ChangeKind::Focus); }));
    EXPECT_FALSE(observer.focusedElement().states().multiLine);

    // The field left behind is no longer heard.
    kinds.clear();
    ASSERT_TRUE(m_fixture.send(QStringLiteral("set multi Unheard")));
    ASSERT_TRUE(m_fixture.send(QStringLiteral("set single Heard")));
    ASSERT_TRUE(test::spinUntil([&] { return kinds.contains(ChangeKind::Value); }, 20s));
    EXPECT_EQ(observer.focusedElement().text(), QStringLiteral("Heard"));
    EXPECT_TRUE(heard(QStringLiteral("Heard")));

    observer.detach();
    kinds.clear();
    ASSERT_TRUE(m_fixture.send(QStringLiteral("set single After")));
    test::spinUntil([] { return false; }, 300ms);
    EXPECT_TRUE(kinds.isEmpty());
}

// The guard's decision is not kept for the whole focus: a field that turns into a password field
// while it holds the focus is refused from then on, its text no longer read.
TEST_P(AccessibilityDesktopTest, AFocusedFieldTurnedPasswordFieldIsJudgedAgain)
{
    if (GetParam().name == std::string("Qt"))
        GTEST_SKIP() << "a Qt line edit tells nothing over AT-SPI when it turns into a password field";
    const QString text = QStringLiteral("Visible words");
    ASSERT_TRUE(m_fixture.send(QStringLiteral("set single %1").arg(text)));
    ASSERT_TRUE(awaitField("single", [&](const auto &field) { return field.value == text; }));

    Mac_AXObserverController observer;
    int focusReports = 0;
    QObject::connect(&observer, &Mac_AXObserverController::changed,
                     [&](ChangeKind kind) { focusReports += kind == ChangeKind::Focus ? 1 : 0; });
    observer.attach(m_fixture.pid());
    // Past the late second look at the focus, which would judge the field again anyway.
    ASSERT_TRUE(test::spinUntil(
        [&] { return focusReports >= 2 && observer.field() && Mac_FocusedFieldSnapshot::classify(*observer.field()); },
        20s));

    ASSERT_TRUE(m_fixture.send(QStringLiteral("hide single")));
    EXPECT_TRUE(test::spinUntil([&] { return observer.field() && observer.field()->isPassword; }, 20s));
    ASSERT_TRUE(observer.field());
    EXPECT_TRUE(observer.field()->refusedUnread);
    EXPECT_TRUE(observer.field()->value.isEmpty());
    EXPECT_FALSE(Mac_FocusedFieldSnapshot::classify(*observer.field()));
}

TEST_P(AccessibilityDesktopTest, ARangeOfTheFieldMeasuresAsOneLineInsideTheField)
{
    const QString text = QStringLiteral("Measure this line");
    ASSERT_TRUE(m_fixture.send(QStringLiteral("set single %1").arg(text)));
    const auto snapshot = awaitField("single", [&](const auto &field) { return field.value == text; });
    ASSERT_TRUE(snapshot);
    const std::optional<QRect> field = snapshot->element.frame();
    ASSERT_TRUE(field);

    const std::optional<QRect> word = Mac_AXGeometry::rect({8, 4}, snapshot->element, text);
    ASSERT_TRUE(word);
    EXPECT_TRUE(Mac_AXGeometry::isLineSized(*word, Mac_AXGeometry::devicePixelRatio()));
    EXPECT_TRUE(field->adjusted(-2, -2, 2, 2).contains(*word)) << "word outside its field";
    const std::optional<QRect> start = Mac_AXGeometry::textStartRect(snapshot->element);
    ASSERT_TRUE(start);
    EXPECT_LT(start->x(), word->x());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AccessibilityDesktopTest,
                         testing::Values(Fixture{"Qt", QUILLBOX_QT_FIXTURE, false},
                                         Fixture{"Gtk", QUILLBOX_GTK_FIXTURE, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
