/*
 * Pins the starting values of AppState and the pair of signals around a write: objectWillChange
 * while the old value can still be read, then the property's own notify signal with the new one.
 * Two tests walk the meta-object instead of naming setters, so a newly declared property is picked
 * up without editing the loops. Within such a test one state object serves the whole walk, with
 * listeners made afresh for each property.
 */
#include "Quillbox/shell/AppState.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

TEST(AppStateTest, StartsFromTheDocumentedValues)
{
    const AppState state;
    EXPECT_TRUE(state.scrollToTop());
    EXPECT_FALSE(state.updateImageForTranslate());
    EXPECT_EQ(state.toLanguageForImageText(), QStringLiteral("en"));
    EXPECT_FALSE(state.isMenuPresented());
    EXPECT_EQ(state.libraryOpenRequest(), 0);
    // Both calls must give the same address. The values above are read from a separate local
    // object, so writes to the shared one cannot disturb them.
    EXPECT_EQ(&AppState::shared(), &AppState::shared());
}

// Every property, written through the meta-object as a binding does: a write of the value already held
// still announces, first the coming change (old value still readable), then the new value.
TEST(AppStateTest, EveryWriteAnnouncesEvenWithTheSameValue)
{
    AppState state;
    const QMetaObject *meta = state.metaObject();
    // Subtracting propertyOffset() leaves out what QObject declares, such as objectName. A
    // property added to AppState stops the test here until the count is raised.
    ASSERT_EQ(meta->propertyCount() - meta->propertyOffset(), 6);
    for (int index = meta->propertyOffset(); index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        SCOPED_TRACE(property.name());
        ASSERT_TRUE(property.hasNotifySignal());
        const QVariant held = property.read(&state);

        QVariantList seenBeforeChange;
        const auto connection = QObject::connect(&state, &AppState::objectWillChange,
                                                 [&]() { seenBeforeChange.append(property.read(&state)); });
        QSignalSpy changed(&state, property.notifySignal());
        // Both writes pass the value already held, so a setter that returned early on equality
        // would give no signals where two are expected.
        ASSERT_TRUE(property.write(&state, held));
        ASSERT_TRUE(property.write(&state, held));
        // The lambda refers to locals of this pass, so it must be disconnected before they go out
        // of scope.
        QObject::disconnect(connection);

        EXPECT_EQ(seenBeforeChange, QVariantList({held, held}));
        ASSERT_EQ(changed.count(), 2);
        EXPECT_EQ(changed.at(1).at(0), held);
    }
}

// A write of another value: while the coming change is announced the old value is still the one
// read, and the change then carries the new one.
TEST(AppStateTest, TheComingChangeStillReadsTheOldValue)
{
    AppState state;
    const QMetaObject *meta = state.metaObject();
    for (int index = meta->propertyOffset(); index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        SCOPED_TRACE(property.name());
        const QVariant held = property.read(&state);
        QVariant other;
        // Picks a value sure to differ from the held one: true becomes false, 0 becomes 1, "en"
        // becomes "en-other".
        switch (held.typeId()) {
        case QMetaType::Bool:
            other = !held.toBool();
            break;
        case QMetaType::Int:
            other = held.toInt() + 1;
            break;
        case QMetaType::QString:
            other = held.toString() + QStringLiteral("-other");
            break;
        default:
            // A property of a new type ends the test here until a case supplies a differing value.
            FAIL() << "a property of type " << held.typeName();
        }

        QVariantList seenBeforeChange;
        const auto connection = QObject::connect(&state, &AppState::objectWillChange,
                                                 [&]() { seenBeforeChange.append(property.read(&state)); });
        QSignalSpy changed(&state, property.notifySignal());
        ASSERT_TRUE(property.write(&state, other));
        QObject::disconnect(connection);

        EXPECT_EQ(seenBeforeChange, QVariantList({held}));
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0), other);
        EXPECT_EQ(property.read(&state), other);
    }
}

TEST(AppStateTest, TwoLibraryOpeningsRebuildTwice)
{
    AppState state;
    QSignalSpy changed(&state, &AppState::libraryOpenRequestChanged);
    // Reads 0 and writes 1, then reads 1 and writes 2.
    for (int opening = 0; opening < 2; ++opening)
        state.setLibraryOpenRequest(state.libraryOpenRequest() + 1);
    EXPECT_EQ(state.libraryOpenRequest(), 2);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 2);
}

} // namespace
} // namespace quillbox
