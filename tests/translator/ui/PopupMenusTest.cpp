/*
 * Drives the translator popup's language, tone and app menus as a user would, by clicks, keys and
 * hover events, then checks the open flags, the panels, the stored settings and the keyboard
 * focus. The helpers above the fixture build translation data and read a dropdown's list, while
 * the fixture shows the window with English to German set and offers a probe for whether a
 * translation began. Most tests run a table of cases against one popup, so a case resets the
 * language pair, the stored tone or the opened windows it depends on. The probe has an order: arm
 * it just before the action, read it after, then disarm it.
 */
#include "Quillbox/core/Language.h"
#include "Quillbox/core/LanguageTable.h"
#include "Quillbox/design/Mac_DropdownRow.h"
#include "Quillbox/design/Mac_DropdownSearchRow.h"
#include "Quillbox/design/Mac_DropdownSectionHeader.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/translator/ui/Mac_AppMenuPopover.h"
#include "Quillbox/translator/ui/Mac_AppMenuRow.h"
#include "Quillbox/translator/ui/Mac_InputCardView.h"
#include "Quillbox/translator/ui/Mac_LanguageDropdown.h"
#include "Quillbox/translator/ui/Mac_LanguageSelectorRow.h"
#include "Quillbox/translator/ui/Mac_PopupOverlayLayer.h"
#include "Quillbox/translator/ui/Mac_RecentTranslationsSubmenu.h"
#include "Quillbox/translator/ui/Mac_ResultsSection.h"
#include "Quillbox/translator/ui/Mac_ToneDropdown.h"
#include "support/LoopbackGateway.h"
#include "support/ManualClock.h"
#include "support/SpinUntil.h"
#include "tests/translator/ui/PopupFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <optional>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using RecentTranslation = Mac_MainViewModel::RecentTranslation;

namespace {

// Builds a pair that carries languages and, at most, a source text: the target text is left null.
// Passing std::nullopt for a code gives a word without a language, which the test for unchecked
// rows relies on.
TranslatedText pair(const QString &source, std::optional<QString> sourceCode, std::optional<QString> targetCode)
{
    return TranslatedText(TranslatedText::SourceWord(source, std::move(sourceCode)),
                          TranslatedText::TargetWord(QString(), std::move(targetCode)));
}

QStringList names(const QList<AvailableLanguage> &languages)
{
    // The result keeps the order and the duplicates of the input, so a caller can check sorting
    // and equal names with a plain list comparison.
    QStringList names;
    for (const AvailableLanguage &language : languages)
        names.append(language.name);
    return names;
}

// The dropdown's list as the user reads it: "# Header", "Row", "Row *" for a checked row, or the message.
QStringList listed(const Mac_LanguageDropdown &dropdown)
{
    QStringList lines;
    for (const QWidget *entry : dropdown.listEntries()) {
        // The casts are tried in turn and the first that fits decides the line. An entry that is
        // none of the three adds nothing, so the result can be shorter than the dropdown's entry
        // list.
        if (const auto *header = qobject_cast<const Mac_DropdownSectionHeader *>(entry))
            lines.append(QStringLiteral("# ") + header->title());
        else if (const auto *row = qobject_cast<const Mac_DropdownRow *>(entry))
            lines.append(row->text() + (row->isActive() ? QStringLiteral(" *") : QString()));
        else if (const auto *label = qobject_cast<const QLabel *>(entry))
            lines.append(label->text());
    }
    return lines;
}

// Finds a row by its object name, which holds the language code. A language listed under both
// headers has two rows with the same code, and this returns the upper one. The result is null when
// the current search has filtered the language out.
Mac_DropdownRow *rowFor(const Mac_LanguageDropdown &dropdown, const QString &code)
{
    for (QWidget *entry : dropdown.listEntries()) {
        if (auto *row = qobject_cast<Mac_DropdownRow *>(entry); row && row->objectName() == code)
            return row;
    }
    return nullptr;
}

// Fakes the pointer with events sent straight to the widget. They are handled before sendEvent
// returns, so a test can check the outcome on the next line, and the real pointer plays no part.
void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// Builds an English to German entry dated the given minutes back, so 3 gives a time 180 seconds
// ago. The target text is derived from the source: "Hello" becomes "Hello (de)". Each call makes a
// fresh id, so two entries with the same text are still distinct.
RecentTranslation recent(int minutesAgo, const QString &text)
{
    return {QUuid::createUuid(),
            text,
            text + QStringLiteral(" (de)"),
            QStringLiteral("en"),
            QStringLiteral("de"),
            QDateTime::currentDateTime().addSecs(-60 * minutesAgo)};
}

// Changes only the codes, so the target text still ends in " (de)" although its language is now
// Spanish. Both codes differ from the fixture's English and German, so a test that picks this
// entry can see that the languages were replaced too.
RecentTranslation recentFrenchToSpanish(int minutesAgo, const QString &text)
{
    RecentTranslation entry = recent(minutesAgo, text);
    entry.sourceCode = QStringLiteral("fr");
    entry.targetCode = QStringLiteral("es");
    return entry;
}

// Adds shortcuts to the popup's parts, a probe for started translations and real keyboard delivery
// to the base fixture. Each test starts with the window shown, no text, and English to German as
// the pair.
class PopupMenusTest : public PopupFixture
{
protected:
    PopupMenusTest()
    {
        // Set before the window is shown, so the first layout already has the pills' languages.
        vm().setTranslatedText(pair(QString(), QStringLiteral("en"), QStringLiteral("de")));
        window->show();
        // Laid out, so the pills and the overlays have their places.
        spinUntil([&] { return row().sourcePill()->width() > 0 && window->isVisible(); });
    }

    Mac_LanguageSelectorRow &row() { return *view->languageSelectorRow(); }
    Mac_InputCardView &card() { return *view->inputCard(); }

    // A translation closes the panels first, even one that then stops for a blank text.
    void armTranslationProbe() { vm().setShowImprovePanel(true); }
    // Reads only whether the improve panel is off, so it has a meaning only after
    // armTranslationProbe(). Unarmed, with the panel closed, it would report a translation that
    // nobody started.
    bool translationStarted() { return !vm().showImprovePanel(); }
    // The popup has the keyboard, as it has when shown from the hot key, with the caret in the editor.
    void takeKeyboard()
    {
        // Activation is up to the window system and may arrive later, so the focus is set only
        // once the window is active. A failed ASSERT here leaves this helper but not the test that
        // called it.
        window->activateWindow();
        ASSERT_TRUE(spinUntil([&] { return window->isActiveWindow(); }));
        card().editor()->setFocus();
        ASSERT_TRUE(spinUntil([&] { return card().editor()->hasFocus(); }));
    }
    // A key pressed where the keyboard is, shortcuts first, as the window system delivers it.
    static void press(Qt::Key key)
    {
        // The target is looked up anew for each key. When a key moves the focus, the next one
        // therefore goes to the new widget, which is what lets the tests walk through a menu with
        // a plain list of keys.
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, key);
    }

    // The probe's panel asks for its rewrite: it goes before the test ends, cancelling that.
    void disarmTranslationProbe()
    {
        vm().setShowImprovePanel(false);
        // Objects given to deleteLater() normally wait for the event loop. Sending their deletion
        // events here destroys the panel now, before the next case or the end of the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(PopupMenusTest, TheSearchFiltersBothListsByTheTrimmedNameIgnoringCase)
{
    QList<Mac_RecentLanguage> recentLanguages;
    // std::pair turns the literals into const char pointers, so both elements have one type
    // although "German" and "English" are arrays of 7 and 8 characters. Without that the braces
    // could not form one list to loop over.
    for (const auto &[name, code] : {std::pair("German", "de"), std::pair("English", "en")})
        recentLanguages.append(Mac_RecentLanguage(QString::fromLatin1(name), QString::fromLatin1(code)));
    struct Case {
        const char *name;
        QString query;
        QStringList recent;
        // No value means the whole table is expected and only its size is compared. An empty list
        // is a different claim: the search must find nothing.
        std::optional<QStringList> languages;
    };
    const Case cases[] = {
        {"spaces and line breaks are no search", QStringLiteral(" \n\t "), {"German", "English"}, std::nullopt},
        {"trimmed around the word", QStringLiteral("  germ\n"), {"German"}, QStringList{"German"}},
        {"capitals find mixed case", QStringLiteral("ENGL"), {"English"}, QStringList{"English"}},
        {"spaces inside must match", QStringLiteral("haitian cr"), {}, QStringList{"Haitian Creole"}},
        {"inner spaces are not dropped", QStringLiteral("haitiancr"), {}, QStringList{}},
        {"codes are not searched", QStringLiteral("zh"), {}, QStringList{}},
        {"a letter without its diacritic differs", QStringLiteral("Ewé"), {}, QStringList{}},
        {"several rows, equal names in table order", QStringLiteral("javan"), {}, QStringList{"Javanese", "Javanese"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList recentNames;
        for (const Mac_RecentLanguage &language :
             Mac_LanguageDropdown::filteredRecentLanguages(recentLanguages, c.query))
            recentNames.append(language.name);
        EXPECT_EQ(recentNames, c.recent);
        const QList<AvailableLanguage> languages = Mac_LanguageDropdown::filteredLanguages(c.query);
        if (c.languages)
            EXPECT_EQ(names(languages), *c.languages);
        else
            EXPECT_EQ(languages.size(), languageTable().size());
    }
    // The two Javanese rows keep their table order: "jw" comes before "jv".
    const QList<AvailableLanguage> javanese = Mac_LanguageDropdown::filteredLanguages(QStringLiteral("Javanese"));
    // Stops the test here when the count is off, because the next line indexes into the list.
    ASSERT_EQ(javanese.size(), 2);
    EXPECT_EQ(javanese[0].code, QStringLiteral("jw"));
}

// An empty search returns every language, so this reads the full sorted list. A row that stands
// late in the table has to turn up between its alphabetical neighbours, which would fail if the
// table's own order came through.
TEST_F(PopupMenusTest, TheWholeTableIsOrderedByNameWhereverItsRowsStand)
{
    // Hebrew is the table's last but one row.
    const QStringList all = names(Mac_LanguageDropdown::filteredLanguages(QString()));
    const qsizetype hebrew = all.indexOf(QStringLiteral("Hebrew"));
    // indexOf gives -1 for a missing name. Asking for more than 0 rules that out and also makes
    // the index before it valid.
    ASSERT_GT(hebrew, 0);
    EXPECT_EQ(all[hebrew - 1], QStringLiteral("Hawaiian"));
    EXPECT_EQ(all[hebrew + 1], QStringLiteral("Hindi"));
    EXPECT_EQ(all.first(), QStringLiteral("Afrikaans"));
    EXPECT_EQ(all.last(), QStringLiteral("Zulu"));
}

TEST_F(PopupMenusTest, TheDropdownListsTheFourMostUsedFirstAndFollowsTheSearchAndTheStore)
{
    // The counts are all different, so the expected order never depends on how a tie is broken.
    // With five languages and room for four, Japanese with its single use is the one that drops
    // out.
    const std::pair<const char *, int> uses[] = {{"fr", 5}, {"de", 4}, {"es", 3}, {"it", 2}, {"ja", 1}};
    for (const auto &[code, count] : uses) {
        for (int i = 0; i < count; ++i)
            store.recordUse(*Language(QString::fromLatin1(code)).localizedName(), QString::fromLatin1(code));
    }
    row().toggleTargetDropdown();
    Mac_LanguageDropdown *dropdown = row().targetDropdown();
    ASSERT_TRUE(dropdown);
    struct Case {
        const char *name;
        QString query;
        // The list's first lines; the whole list when complete.
        QStringList listed;
        bool complete;
    };
    // The search for "an" also shows that the limit of four comes before the filter. Japanese
    // contains "an" too, and French does not, but Japanese is missing from the expected recent
    // rows because it is not among the four most used. The star on German comes from the fixture's
    // target language.
    const Case cases[] = {
        {"a search matching recent and table rows",
         QStringLiteral("an"),
         {"# Recent", "German *", "Spanish", "Italian", "# All Languages", "Afrikaans", "Akan"},
         false},
        {"a recent language shows in both sections, checked in both",
         QStringLiteral("germ"),
         {"# Recent", "German *", "# All Languages", "German *"},
         true},
        {"no recent match: the list starts with all languages",
         QStringLiteral("Dutch"),
         {"# All Languages", "Dutch"},
         true},
        {"nothing found", QStringLiteral("xyzzy"), {"No languages found"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dropdown->setQuery(c.query);
        // Read straight after setQuery() with no turn of the event loop between, so the entries
        // have to be up to date when that call returns.
        const QStringList shown = listed(*dropdown);
        // An incomplete case compares only as many lines as it names, 7 for "an". A list that is
        // shorter than that still fails, as mid() then returns just what there is.
        EXPECT_EQ(c.complete ? shown : shown.mid(0, c.listed.size()), c.listed) << shown.join(", ").toStdString();
    }
    dropdown->setQuery(QString());
    EXPECT_EQ(listed(*dropdown).mid(0, 5), (QStringList{"# Recent", "French", "German *", "Spanish", "Italian"}))
        << "at most four, the most used first; Japanese is left out";

    // A change of the store shows while the dropdown is open.
    for (int i = 0; i < 6; ++i)
        store.recordUse(QStringLiteral("Japanese"), QStringLiteral("ja"));
    // Six more uses bring Japanese from 1 to 7, past French with 5, so it moves from being left
    // out to the first place without the dropdown being reopened.
    EXPECT_EQ(listed(*dropdown).mid(0, 3), (QStringList{"# Recent", "Japanese", "French"}));
}

// English is recorded first so that the recent section has a row as well. Joining the lines lets
// one search for the star cover both sections.
TEST_F(PopupMenusTest, WithoutASourceLanguageNoRowIsChecked)
{
    vm().setTranslatedText(pair(QString(), std::nullopt, QStringLiteral("de")));
    store.recordUse(QStringLiteral("English"), QStringLiteral("en"));
    row().toggleSourceDropdown();
    ASSERT_TRUE(row().sourceDropdown());
    EXPECT_FALSE(listed(*row().sourceDropdown()).join(QLatin1Char('\n')).contains(QLatin1Char('*')));
}

TEST_F(PopupMenusTest, APickWritesTheCodeClosesAndTranslatesOnlyWhenTheLanguageChanged)
{
    struct Case {
        const char *name;
        bool source;
        QString pick;
        bool translates;
    };
    const Case cases[] = {
        {"the target it already has", false, QStringLiteral("de"), false},
        {"another target", false, QStringLiteral("fr"), true},
        {"the source it already has", true, QStringLiteral("en"), false},
        {"another source", true, QStringLiteral("es"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for every case, because the case before may have changed a language. The cases
        // for the language it already has only mean something against English and German.
        vm().setTranslatedText(pair(QString(), QStringLiteral("en"), QStringLiteral("de")));
        c.source ? row().toggleSourceDropdown() : row().toggleTargetDropdown();
        Mac_LanguageDropdown *dropdown = c.source ? row().sourceDropdown() : row().targetDropdown();
        ASSERT_TRUE(dropdown);
        // Searched for, as the user does, so its row is in sight.
        dropdown->setQuery(*Language(c.pick).localizedName());
        Mac_DropdownRow *target = rowFor(*dropdown, c.pick);
        ASSERT_TRUE(target);
        // The rebuilt list is laid out on the next turns.
        ASSERT_TRUE(spinUntil([&] { return target->isVisible() && target->width() > 0; }));
        // Armed only now, with the dropdown open and its row laid out, so that only the click can
        // be what puts the probe out.
        armTranslationProbe();
        click(target);
        const TranslatedText text = vm().translatedText();
        EXPECT_EQ(c.source ? text.source.languageCode() : text.target.languageCode(), std::optional<QString>(c.pick));
        // The code must also reach the user defaults, under a key of its own for each side.
        EXPECT_EQ(UserDefaults::standard().string(c.source ? QStringLiteral("sourceLangCode")
                                                           : QStringLiteral("targetLangCode")),
                  std::optional<QString>(c.pick));
        // The flag and the panel are checked apart: the flag could be cleared while the panel
        // still stood there, or the other way round.
        EXPECT_FALSE(row().showSourceDropdown() || row().showTargetDropdown());
        EXPECT_FALSE(row().sourceDropdown() || row().targetDropdown());
        EXPECT_EQ(translationStarted(), c.translates);
        disarmTranslationProbe();
    }
}

TEST_F(PopupMenusTest, APressOutsideClosesADropdownAndAPressOnItsTriggerTogglesItOnce)
{
    // The panel is fetched through a function rather than kept as a pointer. It is gone after each
    // close, when the function gives null, and a pointer taken at the first opening would be stale
    // by the second.
    struct Case {
        const char *name;
        std::function<void()> open;
        std::function<bool()> isOpen;
        std::function<QWidget *()> panel;
        std::function<QWidget *()> trigger;
    };
    const Case cases[] = {
        {"source", [&] { row().toggleSourceDropdown(); }, [&] { return row().showSourceDropdown(); },
         [&] { return row().sourceDropdown(); }, [&] { return row().sourcePill(); }},
        {"target", [&] { row().toggleTargetDropdown(); }, [&] { return row().showTargetDropdown(); },
         [&] { return row().targetDropdown(); }, [&] { return row().targetPill(); }},
        {"tone", [&] { card().toggleTonePopover(); }, [&] { return card().showTonePopover(); },
         [&] { return view->toneDropdown(); }, [&] { return card().tonePill(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_TRUE(c.panel());
        // Two pixels below the top edge, in the middle: inside the panel, yet not a press that
        // chooses an entry, since the dropdown has to stay open afterwards.
        click(c.panel(), QPoint(c.panel()->width() / 2, 2));
        EXPECT_TRUE(c.isOpen()) << "a press inside keeps it";
        // This press is outside the panel and on its trigger at once. If it closed the dropdown as
        // an outside press and then toggled it as a click on the pill, the dropdown would end up
        // open again, so the two must count as one.
        click(c.trigger());
        EXPECT_FALSE(c.isOpen()) << "the trigger closes it, and does not open it again";
        EXPECT_FALSE(c.panel());
        click(c.trigger());
        EXPECT_TRUE(c.isOpen()) << "and opens it";
        // Uses the right button, so closing must not hinge on a left press. The point is 6 pixels
        // in from the bottom right corner of the view.
        click(view, QPoint(view->width() - 6, view->height() - 6), Qt::RightButton);
        EXPECT_FALSE(c.isOpen()) << "a press elsewhere closes it";
        EXPECT_FALSE(c.panel());
    }
    // None of the presses above may have chosen a language on the way: the target is still the
    // fixture's.
    EXPECT_EQ(vm().translatedText().target.languageCode(), std::optional<QString>(QStringLiteral("de")));
}

TEST_F(PopupMenusTest, AToneIsStoredAtOnceClosesTheDropdownAndTranslatesNothing)
{
    struct Case {
        const char *name;
        QString stored;
        QString pick;
        // The rows expected to be checked before the pick. It is empty for a stored tone that is
        // no option, where the dropdown must not fall back to checking one of its own.
        QStringList checked;
    };
    const Case cases[] = {
        {"another tone", QStringLiteral("Friendly"), QStringLiteral("Official"), {"Friendly"}},
        {"the same tone again", QStringLiteral("Official"), QStringLiteral("Official"), {"Official"}},
        {"a stored tone that is no option", QStringLiteral("Pirate"), QStringLiteral("Friendly"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standard().setValue(QString::fromLatin1(Mac_InputCardView::translationStyleKey), c.stored);
        vm().setTranslatedText(pair(QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("zz-unknown")));
        click(card().tonePill());
        Mac_ToneDropdown *dropdown = view->toneDropdown();
        ASSERT_TRUE(dropdown);
        QStringList checked;
        QAbstractButton *picked = nullptr;
        // Collects every checked row instead of stopping at the first, so two checked tones at
        // once would fail the comparison.
        for (QAbstractButton *tone : dropdown->rows()) {
            if (tone->isChecked())
                checked.append(tone->objectName());
            if (tone->objectName() == c.pick)
                picked = tone;
        }
        EXPECT_EQ(checked, c.checked);
        ASSERT_TRUE(picked);
        armTranslationProbe();
        click(picked);
        EXPECT_EQ(Mac_InputCardView::translationStyle(), c.pick);
        EXPECT_FALSE(card().showTonePopover());
        EXPECT_FALSE(view->toneDropdown());
        EXPECT_FALSE(translationStarted());
        disarmTranslationProbe();
        // The pill has to follow the stored tone by itself, as nothing here tells it to refresh.
        EXPECT_EQ(card().tonePill()->accessibleName(), c.pick) << "the pill shows the new tone";
    }
    // A tone that is no option still gets an icon, the general one, so the stored value "Pirate"
    // leaves no gap.
    EXPECT_EQ(Mac_ToneDropdown::iconName(Mac_ToneDropdown::toneOptions(), QStringLiteral("Pirate")),
              QStringLiteral("text.bubble"));
}

TEST_F(PopupMenusTest, TheArrowsMoveThroughTheTonesReturnChoosesAndEscapeGivesTheKeyboardBackToThePill)
{
    struct Case {
        const char *name;
        QList<Qt::Key> keys;
        QString stored;
    };
    // Each case starts on Friendly, the first row. In the second the keyboard goes from Friendly
    // to Official, stays there on the next Down, and Up returns it to Friendly. Had Down wrapped
    // round, the same keys would have ended on Official. This counts on there being just two
    // tones.
    const Case cases[] = {
        {"Down, Return", {Qt::Key_Down, Qt::Key_Return}, QStringLiteral("Official")},
        {"Down at the bottom stays there, Up, Space",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Space},
         QStringLiteral("Friendly")},
        {"Down, Escape", {Qt::Key_Down, Qt::Key_Escape}, QStringLiteral("Friendly")},
    };
    takeKeyboard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restored for every case, because the first one stores Official and the dropdown opens
        // with the keyboard on the stored tone.
        UserDefaults::standard().setValue(QString::fromLatin1(Mac_InputCardView::translationStyleKey),
                                          QStringLiteral("Friendly"));
        card().tonePill()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        Mac_ToneDropdown *dropdown = view->toneDropdown();
        ASSERT_TRUE(dropdown);
        ASSERT_EQ(QApplication::focusWidget(), dropdown->rows().first()) << "the chosen tone has the keyboard";
        for (const Qt::Key key : c.keys) {
            press(key);
            // The key that chooses or cancels takes the dropdown away, so the loop has to stop
            // before the pointer is used again.
            if (!view->toneDropdown())
                break;
            EXPECT_TRUE(dropdown->isAncestorOf(QApplication::focusWidget())) << "the keyboard stays in the list";
        }
        EXPECT_FALSE(card().showTonePopover()) << "the dropdown closed";
        EXPECT_EQ(Mac_InputCardView::translationStyle(), c.stored);
        // Checked directly, without waiting, so the focus must already be back when the closing
        // key has been handled.
        EXPECT_EQ(QApplication::focusWidget(), card().tonePill()) << "the keyboard is back on the pill";
    }
}

TEST_F(PopupMenusTest, TheAppMenuStandsOverItsClickCatcherAndATapThereOnlyClosesIt)
{
    click(row().appMenuButton());
    ASSERT_TRUE(row().showAppMenu());
    Mac_AppMenuPopover *menu = row().appMenu();
    ASSERT_TRUE(menu && row().clickCatcher());
    // The menu and its catcher are placed in the view's coordinates, so the row's corner is mapped
    // there before anything is compared.
    const QRect rowFrame(row().mapTo(view, QPoint()), row().size());
    EXPECT_EQ(menu->width(), 200);
    // Comes to 145: 4 at the top, three entries of 32, 9 more, the fourth entry of 32, and 4 at
    // the bottom. An added entry changes this sum.
    EXPECT_EQ(menu->height(), 4 + 3 * 32 + 9 + 32 + 4);
    // QRect::right() is one less than the true edge, hence the + 1 on both sides. For a row from 0
    // to 560 the menu's edge is at 546, and with its width of 200 it starts at 346.
    EXPECT_EQ(menu->geometry().right() + 1, rowFrame.right() + 1 - 14);
    EXPECT_EQ(row().clickCatcher()->geometry(), QRect(rowFrame.topLeft(), QSize(560, 700)));

    // The catcher covers the pills: a tap on one closes the menu and opens no dropdown.
    click(row().clickCatcher(), row().sourcePill()->mapTo(view, QPoint(8, 8)) - row().clickCatcher()->pos());
    // The click above was aimed at the source pill's place but sent to the catcher, after
    // converting the point from the view's coordinates to the catcher's own.
    EXPECT_FALSE(row().showAppMenu());
    EXPECT_FALSE(row().showSourceDropdown());
    EXPECT_FALSE(row().appMenu() || row().clickCatcher());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PopupMenusTest, LibraryAndSettingsCloseTheMenuAndOpenTheirWindows)
{
    struct Case {
        const char *name;
        // A pointer to the getter rather than to the row, because the rows belong to a menu that
        // exists only while it is open. It is applied to the menu opened in each case.
        Mac_AppMenuRow *(Mac_AppMenuPopover::*entry)() const;
        Mac_RegularWindowID window;
    };
    const Case cases[] = {
        {"Library", &Mac_AppMenuPopover::libraryRow, Mac_RegularWindowID::library},
        {"Settings...", &Mac_AppMenuPopover::settingsRow, Mac_RegularWindowID::settings},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list collects windows over the whole test, so it is emptied to make the comparison
        // below cover this case alone.
        opened.clear();
        row().toggleAppMenu();
        ASSERT_TRUE(row().appMenu());
        Mac_AppMenuRow *entry = (row().appMenu()->*c.entry)();
        EXPECT_EQ(entry->text(), QString::fromLatin1(c.name));
        click(entry);
        EXPECT_FALSE(row().showAppMenu());
        EXPECT_EQ(opened, QList<Mac_RegularWindowID>{c.window});
    }
}

TEST_F(PopupMenusTest, TheSubmenuOpensOnHoverAndClosesShortlyAfterThePointerLeaves)
{
    // With this clock time moves only when the test advances it, so the closing delay can be
    // checked to the millisecond and without waiting.
    ManualClock clock;
    vm().setRecentTranslations({recent(1, QStringLiteral("Hello"))});
    row().toggleAppMenu();
    Mac_AppMenuPopover *menu = row().appMenu();
    ASSERT_TRUE(menu);
    Mac_AppMenuRow *entry = menu->recentTranslationsRow();
    hover(entry, true);
    ASSERT_TRUE(row().recentSubmenu());
    EXPECT_TRUE(entry->isActive());
    QWidget *submenu = row().recentSubmenu();
    // The submenu stands to the left of the menu with a gap of 6. If the menu starts at 346, the
    // submenu's edge is at 340. This gap is what the pointer has to cross, and the reason for a
    // delay.
    EXPECT_EQ(submenu->geometry().right() + 1, menu->geometry().left() - 6);

    // Over the gap into the submenu within the delay: it stays.
    hover(entry, false);
    clock.advance(100ms);
    hover(submenu, true);
    // By now 300 ms have passed since the pointer left the entry, well over the delay. The submenu
    // is still open only because entering it cancelled the pending close rather than putting it
    // off.
    clock.advance(200ms);
    EXPECT_TRUE(row().showRecentSubmenu());
    EXPECT_TRUE(entry->isActive()) << "the entry stays active while the pointer is in the submenu";
    hover(submenu, false);
    // Pins the delay at 120 ms: after 119 the submenu is still there, and one more closes it.
    clock.advance(119ms);
    EXPECT_TRUE(row().recentSubmenu());
    clock.advance(1ms);
    EXPECT_FALSE(row().recentSubmenu());
    EXPECT_FALSE(entry->isActive());
    EXPECT_TRUE(row().appMenu()) << "the menu stays";

    // Clicking the entry opens rather than toggles; entering another entry closes at once.
    click(entry);
    click(entry);
    EXPECT_TRUE(row().recentSubmenu());
    for (Mac_AppMenuRow *other : {menu->libraryRow(), menu->settingsRow(), menu->quitRow()}) {
        SCOPED_TRACE(other->text().toStdString());
        // Opened by the call instead of by hovering, so only the event sent to the other entry can
        // change its state.
        row().setRecentSubmenuOpen(true);
        hover(other, true);
        EXPECT_FALSE(row().recentSubmenu());
        row().setRecentSubmenuOpen(true);
        hover(other, false);
        // A second is far beyond the 120 ms delay, so a close started by leaving this entry would
        // have shown by now. Only the submenu's own entry and the submenu itself may start one.
        clock.advance(1s);
        EXPECT_TRUE(row().recentSubmenu()) << "leaving it does nothing";
    }
}

TEST_F(PopupMenusTest, TheSubmenuShowsAtMostFiveAndIsAsHighAsTheCountAsks)
{
    struct Case {
        int count;
        int frameHeight;
        int entries;
    };
    // From one entry up, the height is 58 for each plus 8: 66 for 1, 182 for 3, 298 for 5. Seven
    // entries get the height of five. An empty list has its own height of 92, since it shows a
    // message instead of entries.
    for (const Case c : {Case{0, 92, 0}, Case{1, 66, 1}, Case{3, 182, 3}, Case{5, 298, 5}, Case{7, 298, 5}}) {
        SCOPED_TRACE(c.count);
        QList<RecentTranslation> list;
        // The index doubles as the age in minutes, so entry 0 is the newest and the list is handed
        // over newest first.
        for (int i = 0; i < c.count; ++i)
            list.append(recent(i, QStringLiteral("entry %1").arg(i)));
        vm().setRecentTranslations(list);
        row().toggleAppMenu();
        row().setRecentSubmenuOpen(true);
        auto *submenu = qobject_cast<Mac_RecentTranslationsSubmenu *>(row().recentSubmenu());
        ASSERT_TRUE(submenu);
        // Asked with the full count, 7 in the last case, so the limit of five has to be applied
        // inside frameHeight() and not only where the rows are made.
        EXPECT_EQ(Mac_RecentTranslationsSubmenu::frameHeight(c.count), c.frameHeight);
        EXPECT_EQ(submenu->entries().size(), c.entries);
        EXPECT_EQ(submenu->width(), 280);
        EXPECT_LE(submenu->height(), c.frameHeight);
        // The frame begins 34 below the row's top. The submenu may be lower than its frame and
        // then sits in the middle: one of 60 in a frame of 66 would start 3 below the frame's top.
        const int frameTop = row().mapTo(view, QPoint()).y() + 34;
        EXPECT_EQ(submenu->y() - frameTop, (c.frameHeight - submenu->height()) / 2) << "centred in its frame";
        if (c.count == 0) {
            EXPECT_TRUE(submenu->findChild<QLabel *>()->text() == QStringLiteral("No recent translations"));
        }
        if (c.count > 0) {
            EXPECT_EQ(submenu->entries().first()->text(), QStringLiteral("entry 0")) << "newest first";
        }
        // The next case opens the menu by toggling, which would close it if it were still open.
        row().closeAppMenu();
    }
}

TEST_F(PopupMenusTest, ChoosingARecentTranslationFillsThePairClosesTheMenuAndTranslatesNothing)
{
    LoopbackGateway gateway;
    gateway.installAsGateway();
    // Choosing an entry may ask for a word analysis, so the gateway has an answer ready that
    // finishes at once. The blank line at the end is what completes an event in such a stream.
    gateway.on("/v1/word-analysis").stream({LoopbackGateway::Chunk("event: done\ndata: {}\n\n")});
    const RecentTranslation chosen = recentFrenchToSpanish(3, QStringLiteral("Good morning"));
    vm().setRecentTranslations({recent(1, QStringLiteral("Hello")), chosen});
    row().toggleAppMenu();
    row().setRecentSubmenuOpen(true);
    auto *submenu = qobject_cast<Mac_RecentTranslationsSubmenu *>(row().recentSubmenu());
    ASSERT_TRUE(submenu);
    ASSERT_EQ(submenu->entries().size(), 2);
    // The second entry, so that a submenu which took the newest one regardless would be noticed.
    click(submenu->entries()[1]);
    EXPECT_FALSE(row().showAppMenu());
    EXPECT_FALSE(row().showRecentSubmenu());
    const TranslatedText text = vm().translatedText();
    EXPECT_EQ(text.source.text(), QStringLiteral("Good morning"));
    // The stored text is shown as it is. It keeps its " (de)" although the language beside it is
    // Spanish, which a new translation would not give.
    EXPECT_EQ(text.target.text(), QStringLiteral("Good morning (de)"));
    EXPECT_EQ(text.source.languageCode(), std::optional<QString>(QStringLiteral("fr")));
    EXPECT_EQ(text.target.languageCode(), std::optional<QString>(QStringLiteral("es")));
    EXPECT_FALSE(vm().isTranslateInProgress());
    // Waits for the analysis to end before looking at the requests, so the list is complete and
    // the request does not outlive the local gateway.
    ASSERT_TRUE(spinUntil([&] { return !vm().isWordAnalysisLoading(); }, 30s));
    for (const LoopbackGateway::RecordedRequest &request : gateway.requests())
        EXPECT_FALSE(request.path.contains("translate")) << request.path.toStdString();
}

TEST_F(PopupMenusTest, DownAndUpMoveThroughTheDropdownsRowsFromTheSearchFieldAndReturnPicks)
{
    struct Case {
        const char *name;
        QString search;
        QList<Qt::Key> moves;
        // The highlighted row after the moves, by its code; none for no highlight.
        QString highlighted;
    };
    // An empty code stands for two things. With moves it means the first row of the filtered list,
    // whichever that is: Down, Down, Up goes to the first row, the second and back. Without moves
    // it means that no row is highlighted.
    const Case cases[] = {
        {"Down from the field takes the first match", QStringLiteral("fren"), {Qt::Key_Down}, QStringLiteral("fr")},
        {"Up at the top stays there", QStringLiteral("an"), {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}, QString()},
        {"Down then Up comes back", QStringLiteral("an"), {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, QString()},
        {"Down at the bottom stays there", QStringLiteral("fren"), {Qt::Key_Down, Qt::Key_Down}, QStringLiteral("fr")},
        {"a search that leaves one language highlights it", QStringLiteral("fren"), {}, QStringLiteral("fr")},
        {"several left and no arrow, no pick", QStringLiteral("an"), {}, QString()},
    };
    takeKeyboard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vm().setTranslatedText(pair(QString(), QStringLiteral("en"), QStringLiteral("de")));
        row().toggleTargetDropdown();
        Mac_LanguageDropdown *dropdown = row().targetDropdown();
        ASSERT_TRUE(dropdown);
        QLineEdit *field = dropdown->searchRow()->field();
        // The focus can reach the field a little after the dropdown opens, so it is waited for.
        // Keys pressed earlier could go to the editor.
        ASSERT_TRUE(spinUntil([&] { return field->hasFocus(); })) << "the search field has the keyboard";
        QTest::keyClicks(field, c.search);
        for (const Qt::Key key : c.moves)
            press(key);
        // Reads the codes of the language rows in list order and leaves out headers, so the first
        // element is the row that a first Down should reach.
        const QStringList shown = [&] {
            QStringList codes;
            for (QWidget *entry : dropdown->listEntries()) {
                if (qobject_cast<Mac_DropdownRow *>(entry))
                    codes.append(entry->objectName());
            }
            return codes;
        }();
        // The table's first match of "an" is whatever sorts first; read it from the list.
        const QString expected = c.highlighted.isEmpty() && !c.moves.isEmpty() ? shown.first() : c.highlighted;
        Mac_DropdownRow *highlighted = dropdown->highlightedRow();
        EXPECT_EQ(highlighted ? highlighted->objectName() : QString(), expected);
        if (highlighted) {
            EXPECT_TRUE(highlighted->isHighlighted());
            // The list's current item for a screen reader, though the keyboard is in the field.
            const QAccessible::State state = QAccessible::queryAccessibleInterface(highlighted)->state();
            EXPECT_TRUE(state.selected && state.focused);
        }
        // The highlight is apart from the focus: the arrows move the highlight, but the field must
        // keep the keyboard, or the user could not go on refining the search.
        EXPECT_TRUE(field->hasFocus()) << "typing goes on into the field";

        armTranslationProbe();
        press(Qt::Key_Return);
        if (expected.isEmpty()) {
            EXPECT_TRUE(row().targetDropdown()) << "Return without a highlight picks nothing";
            EXPECT_EQ(vm().translatedText().target.languageCode(), std::optional<QString>(QStringLiteral("de")));
            // Return left the dropdown open, so it is closed by hand. Otherwise the next case's
            // toggle would close it instead of opening one.
            row().toggleTargetDropdown();
        } else {
            EXPECT_FALSE(row().targetDropdown()) << "the pick closes the dropdown";
            EXPECT_EQ(vm().translatedText().target.languageCode(), std::optional<QString>(expected));
            // Written as a rule, since the first match of "an" is read from the list and could be
            // the current target, in which case no translation may start.
            EXPECT_EQ(translationStarted(), expected != QStringLiteral("de"));
        }
        disarmTranslationProbe();
        EXPECT_TRUE(card().editor()->hasFocus()) << "the keyboard goes back to where it was";
    }
}

TEST_F(PopupMenusTest, EscapeClosesOnlyTheInnermostOverlayAndAPopupShownAgainHasNone)
{
    int closes = 0;
    QObject::connect(window.get(), &Mac_MenuBarPopupWindow::closeRequested, [&] { ++closes; });
    struct Case {
        const char *name;
        std::function<void()> open;
        std::function<bool()> isOpen;
    };
    const Case cases[] = {
        {"source", [&] { row().toggleSourceDropdown(); }, [&] { return row().sourceDropdown() != nullptr; }},
        {"target", [&] { row().toggleTargetDropdown(); }, [&] { return row().targetDropdown() != nullptr; }},
        {"menu", [&] { row().toggleAppMenu(); }, [&] { return row().appMenu() != nullptr; }},
        {"tone", [&] { card().toggleTonePopover(); }, [&] { return view->toneDropdown() != nullptr; }},
    };
    // The editor has the focus before the first overlay opens, and that is the place each Escape
    // has to return it to.
    takeKeyboard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_TRUE(c.isOpen());
        // The keyboard is inside the overlay: the search field, the menu, or the tone list's host.
        ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() != card().editor(); }, 1s)
                    || std::string(c.name) == "tone");
        // Types into whichever language dropdown is open and does nothing for the menu and the
        // tones, where the pointer is null. With text in the search field, one Escape must still
        // close the dropdown and not just clear the search.
        if (Mac_LanguageDropdown *dropdown = row().sourceDropdown() ? row().sourceDropdown() : row().targetDropdown())
            QTest::keyClicks(dropdown->searchRow()->field(), QStringLiteral("ger"));
        press(Qt::Key_Escape);
        EXPECT_FALSE(c.isOpen()) << "Escape closes the overlay";
        EXPECT_EQ(closes, 0) << "and leaves the popup open";
        EXPECT_TRUE(card().editor()->hasFocus()) << "the keyboard is back in the editor";
        // With no overlay left, the same key now reaches the popup itself, which asks to be closed
        // exactly once.
        press(Qt::Key_Escape);
        EXPECT_EQ(closes, 1) << "the next Escape closes the popup";
        closes = 0;
    }

    // Hidden with a dropdown open and searched, the popup shows again with none.
    row().toggleTargetDropdown();
    ASSERT_TRUE(row().targetDropdown());
    row().targetDropdown()->setQuery(QStringLiteral("ger"));
    window->hide();
    // Checked while the window is still hidden: hiding closes the dropdown, not the next showing.
    EXPECT_FALSE(row().showTargetDropdown());
    window->show();
    ASSERT_TRUE(spinUntil([&] { return window->isVisible(); }));
    EXPECT_FALSE(row().targetDropdown());
    row().toggleTargetDropdown();
    ASSERT_TRUE(row().targetDropdown());
    EXPECT_EQ(row().targetDropdown()->query(), QString()) << "no old search";
}

TEST_F(PopupMenusTest, TheArrowsMoveThroughTheMenuAndReturnOrSpaceChooses)
{
    struct Case {
        const char *name;
        QList<Qt::Key> keys;
        QList<Mac_RegularWindowID> opened;
    };
    // The entries are Recent Translations, Library, Settings and Quit, and the arrows wrap. From
    // the top, Up goes to Quit and Up again to Settings. Four times Down goes round to the top,
    // and two times Up ends on Settings again. Space and Enter choose just as Return does.
    const Case cases[] = {
        {"Library, second from the top", {Qt::Key_Down, Qt::Key_Return}, {Mac_RegularWindowID::library}},
        {"Settings, up past Quit", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}, {Mac_RegularWindowID::settings}},
        {"Settings, round past the bottom",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Space},
         {Mac_RegularWindowID::settings}},
        {"Library with Tab", {Qt::Key_Tab, Qt::Key_Enter}, {Mac_RegularWindowID::library}},
    };
    takeKeyboard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        // From the keyboard: Tab to the menu's button, and Space opens the menu.
        row().appMenuButton()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        ASSERT_TRUE(row().appMenu());
        EXPECT_EQ(QApplication::focusWidget(), row().appMenu()->recentTranslationsRow())
            << "the menu's first entry takes the keyboard";
        for (const Qt::Key key : c.keys) {
            press(key);
            // Choosing closes the menu, and everything checked below needs it open.
            if (!row().appMenu())
                break;
            const auto *entry = qobject_cast<const Mac_AppMenuRow *>(QApplication::focusWidget());
            EXPECT_TRUE(entry && row().appMenu()->isAncestorOf(entry)) << "the keyboard stays in the menu";
        }
        EXPECT_FALSE(row().showAppMenu());
        // Compares the whole list, so a window opened twice, or a second one beside it, fails as
        // well.
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(PopupMenusTest, RightOrReturnTakesTheKeyboardIntoTheSubmenuWhereTheArrowsMoveAndReturnChooses)
{
    LoopbackGateway gateway;
    gateway.installAsGateway();
    gateway.on("/v1/word-analysis").stream({LoopbackGateway::Chunk("event: done\ndata: {}\n\n")});
    // Made once for all cases, so its id and time stay the same each time the list is set.
    const RecentTranslation chosen = recentFrenchToSpanish(3, QStringLiteral("Good morning"));
    struct Case {
        const char *name;
        Qt::Key enter;
        // Pressed in the submenu.
        QList<Qt::Key> keys;
        // The source text chosen; none when the keys leave the submenu instead.
        QString chosen;
    };
    // The submenu has two entries, Hello above Good morning, and starts on Hello. Down goes to
    // Good morning and a second Down wraps back to Hello, while Up from the top wraps to Good
    // morning. Left and Escape choose nothing and close the submenu only.
    const Case cases[] = {
        {"Right, Down, Return", Qt::Key_Right, {Qt::Key_Down, Qt::Key_Return}, QStringLiteral("Good morning")},
        {"Return, round past the bottom",
         Qt::Key_Return,
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter},
         QStringLiteral("Hello")},
        {"Up from the top to the last", Qt::Key_Right, {Qt::Key_Up, Qt::Key_Return}, QStringLiteral("Good morning")},
        {"Left hands it back", Qt::Key_Right, {Qt::Key_Left}, QString()},
        {"Escape hands it back", Qt::Key_Right, {Qt::Key_Down, Qt::Key_Escape}, QString()},
    };
    int closes = 0;
    QObject::connect(window.get(), &Mac_MenuBarPopupWindow::closeRequested, [&] { ++closes; });
    takeKeyboard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vm().setRecentTranslations({recent(1, QStringLiteral("Hello")), chosen});
        // Clears the text that the case before may have filled in. The cases that choose nothing
        // check for an empty source text, and they follow one that left "Good morning" there.
        vm().setTranslatedText(pair(QString(), QStringLiteral("en"), QStringLiteral("de")));
        row().appMenuButton()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        ASSERT_TRUE(row().appMenu());
        ASSERT_EQ(QApplication::focusWidget(), row().appMenu()->recentTranslationsRow());
        press(c.enter);
        auto *submenu = qobject_cast<Mac_RecentTranslationsSubmenu *>(row().recentSubmenu());
        ASSERT_TRUE(submenu) << "the submenu opens";
        ASSERT_EQ(QApplication::focusWidget(), submenu->entries().first()) << "with the newest entry's keyboard";
        for (const Qt::Key key : c.keys) {
            press(key);
            // Choosing closes the whole menu, while Left and Escape close just the submenu. Either
            // way the submenu pointer must not be used after this.
            if (!row().showAppMenu() || !row().recentSubmenu())
                break;
            EXPECT_TRUE(submenu->isAncestorOf(QApplication::focusWidget())) << "the keyboard stays in the submenu";
        }
        if (c.chosen.isEmpty()) {
            EXPECT_FALSE(row().recentSubmenu()) << "the submenu closes";
            ASSERT_TRUE(row().appMenu()) << "and leaves the menu open";
            EXPECT_EQ(QApplication::focusWidget(), row().appMenu()->recentTranslationsRow())
                << "with the keyboard on the submenu's entry";
            // The first Escape or Left gave the keyboard back to the menu, so this one closes the
            // menu. The next case needs it closed, since Space on the button has to open it.
            press(Qt::Key_Escape);
            EXPECT_FALSE(row().appMenu());
            EXPECT_EQ(vm().translatedText().source.text(), QString());
        } else {
            EXPECT_FALSE(row().showAppMenu()) << "choosing closes the menu";
            EXPECT_EQ(vm().translatedText().source.text(), c.chosen);
            // Lets the analysis of the chosen text finish, so that it cannot run on into the next
            // case.
            ASSERT_TRUE(spinUntil([&] { return !vm().isWordAnalysisLoading(); }, 30s));
        }
        EXPECT_EQ(closes, 0) << "the popup stays";
    }
}

TEST_F(PopupMenusTest, ReturnEnterAndSpacePressTheFocusedButton)
{
    takeKeyboard();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // Needed for each key, since a second swap would restore English to German and the checks
        // below expect the pair turned round.
        vm().setTranslatedText(pair(QString(), QStringLiteral("en"), QStringLiteral("de")));
        row().swapButton()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(row().swapButton()->hasFocus());
        press(key);
        EXPECT_EQ(vm().translatedText().source.languageCode(), std::optional<QString>(QStringLiteral("de")));
        EXPECT_EQ(vm().translatedText().target.languageCode(), std::optional<QString>(QStringLiteral("en")));
    }
    // Ctrl+Return stays the translation's, not the button's.
    vm().setTranslatedText(pair(QString(), QStringLiteral("en"), QStringLiteral("de")));
    row().swapButton()->setFocus(Qt::TabFocusReason);
    // Sent with the button focused, where plain Return would swap. The source is still English
    // afterwards, so the button must have left this combination alone.
    QTest::keyClick(row().swapButton(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(vm().translatedText().source.languageCode(), std::optional<QString>(QStringLiteral("en")));
}

} // namespace
