/*
 * Checks which tags the add-tag menu lists, when it offers to create one, how tall it is and where
 * it opens, and then which other translations the detail view offers. The functions are given all
 * they need as arguments, so no store or window is involved. Text is compared without regard to
 * case or accents.
 */
#include "Quillbox/library/model/LibraryAddTagMenu.h"
#include "Quillbox/library/model/LibraryDetailAlternatives.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

const QList<QString> tags{QStringLiteral("Homework"), QStringLiteral("Travel"), QStringLiteral("Work")};

TEST(LibraryAddTagMenu, ListsCreatesAndEstimatesForAQuery)
{
    struct Case {
        QString query;
        QList<QString> entryTags;
        QList<QString> listed;
        bool create;
        qreal height;
    };
    // A listed row takes 32. "wor" is found inside two tags but equals none, so the create row
    // shows and the height is 64 + 89 = 153; "work" equals "Work", so it is 64 + 42 = 106. "WÖRK"
    // matches tags the entry already has, which leaves no rows and 42. A blank query with nothing
    // to list still keeps one row of 32, giving 74.
    const Case cases[] = {
        {QString(), {}, tags, false, 32 * 3 + 42},
        {QStringLiteral("wor"), {}, {QStringLiteral("Homework"), QStringLiteral("Work")}, true, 32 * 2 + 89},
        {QStringLiteral("work"), {}, {QStringLiteral("Homework"), QStringLiteral("Work")}, false, 32 * 2 + 42},
        {QStringLiteral("WÖRK"), {QStringLiteral("work"), QStringLiteral("homework")}, {}, false, 42},
        {QStringLiteral("  Trip "), {}, {}, true, 74},
        {QStringLiteral("   "), tags, {}, false, 32 + 42},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(LibraryAddTagMenu::matchingTags(tags, c.entryTags, c.query), c.listed);
        EXPECT_EQ(LibraryAddTagMenu::showsCreateRow(tags, c.query), c.create);
        EXPECT_EQ(LibraryAddTagMenu::estimatedHeight(tags, c.entryTags, c.query), c.height);
    }
    // The list stops growing at 192, which is six rows; seven would need 224.
    EXPECT_EQ(LibraryAddTagMenu::listHeight(7, QString()), 192);
    EXPECT_EQ(LibraryAddTagMenu::listHeight(0, QStringLiteral("x")), 0);
}

TEST(LibraryAddTagMenu, OpensAboveWhenThereIsRoomAndStaysInsideThePane)
{
    struct Case {
        qreal paneWidth;
        QRectF button;
        qreal height;
        QPointF origin;
    };
    // Above the button there is a gap of 6: 300 - 106 - 6 = 188. From 150 that would leave only
    // 38, so the menu opens below, at 150 + 20 + 6 = 176. The left edge stays at least 272 from
    // the pane's right side: 500 - 272 = 228. A pane of 270 would give -2, and 0 is used.
    const Case cases[] = {
        {500, QRectF(100, 300, 60, 20), 106, QPointF(100, 188)},
        {500, QRectF(100, 150, 60, 20), 106, QPointF(100, 176)},
        {500, QRectF(400, 300, 60, 20), 74, QPointF(228, 220)},
        {270, QRectF(100, 300, 60, 20), 74, QPointF(0, 220)},
        {284, QRectF(4, 300, 60, 20), 74, QPointF(12, 220)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button.left());
        EXPECT_EQ(LibraryAddTagMenu::placement(c.paneWidth, c.button, c.height), c.origin);
    }
}

TEST(LibraryAddTagMenu, OffersFacetsAndNamesOnceInStringOrder)
{
    // "alpha" is both a facet and a name but is listed once. Upper case sorts before lower case,
    // so "Zeta" precedes it.
    const QHash<QString, int> counts{{QStringLiteral("alpha"), 1}, {QStringLiteral("German"), 2}};
    EXPECT_EQ(LibraryAddTagMenu::offeredTags(counts, {QStringLiteral("alpha"), QStringLiteral("Zeta")}),
              (QList<QString>{QStringLiteral("German"), QStringLiteral("Zeta"), QStringLiteral("alpha")}));
}

TEST(LibraryDetailAlternatives, OffersTheStoredTranslationBackOnceAnotherIsShown)
{
    MsftAlternative dictionary;
    dictionary.translations = {MsftAlternativeItem(), MsftAlternativeItem()};
    dictionary.translations[0].displayTarget = QStringLiteral("home");
    dictionary.translations[1].displayTarget = QStringLiteral("building");
    Mac_LibraryEntry entry;
    entry.targetWord = QStringLiteral("house");
    entry.setDetails(std::nullopt, {dictionary});
    EXPECT_EQ(LibraryDetailAlternatives::detailAlternatives(entry, QStringLiteral("house")),
              (QStringList{QStringLiteral("home"), QStringLiteral("building")}));
    // The translation on show is left out, and the stored one takes the first place.
    EXPECT_EQ(LibraryDetailAlternatives::detailAlternatives(entry, QStringLiteral("home")),
              (QStringList{QStringLiteral("house"), QStringLiteral("building")}));
    // A blank stored translation is not offered back.
    entry.targetWord = QStringLiteral("  ");
    EXPECT_EQ(LibraryDetailAlternatives::detailAlternatives(entry, QStringLiteral("home")),
              (QStringList{QStringLiteral("building")}));
    EXPECT_TRUE(LibraryDetailAlternatives::isSameText(QStringLiteral(" Hôuse\n"), QStringLiteral("HOUSE")));
}

} // namespace
