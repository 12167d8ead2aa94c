#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/library/ui/Mac_LibraryView.h"
#include "Quillbox/store/WordCloudSyncStatus.h"
#include "Quillbox/store/WordController.h"
#include "library/model/LibraryStoreFixture.h"
#include "support/AtspiTreeReader.h"

#include <QApplication>
#include <QThread>
#include <QWindow>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

using test::AtspiObject;
using test::AtspiTreeReader;

// The real window over the real store and the embedded cloud, worked as a screen reader user would.
class LibraryWindowOverAtspi : public test::LibraryStoreFixture
{
protected:
    LibraryWindowOverAtspi()
        : applicationName(QStringLiteral("quillbox-library-%1").arg(QCoreApplication::applicationPid()))
        , atspi(AtspiTreeReader::accessibilityBusAddress())
    {
        QCoreApplication::setApplicationName(applicationName);
    }

    // Reads the tree until the condition holds of it (or ten seconds pass) and returns the last reading.
    QList<AtspiObject> readUntil(const std::function<bool(const QList<AtspiObject> &)> &condition)
    {
        QList<AtspiObject> seen;
        EXPECT_TRUE(test::offGuiThread([&] {
            for (int attempt = 0; attempt < 100; ++attempt) {
                seen = atspi.objectsOf(applicationName);
                if (condition(seen))
                    return;
                QThread::msleep(100);
            }
        }));
        return seen;
    }
    static std::optional<AtspiObject> find(const QList<AtspiObject> &seen, const QString &name,
                                           const std::function<bool(const AtspiObject &)> &also = {})
    {
        for (const AtspiObject &object : seen) {
            if (object.name == name && (!also || also(object)))
                return object;
        }
        return std::nullopt;
    }
    static bool has(const QList<AtspiObject> &seen, const QString &name) { return find(seen, name).has_value(); }
    void act(const AtspiObject &object)
    {
        bool done = false;
        EXPECT_TRUE(test::offGuiThread([&] { done = atspi.doAction(object); }));
        EXPECT_TRUE(done) << object.name.toStdString();
    }
    void type(const AtspiObject &object, const QString &text)
    {
        bool done = false;
        EXPECT_TRUE(test::offGuiThread([&] { done = atspi.setTextContents(object, text); }));
        EXPECT_TRUE(done) << object.name.toStdString();
    }
    static void save(const QString &source, const QString &target)
    {
        ASSERT_TRUE(
            WordController::shared().saveWord(TranslatedText(TranslatedText::SourceWord(source, QStringLiteral("en")),
                                                             TranslatedText::TargetWord(target, QStringLiteral("de"))),
                                              std::nullopt, {}, {}));
    }
    static bool footerShows(const QList<AtspiObject> &seen, const QString &text) { return has(seen, text); }

    const QString applicationName;
    AtspiTreeReader atspi;
};

TEST_F(LibraryWindowOverAtspi, TagFilterSearchDeleteAndTheSyncFooterThroughTheAccessibilityTree)
{
    save(QStringLiteral("house"), QStringLiteral("Haus"));
    save(QStringLiteral("tree"), QStringLiteral("Baum"));
    ASSERT_TRUE(test::spinUntil(
        [] { return WordCloudSyncStatus::shared().state().kind() == WordCloudSyncState::Case::Synced; }, 20s));

    Mac_LibraryView view;
    view.resize(920, 560);
    view.show();
    ASSERT_TRUE(test::spinUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }));

    // The window is found as a screen reader says it: "Library".
    const QString library = QStringLiteral("Library");
    const QString house = QStringLiteral("house, Haus");
    const QString tree = QStringLiteral("tree, Baum");
    QList<AtspiObject> seen = readUntil([&](const QList<AtspiObject> &objects) {
        return has(objects, library) && has(objects, house) && has(objects, tree);
    });
    ASSERT_TRUE(has(seen, library));
    ASSERT_TRUE(has(seen, house));
    ASSERT_TRUE(has(seen, tree));
    EXPECT_TRUE(footerShows(seen, QStringLiteral("Synced")));

    // A tag for the selected (newest) entry, made in the detail pane; its upload fails.
    faults.failNext(test::FaultInjectingCloudDocuments::Operation::SetMerge);
    act(*find(seen, QStringLiteral("Add tag")));
    seen = readUntil(
        [](const QList<AtspiObject> &objects) { return has(objects, QStringLiteral("Find or create tag...")); });
    type(*find(seen, QStringLiteral("Find or create tag..."),
               [](const AtspiObject &object) { return object.role != AtspiTreeReader::pushButtonRole; }),
         QStringLiteral("Trip"));
    const QString create = QStringLiteral("Create \"Trip\"");
    seen = readUntil([&](const QList<AtspiObject> &objects) { return has(objects, create); });
    ASSERT_TRUE(has(seen, create));
    act(*find(seen, create));
    // Its count of one, heard with what it counts (the translation that makes it "1 entry" is not loaded here).
    const auto sidebarRow
        = [](const AtspiObject &object) { return object.description.startsWith(QStringLiteral("1 entr")); };
    seen = readUntil([&](const QList<AtspiObject> &objects) {
        return find(objects, QStringLiteral("Trip"), sidebarRow) && footerShows(objects, QStringLiteral("Sync failed"));
    });
    ASSERT_TRUE(find(seen, QStringLiteral("Trip"), sidebarRow));
    EXPECT_TRUE(footerShows(seen, QStringLiteral("Sync failed")));

    // Filtered by the tag in the sidebar: only the tagged entry is listed.
    // The list is rebuilt on each change, so a reading can catch it empty: each wait is for the whole outcome.
    act(*find(seen, QStringLiteral("Trip"), sidebarRow));
    seen = readUntil([&](const QList<AtspiObject> &objects) { return !has(objects, house) && has(objects, tree); });
    EXPECT_TRUE(has(seen, tree));
    EXPECT_FALSE(has(seen, house));
    act(*find(seen, QStringLiteral("Clear")));
    seen = readUntil([&](const QList<AtspiObject> &objects) { return has(objects, house); });

    // A search that matches one entry, then none.
    type(*find(seen, QStringLiteral("Search library")), QStringLiteral("hou"));
    seen = readUntil([&](const QList<AtspiObject> &objects) { return !has(objects, tree) && has(objects, house); });
    EXPECT_TRUE(has(seen, house));
    type(*find(seen, QStringLiteral("Search library")), QStringLiteral("zebra"));
    seen = readUntil([&](const QList<AtspiObject> &objects) { return !has(objects, house); });
    EXPECT_FALSE(has(seen, tree));
    type(*find(seen, QStringLiteral("Search library")), QString());
    seen = readUntil([&](const QList<AtspiObject> &objects) { return has(objects, house) && has(objects, tree); });

    // The selected entry deleted through its dialog; the cloud delete succeeds and sync recovers.
    act(*find(seen, QStringLiteral("Delete"), [&](const AtspiObject &object) { return object.window == library; }));
    const QString title = QStringLiteral("Delete translation?");
    const auto inDialog = [&](const AtspiObject &object) { return object.window == title; };
    seen = readUntil([&](const QList<AtspiObject> &objects) {
        return find(objects, QStringLiteral("Delete"), inDialog).has_value();
    });
    ASSERT_TRUE(find(seen, QStringLiteral("Delete"), inDialog));
    act(*find(seen, QStringLiteral("Delete"), inDialog));
    // The list is exposed again after it changed: wait for everything the checks below look at.
    seen = readUntil([&](const QList<AtspiObject> &objects) {
        return !has(objects, tree) && has(objects, house) && footerShows(objects, QStringLiteral("Synced"));
    });
    EXPECT_FALSE(has(seen, tree));
    EXPECT_TRUE(has(seen, house));
    EXPECT_TRUE(footerShows(seen, QStringLiteral("Synced")));
    EXPECT_TRUE(waitUntilIdle());
}

} // namespace
