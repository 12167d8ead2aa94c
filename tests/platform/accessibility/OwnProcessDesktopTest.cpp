#include "Quillbox/platform/accessibility/Mac_AXFocusTracker.h"
#include "Quillbox/platform/accessibility/Mac_AXObserverController.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"
#include "support/SpinUntil.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QCoroTask>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// An editable field of this process, whose accessible counts each question put to it.
class ProbeField : public QWidget
{
public:
    ProbeField() { setFocusPolicy(Qt::StrongFocus); }
};

class ProbeAccessible : public QAccessibleWidget
{
public:
    explicit ProbeAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::EditableText, QStringLiteral("Notes"))
    {
    }
    QAccessible::State state() const override
    {
        ++questions;
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        return state;
    }
    QString text(QAccessible::Text kind) const override
    {
        ++questions;
        return QAccessibleWidget::text(kind);
    }
    static inline int questions = 0;
};

QAccessibleInterface *probeFactory(const QString &, QObject *object)
{
    if (auto *field = dynamic_cast<ProbeField *>(object))
        return new ProbeAccessible(field);
    return nullptr;
}

// A blocking call into this process's own accessibility bridge can only end in its time-out, since
// the bridge answers on the GUI thread that waits: nothing may be asked of it.
TEST(OwnProcessDesktopTest, AFieldOfThisProgramIsRefusedBeforeAnythingIsAskedOfIt)
{
    QAccessible::installFactory(&probeFactory);
    QWidget window;
    auto *field = new ProbeField;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    window.resize(320, 120);
    window.show();
    const qint64 ownPid = QCoreApplication::applicationPid();
    ASSERT_TRUE(test::spinUntil(
        [&] {
            window.activateWindow();
            field->setFocus();
            return test::spinUntil([&] { return Mac_AXFocusTracker::shared().focusedElement().processId() == ownPid; },
                                   2s);
        },
        30s));
    const Mac_AXElement element = Mac_AXFocusTracker::shared().focusedElement();
    // A read that waits without blocking is answered, and only after every question put before it.
    const auto ping = [&] { return QCoro::waitFor(Mac_AXElement::readText(element)); };
    ping();
    const int before = ProbeAccessible::questions;

    const std::optional<Mac_FocusedFieldSnapshot> snapshot = Mac_FocusedFieldSnapshot::capture();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->pid, ownPid);
    EXPECT_TRUE(snapshot->refusedUnread);
    EXPECT_FALSE(snapshot->role);
    EXPECT_FALSE(Mac_FocusedFieldSnapshot::classify(*snapshot));

    Mac_AXObserverController observer;
    int changes = 0;
    QObject::connect(&observer, &Mac_AXObserverController::changed,
                     [&](Mac_AXObserverController::ChangeKind) { ++changes; });
    observer.attach(ownPid);
    // Long enough for the observer's second look at the focus.
    test::spinUntil([] { return false; }, 1500ms);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(observer.field());

    ping();
    EXPECT_EQ(ProbeAccessible::questions, before);
    QAccessible::removeFactory(&probeFactory);
}

} // namespace
