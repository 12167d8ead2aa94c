/*
 * Draws the library window in a range of states, saves a picture of each in light and in dark, and
 * checks the pictures by their pixels. A test fills the store and describes its states as shots;
 * take() opens a new window per scheme, arranges it through the view model, settles it and grabs
 * it. The checks cover whole texts, open dropdowns, the colour of named labels and a clear
 * difference between the schemes. The sync status is shared by the whole process, so shots that
 * depend on it reset it first.
 */
#include "Quillbox/design/Palette.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/Mac_LibraryDetailPane.h"
#include "Quillbox/library/ui/Mac_LibraryDetailTagsEditor.h"
#include "Quillbox/library/ui/Mac_LibraryDropdownContainer.h"
#include "Quillbox/store/WordCloudSyncStatus.h"
#include "library/ui/LibraryViewFixture.h"
#include "support/BackdropShowThrough.h"
#include "support/DrawnText.h"

#include <QDir>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <functional>
#include <map>

using namespace quillbox;

namespace {

// A text the picture must show, and its colour in each scheme (alpha: its opacity).
struct Says {
    // Must equal the label's whole text, since take() looks the label up by comparing the two.
    QString text;
    // A function and not a colour, because one shot is checked under both schemes and each
    // resolves to its own value.
    std::function<QColor(ColorScheme)> inColor;
};

// The name also becomes the file name, as in "saved-dark.png", so two shots of one name would
// overwrite each other. The arrangement runs once per scheme, each time on a new window, so it
// must give the same state when repeated.
struct Shot {
    const char *name;
    std::function<void(Mac_LibraryViewModel &)> arrange;
    QSize size = QSize(920, 560);
    QList<Says> says = {};
};

class LibraryViewScreenshots : public test::LibraryViewFixture
{
protected:
    void take(const Shot &shot)
    {
        // Outlives the turns of the loop so that the dark turn can compare with the light one;
        // light therefore has to come first.
        QImage lightImage;
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(shot.name);
            // Set before the window is made, so that it is built and drawn in this scheme from the
            // start.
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
                // Dropdowns that exist but are closed are passed over, as they cover nothing in
                // the picture.
                if (dropdown->isVisible()) {
                    EXPECT_LE(test::backdropShowThrough(dropdown, 12), 2 / 255.0);
                }
            }
            EXPECT_TRUE(image.save(path)) << path.toStdString();
            EXPECT_TRUE(test::textsDrawnWhole(*view, image));
            const qreal ratio = image.devicePixelRatio();
            // Turns a widget's place in the window into picture pixels: at a ratio of 2, a widget
            // at (10, 20) starts at (20, 40).
            const auto inPicture = [&](const QWidget *widget) {
                return QRect(widget->mapTo(view.get(), QPoint(0, 0)) * ratio, widget->size() * ratio);
            };
            for (const Says &says : shot.says) {
                const QLabel *label = nullptr;
                for (const QLabel *candidate : view->findChildren<QLabel *>()) {
                    // Hidden labels with the same text do not count. If several visible ones
                    // match, the last one found is checked.
                    if (candidate->isVisibleTo(view.get()) && candidate->text() == says.text)
                        label = candidate;
                }
                // A missing label ends this shot, including its dark picture if the light one
                // failed, while the calling test goes on to its next shot.
                ASSERT_TRUE(label) << "nothing says \"" << says.text.toStdString() << "\"";
                QColor drawn;
                // Where the text lies in its label, which may span a whole column up to the window's outline.
                const QRect text = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                                       label->fontMetrics().size(0, says.text), label->contentsRect());
                // Narrowed to the text itself, because the check takes the most common colour for
                // the background and the farthest one for the ink; an outline inside the rectangle
                // could pass for ink.
                const QRect inImage((label->mapTo(view.get(), text.topLeft())) * ratio, text.size() * ratio);
                EXPECT_TRUE(showsTextIn(image, inImage, says.inColor(scheme), drawn))
                    << "\"" << says.text.toStdString() << "\" is drawn in " << drawn.name().toStdString() << ", not in "
                    << says.inColor(scheme).name(QColor::HexArgb).toStdString();
            }
            // Each column is drawn in its scheme's own colours.
            if (scheme == ColorScheme::light) {
                // The light turn has nothing to compare with yet, so it keeps its picture and
                // skips the comparison.
                lightImage = image;
                continue;
            }
            // Compared column by column: over the whole window, a large column that changes could
            // hide a small one that stays the same.
            for (const QWidget *column :
                 {static_cast<const QWidget *>(view->sidebar()), static_cast<const QWidget *>(view->listColumn()),
                  static_cast<const QWidget *>(view->detailPane())})
                EXPECT_GT(test::differingShare(lightImage, image, inPicture(column)), 0.5)
                    << column->metaObject()->className() << " looks alike in both schemes";
        }
    }

    // The text in the rectangle is drawn in the colour as text of that opacity leaves it over the
    // rectangle's background (its most common colour).
    static bool showsTextIn(const QImage &image, const QRect &rect, const QColor &color, QColor &drawn)
    {
        // Counts how often each colour occurs in the rectangle, which must hold at least one
        // pixel. Text covers less of its rectangle than the ground behind it, so the most frequent
        // colour is taken as the background.
        std::map<QRgb, int> counts;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                ++counts[image.pixel(x, y)];
        const QColor background(
            std::max_element(counts.begin(), counts.end(), [](auto a, auto b) { return a.second < b.second; })->first);
        const qreal alpha = color.alphaF();
        // Mixes one channel by opacity: ink 100 at 0.72 over 200 gives 72 + 56 = 128. At full
        // opacity the ink comes out unchanged.
        const auto blend = [alpha](int ink, int under) { return qRound(ink * alpha + under * (1 - alpha)); };
        const QColor expected(blend(color.red(), background.red()), blend(color.green(), background.green()),
                              blend(color.blue(), background.blue()));
        // The pixels a glyph covers whole take the text's own colour, while its edges only lead towards it: the
        // ink farthest from the background must be that colour, not merely pass it on the way to another.
        const auto distance = [](const QColor &a, const QColor &b) {
            // The largest difference in a single channel: (10, 20, 30) and (15, 40, 30) are 20
            // apart.
            return std::max(
                {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        };
        // Starting from the background means that a rectangle of one colour leaves it unchanged,
        // and the check then fails because no text was drawn.
        QColor farthest = background;
        for (const auto &[pixel, count] : counts) {
            if (distance(QColor(pixel), background) > distance(farthest, background))
                farthest = QColor(pixel);
        }
        // Handed back before the verdict, so that the failure message can name the colour that was
        // found.
        drawn = farthest;
        // The tolerance grows with the contrast: an expected colour 200 away from the background
        // may be missed by 40, while one 50 away would get 10 and is given the minimum of 12.
        return farthest != background
            && distance(farthest, expected) <= std::max(12, distance(expected, background) / 5);
    }
};

TEST_F(LibraryViewScreenshots, EveryStateInLightAndDark)
{
    addSampleLibrary();
    // Wraps a change of status as an arrangement. The reset comes first because the status keeps
    // what the previous shot, or the same shot in the other scheme, left in it.
    const auto syncState = [](std::function<void(WordCloudSyncStatus &)> move) {
        return [move](Mac_LibraryViewModel &) {
            WordCloudSyncStatus::shared().resetForTesting();
            move(WordCloudSyncStatus::shared());
        };
    };
    const auto secondary = [](ColorScheme scheme) { return Palette::textSecondary().resolve(scheme); };
    // The footer's quiet states: the secondary colour at 72 %.
    const auto dimmed = [](ColorScheme scheme) {
        // Multiplies the opacity the colour already has and does not replace it: 0.5 would become
        // 0.36.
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
             // No sample word contains this term, so the list is empty although the scope takes in
             // everything, and the count has to read 0.
             vm.setSelectedScope(Mac_LibraryScope::all);
             vm.setSearchTerm(QStringLiteral("zebra"));
         },
         QSize(920, 560),
         {{QStringLiteral("Nothing here yet."), secondary}, {QStringLiteral("0"), secondary}}},
        {"tag-filter-open",
         [](Mac_LibraryViewModel &vm) {
             vm.setSelectedScope(Mac_LibraryScope::all);
             vm.setSelectedTags({QStringLiteral("Home")});
             vm.setTagFilterOpen(true);
         }},
        {"add-tag-dropdown", [](Mac_LibraryViewModel &vm) { vm.setAddTagDropdownOpen(true); }},
        {"add-tag-create",
         [](Mac_LibraryViewModel &vm) {
             // "Trip" is not among the sample tags, which are Home, Nouns, Travel and Greetings,
             // so the query matches no existing tag.
             vm.setAddTagDropdownOpen(true);
             vm.setAddTagQuery(QStringLiteral("Trip"));
         }},
        {"sync-synced",
         syncState([](WordCloudSyncStatus &status) {
             status.beginOperation();
             status.finishOperation();
         }),
         QSize(920, 560),
         {{QStringLiteral("Synced"), secondary}}},
        {"sync-failed",
         syncState([](WordCloudSyncStatus &status) {
             // The operation is begun before it fails, as a real one would be. The label looked
             // for is the short state, not the message passed here.
             status.beginOperation();
             status.failOperation(QStringLiteral("The service is unavailable."));
         }),
         QSize(920, 560),
         {{QStringLiteral("Sync failed"), [](ColorScheme scheme) { return Palette::danger().resolve(scheme); }}}},
        {"sync-syncing",
         syncState([](WordCloudSyncStatus &status) { status.beginOperation(); }),
         QSize(920, 560),
         {{QStringLiteral("Syncing"), secondary}}},
        {"sync-idle",
         syncState([](WordCloudSyncStatus &) {}),
         QSize(920, 560),
         {{QStringLiteral("Not synced"), dimmed}}},
        {"sync-unavailable",
         syncState([](WordCloudSyncStatus &status) { status.markUnavailable(); }),
         QSize(920, 560),
         {{QStringLiteral("Not synced"), dimmed}}},
    };
    for (const Shot &shot : shots)
        take(shot);
    // The last shot leaves the shared status unavailable, and without this the next test in the
    // process would start with it.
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
    // Both places marked %1 take the same word from a single arg(), so the normalized and the
    // displayed form are equal in each alternative.
    const QString item = QStringLiteral(
        R"({"normalizedTarget":"%1","displayTarget":"%1","posTag":"NOUN","confidence":0.5,"prefixWord":"",)"
        R"("backTranslations":[]})");
    word.alternativesJSON = QStringLiteral(R"([{"normalizedSource":"house","displaySource":"house","translations":[)")
        + item.arg(QStringLiteral("Wohnhaus")) + QLatin1Char(',') + item.arg(QStringLiteral("Heim"))
        + QStringLiteral("]}]");
    // Saved before the first shot, since take() opens new windows that read the word from the
    // store.
    context().update(word);
    ASSERT_FALSE(context().save());
    // The width chooses the name, so the 1280 pixel pictures do not overwrite the 920 pixel ones.
    for (const QSize size : {QSize(920, 560), QSize(1280, 800)})
        take({size.width() > 920 ? "detail-insight-large" : "detail-insight", [](Mac_LibraryViewModel &) {}, size});
}

TEST_F(LibraryViewScreenshots, AnEmptyLibrary)
{
    const auto secondary = [](ColorScheme scheme) { return Palette::textSecondary().resolve(scheme); };
    // Nothing was added to the store, so the list, its count and the detail pane must each show
    // their empty text, all in the secondary colour at its full strength.
    take({"empty",
          [](Mac_LibraryViewModel &) {},
          QSize(920, 560),
          {{QStringLiteral("Nothing here yet."), secondary},
           {QStringLiteral("0"), secondary},
           {QStringLiteral("Select a translation"), secondary}}});
}

} // namespace
