#include "Quillbox/design/Palette.h"
#include "Quillbox/library/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/Mac_LibraryDetailPane.h"
#include "Quillbox/library/ui/Mac_LibraryDetailTagsEditor.h"
#include "Quillbox/library/ui/Mac_LibraryDropdownContainer.h"
#include "Quillbox/store/WordCloudSyncStatus.h"
#include "library/ui/LibraryViewFixture.h"
#include "support/BackdropShowThrough.h"
#include "support/DrawnText.h"

#include <QDir>
#include <QLabel>

#include <algorithm>
#include <functional>
#include <map>

using namespace quillbox;

namespace {

struct Shot {
    const char *name;
    std::function<void(Mac_LibraryViewModel &)> arrange;
    QSize size = QSize(920, 560);
    // A text the picture must show, and its colour in each scheme (alpha: its opacity).
    QString says = {};
    std::function<QColor(ColorScheme)> inColor = {};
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
            EXPECT_TRUE(test::textsDrawnWhole(*view, image));
            if (!shot.says.isEmpty()) {
                const QLabel *label = nullptr;
                for (const QLabel *candidate : view->findChildren<QLabel *>()) {
                    if (candidate->isVisibleTo(view.get()) && candidate->text() == shot.says)
                        label = candidate;
                }
                ASSERT_TRUE(label) << "nothing says \"" << shot.says.toStdString() << "\"";
                const QRect at(label->mapTo(view.get(), QPoint(0, 0)) * image.devicePixelRatio(),
                               label->size() * image.devicePixelRatio());
                EXPECT_TRUE(showsTextIn(image, at, shot.inColor(scheme)))
                    << "\"" << shot.says.toStdString() << "\" is not drawn in "
                    << shot.inColor(scheme).name(QColor::HexArgb).toStdString();
            }
        }
    }

    // Some pixel of the rectangle has the colour as text of that opacity leaves it over the
    // rectangle's background (its most common colour).
    static bool showsTextIn(const QImage &image, const QRect &rect, const QColor &color)
    {
        std::map<QRgb, int> counts;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                ++counts[image.pixel(x, y)];
        const QColor background(
            std::max_element(counts.begin(), counts.end(), [](auto a, auto b) { return a.second < b.second; })->first);
        const qreal alpha = color.alphaF();
        const auto blend = [alpha](int ink, int under) { return qRound(ink * alpha + under * (1 - alpha)); };
        const QColor expected(blend(color.red(), background.red()), blend(color.green(), background.green()),
                              blend(color.blue(), background.blue()));
        for (const auto &[pixel, count] : counts) {
            if (std::abs(qRed(pixel) - expected.red()) <= 10 && std::abs(qGreen(pixel) - expected.green()) <= 10
                && std::abs(qBlue(pixel) - expected.blue()) <= 10)
                return true;
        }
        return false;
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
    const auto secondary = [](ColorScheme scheme) { return Palette::textSecondary().resolve(scheme); };
    // The footer's quiet states: the secondary colour at 72 %.
    const auto dimmed = [](ColorScheme scheme) {
        QColor color = Palette::textSecondary().resolve(scheme);
        color.setAlphaF(color.alphaF() * 0.72);
        return color;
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
         },
         QSize(920, 560), QStringLiteral("Nothing here yet."), secondary},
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
         }),
         QSize(920, 560), QStringLiteral("Synced"), secondary},
        {"sync-failed", syncState([](WordCloudSyncStatus &status) {
             status.beginOperation();
             status.failOperation(QStringLiteral("The service is unavailable."));
         }),
         QSize(920, 560), QStringLiteral("Sync failed"),
         [](ColorScheme scheme) { return Palette::danger().resolve(scheme); }},
        {"sync-syncing", syncState([](WordCloudSyncStatus &status) { status.beginOperation(); }), QSize(920, 560),
         QStringLiteral("Syncing"), secondary},
        {"sync-idle", syncState([](WordCloudSyncStatus &) {}), QSize(920, 560), QStringLiteral("Not synced"), dimmed},
        {"sync-unavailable", syncState([](WordCloudSyncStatus &status) { status.markUnavailable(); }), QSize(920, 560),
         QStringLiteral("Not synced"), dimmed},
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
