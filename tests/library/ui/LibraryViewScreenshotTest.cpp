#include "Quillbox/library/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/Mac_LibraryDetailPane.h"
#include "Quillbox/library/ui/Mac_LibraryDetailTagsEditor.h"
#include "Quillbox/library/ui/Mac_LibraryDropdownContainer.h"
#include "Quillbox/store/WordCloudSyncStatus.h"
#include "library/ui/LibraryViewFixture.h"
#include "support/BackdropShowThrough.h"

#include <QDir>

#include <functional>

using namespace quillbox;

namespace {

struct Shot {
    const char *name;
    std::function<void(Mac_LibraryViewModel &)> arrange;
    QSize size = QSize(920, 560);
};

class LibraryViewScreenshots : public test::LibraryViewFixture
{
protected:
    void take(const Shot &shot)
    {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(shot.name);
            Appearance::setForcedColorScheme(scheme);
            std::unique_ptr<Mac_LibraryView> view = makeView(shot.size);
            shot.arrange(view->viewModel());
            settle(*view);
            QDir().mkpath(QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/library"));
            const QString path
                = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/library/%1-%2.png")
                      .arg(QLatin1String(shot.name),
                           scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const QImage image = view->grab().toImage();
            EXPECT_EQ(image.size(), shot.size);
            // Nothing blurs what lies under an open dropdown: the list must not show through it.
            for (QWidget *dropdown : view->findChildren<Mac_LibraryDropdownContainer *>()) {
                if (dropdown->isVisible())
                    EXPECT_LE(test::backdropShowThrough(dropdown, 12), 2 / 255.0);
            }
            EXPECT_TRUE(image.save(path)) << path.toStdString();
        }
    }
};

TEST_F(LibraryViewScreenshots, EveryStateInLightAndDark)
{
    addSampleLibrary();
    const auto syncState = [](std::function<void(WordCloudSyncStatus &)> move) {
        return [move](Mac_LibraryViewModel &) {
            WordCloudSyncStatus::shared().resetForTesting();
            move(WordCloudSyncStatus::shared());
        };
    };
    const Shot shots[] = {
        {"saved", [](Mac_LibraryViewModel &) {}},
        {"all", [](Mac_LibraryViewModel &vm) { vm.setSelectedScope(Mac_LibraryScope::all); }},
        {"all-large", [](Mac_LibraryViewModel &vm) { vm.setSelectedScope(Mac_LibraryScope::all); }, QSize(1280, 800)},
        {"tag-target",
         [](Mac_LibraryViewModel &vm) {
             vm.setSelectedScope(Mac_LibraryScope::all);
             vm.setSelectedTags({QStringLiteral("Travel")});
         }},
        {"search-no-result",
         [](Mac_LibraryViewModel &vm) {
             vm.setSelectedScope(Mac_LibraryScope::all);
             vm.setSearchTerm(QStringLiteral("zebra"));
         }},
        {"tag-filter-open",
         [](Mac_LibraryViewModel &vm) {
             vm.setSelectedScope(Mac_LibraryScope::all);
             vm.setSelectedTags({QStringLiteral("Home")});
             vm.setTagFilterOpen(true);
         }},
        {"add-tag-dropdown", [](Mac_LibraryViewModel &vm) { vm.setAddTagDropdownOpen(true); }},
        {"add-tag-create",
         [](Mac_LibraryViewModel &vm) {
             vm.setAddTagDropdownOpen(true);
             vm.setAddTagQuery(QStringLiteral("Trip"));
         }},
        {"sync-synced", syncState([](WordCloudSyncStatus &status) {
             status.beginOperation();
             status.finishOperation();
         })},
        {"sync-failed", syncState([](WordCloudSyncStatus &status) {
             status.beginOperation();
             status.failOperation(QStringLiteral("The service is unavailable."));
         })},
        {"sync-syncing", syncState([](WordCloudSyncStatus &status) { status.beginOperation(); })},
        {"sync-idle", syncState([](WordCloudSyncStatus &) {})},
        {"sync-unavailable", syncState([](WordCloudSyncStatus &status) { status.markUnavailable(); })},
    };
    for (const Shot &shot : shots)
        take(shot);
    WordCloudSyncStatus::shared().resetForTesting();
}

TEST_F(LibraryViewScreenshots, TheSavedAnalysisAndAlternativesInTheDetailPane)
{
    Word word
        = addSaved({QStringLiteral("house"), QStringLiteral("Haus")}, 10, QStringLiteral("[\"Home\"]"),
                   QStringLiteral(R"({"translationExamples":[{"original":"a big house","translation":"Gebäude"}],)"
                                  R"("wordAnalysis":"A building for people to live in, usually one family.",)"
                                  R"("possibleMeanings":[{"meaning":"Haus","context":"a home"},)"
                                  R"({"meaning":"Heim","context":"where one lives"}]})"));
    const QString item = QStringLiteral(
        R"({"normalizedTarget":"%1","displayTarget":"%1","posTag":"NOUN","confidence":0.5,"prefixWord":"",)"
        R"("backTranslations":[]})");
    word.alternativesJSON = QStringLiteral(R"([{"normalizedSource":"house","displaySource":"house","translations":[)")
        + item.arg(QStringLiteral("Wohnhaus")) + QLatin1Char(',') + item.arg(QStringLiteral("Heim"))
        + QStringLiteral("]}]");
    context().update(word);
    ASSERT_FALSE(context().save());
    for (const QSize size : {QSize(920, 560), QSize(1280, 800)})
        take({size.width() > 920 ? "detail-insight-large" : "detail-insight", [](Mac_LibraryViewModel &) {}, size});
}

TEST_F(LibraryViewScreenshots, AnEmptyLibrary)
{
    take({"empty", [](Mac_LibraryViewModel &) {}});
}

} // namespace
