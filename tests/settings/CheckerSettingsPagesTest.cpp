/*
 * Drives the checker's settings pages as real widgets and compares what they show with what
 * reaches the stores behind them. Rules and words live in the embedded cloud, so an edit travels
 * from page to store and comes back to the page later; tests therefore spin until the page shows
 * the result. The application list, its mode and the on/off switch live in local settings and are
 * read back straight after the click. The fixtures settle the stores first, and pages borrow those
 * stores, so each page is a local that goes before its fixture does. The last two tests need no
 * stores and build their views directly.
 */
#include "checker/model/CheckerEngineFixture.h"

#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"
#include "Quillbox/settings/CheckerApplicationChooser.h"
#include "Quillbox/settings/Mac_CheckerAppRulesView.h"
#include "Quillbox/settings/Mac_CheckerCustomRulesView.h"
#include "Quillbox/settings/Mac_CheckerIgnoreWordsView.h"
#include "Quillbox/settings/Mac_CheckerOnboardingView.h"
#include "Quillbox/settings/Mac_CheckerPrivacyView.h"
#include "Quillbox/settings/Mac_CheckerSettingsSection.h"
#include "Quillbox/settings/Mac_SettingsRow.h"
#include "Quillbox/settings/SettingsHairline.h"
#include "Quillbox/settings/SettingsSwitch.h"
#include "Quillbox/settings/SettingsTextField.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace quillbox {
namespace {

using namespace std::chrono_literals;

// A family emoji: one user-perceived character of several code points.
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");

// The checker's stores over the embedded cloud with "alice" signed in, settled: the account's two
// sample rules are in and nothing else.
class CheckerPagesTest : public test::CheckerEngineFixture
{
protected:
    void SetUp() override
    {
        // The base fixture creates the stores, so it runs first. The wait matters because later
        // counts build on the two sample rules: if they arrived during a test, a total such as 3
        // or 50 would be reached at the wrong moment.
        CheckerEngineFixture::SetUp();
        ASSERT_TRUE(awaitSettledStores());
    }

    // Rules written elsewhere in one commit, as another device would.
    void placeRules(int count)
    {
        CloudWriteBatch batch;
        for (int i = 0; i < count; ++i) {
            // The number is padded to two digits, so 0 gives rule-00 and 47 gives rule-47. The cap
            // test deletes rule-00 by this exact id.
            const QString id = QStringLiteral("rule-%1").arg(i, 2, 10, QChar(u'0'));
            batch.setMerge(Mac_CheckerCustomRulesStore::rulesCollection(QStringLiteral("alice")).document(id),
                           {{"id", id}, {"name", id}, {"enabled", true}});
        }
        // This waits for the commit only. The page hears of the rules through its store, so
        // callers still spin until the page lists them.
        test::awaitCloud(documents.commit(batch));
    }
    void placeWords(int count)
    {
        CloudWriteBatch batch;
        // The document id and the word differ: document w0 holds word0. The pages list and remove
        // by the word, not by the id.
        for (int i = 0; i < count; ++i)
            batch.setMerge(Mac_CheckerIgnoreWordsStore::wordsCollection(QStringLiteral("alice"))
                               .document(QStringLiteral("w%1").arg(i)),
                           {{"word", QStringLiteral("word%1").arg(i)}});
        test::awaitCloud(documents.commit(batch));
    }

    // What the writing-assistant page works over, with the accessibility permission granted.
    Mac_CheckerSettingsSection::Services trustedServices()
    {
        // The pointers stay owned by the fixture, so a section built from them must be destroyed
        // before the fixture is. The Wayland answer is fixed to false, which keeps the Wayland row
        // out of the general page whatever session runs the tests.
        return {.settings = settings.get(),
                .library = words.get(),
                .rules = rules.get(),
                .auth = &auth,
                .isProcessTrusted = [] { return true; },
                .isWaylandSession = [] { return false; }};
    }
};

// --- Custom rules ----------------------------------------------------------------------------

TEST_F(CheckerPagesTest, ARuleNeedsANameAndRoomAndEmptiesTheFormOnceHandedOver)
{
    Mac_CheckerCustomRulesView page(*rules, auth);
    struct Case {
        const char *name;
        QString ruleName;
        QString instruction;
        bool canSubmit;
    };
    // The cases share one page and run in order. The two refused ones leave their text behind,
    // which the next case overwrites, and only the last adds a rule.
    const Case cases[] = {
        {"empty", {}, QStringLiteral("Some instruction"), false},
        {"spaces and line breaks only", QStringLiteral("  \t "), QStringLiteral("x"), false},
        {"surrounding spaces", QStringLiteral("  Allow gonna  "), {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page.setNewName(c.ruleName);
        page.setNewInstruction(c.instruction);
        EXPECT_EQ(page.canSubmit(), c.canSubmit);
        EXPECT_EQ(page.addButton()->isEnabled(), c.canSubmit);
        // Called directly rather than through the button, so a refused case shows that the page
        // itself turns the submission down and does not rely on the button being disabled.
        page.submitRule();
        // A refused submission leaves both fields as they were.
        EXPECT_EQ(page.newName(), c.canSubmit ? QString() : c.ruleName);
        EXPECT_EQ(page.newInstruction(), c.canSubmit ? QString() : c.instruction);
    }
    // Two samples and the one accepted rule make 3. A refused case that slipped through would push
    // the count past it.
    ASSERT_TRUE(test::spinUntil([&] { return page.shownRules().size() == 3; }));
    // The name was typed with two spaces on either side; it is stored trimmed and listed after the
    // samples.
    EXPECT_EQ(page.shownRules().last().name, QStringLiteral("Allow gonna"));
    // The counter follows the instruction field, which the accepted submission has just emptied.
    EXPECT_EQ(page.counterText(), QStringLiteral("0/200"));
}

TEST_F(CheckerPagesTest, TheFieldsKeepTheirLimitsInUserPerceivedCharacters)
{
    Mac_CheckerCustomRulesView page(*rules, auth);
    // Each family is five code points and eight UTF-16 units, so 81 of them are 648 units and the
    // 80 that stay are 640. A limit counted with QString::size() would keep only 10 families, and
    // a cut at an arbitrary unit could split one.
    page.nameField()->lineEdit()->setText(family.repeated(81));
    EXPECT_EQ(page.newName(), family.repeated(80));
    // The text goes into the editor itself, as typing or pasting would, so the limit has to hold
    // on that path and not only in setNewInstruction.
    page.instructionEditor()->textEdit()->setPlainText(QString(300, u'i'));
    EXPECT_EQ(page.newInstruction(), QString(200, u'i'));
    EXPECT_EQ(page.counterText(), QStringLiteral("200/200"));
}

TEST_F(CheckerPagesTest, AtFiftyRulesTheCapNoticeReplacesTheFormUntilOneIsDeleted)
{
    Mac_CheckerCustomRulesView page(*rules, auth);
    EXPECT_TRUE(page.showsForm());
    // The two samples count towards the cap, so 48 more rules bring the list to exactly 50.
    placeRules(Mac_CheckerCustomRulesStore::maximumRules - 2);
    ASSERT_TRUE(test::spinUntil([&] { return page.shownRules().size() == 50; }));
    EXPECT_FALSE(page.showsForm());
    EXPECT_TRUE(page.showsCapNotice());
    EXPECT_EQ(page.capNoticeText(), QStringLiteral("You can add up to 50 rules. Delete one to add another."));
    page.setNewName(QStringLiteral("one more"));
    // The form is hidden at the cap, yet a submission can still be called for. It must be refused
    // like a blank name, with the typed text kept.
    page.submitRule();
    EXPECT_EQ(page.newName(), QStringLiteral("one more"));

    // Going from 50 to 49 is enough to bring the form back, without the page being rebuilt.
    page.removeButton(QStringLiteral("rule-00"))->click();
    ASSERT_TRUE(test::spinUntil([&] { return page.showsForm(); }));
    EXPECT_FALSE(page.showsCapNotice());
    EXPECT_EQ(page.shownRules().size(), 49);
}

TEST_F(CheckerPagesTest, SwitchingASampleOnMakesItTheUsersOwnForGood)
{
    Mac_CheckerCustomRulesView page(*rules, auth);
    const QString sample = Mac_CheckerCustomRulesStore::sampleRules().first().id;
    EXPECT_TRUE(page.showsSampleBadge(sample));
    // The sample starts off, so the first click turns it on and the second off again. The badge is
    // checked after both: being off once more does not turn the rule back into a sample.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        page.ruleSwitch(sample)->click();
        ASSERT_TRUE(test::spinUntil([&] { return page.shownRules().first().enabled == on; }));
        EXPECT_FALSE(page.showsSampleBadge(sample));
        EXPECT_EQ(page.ruleSwitch(sample)->isChecked(), on);
    }
}

TEST_F(CheckerPagesTest, SignedOutTheRulesPageShowsOnlyTheNotice)
{
    Mac_CheckerCustomRulesView page(*rules, auth);
    // The page is built while signed in and then loses the account, so it has to clear rules it
    // already shows. An empty list would normally allow the empty text and the form; the notice
    // must take the place of both.
    signOut();
    ASSERT_TRUE(test::spinUntil([&] { return page.showsSignInNotice(); }));
    EXPECT_TRUE(page.shownRules().isEmpty());
    EXPECT_FALSE(page.showsEmptyText());
    EXPECT_FALSE(page.showsForm());
    EXPECT_FALSE(page.showsCapNotice());
}

// --- Word library ----------------------------------------------------------------------------

TEST_F(CheckerPagesTest, AWordIsHandedToTheStoreAndTheFieldEmptiedUnlessItIsBlank)
{
    Mac_CheckerIgnoreWordsView page(*words);
    EXPECT_TRUE(page.showsEmptyText());
    struct Case {
        const char *name;
        QString typed;
        QStringList listed;
        bool emptied;
    };
    // The order matters, since the cases share one library. The first adds quillboxy; the second
    // folds to the same word, so the list stays at one entry although the field is emptied; the
    // blank one changes neither list nor field. The emptied flag is also the expected state of the
    // Add button, because both depend on the text not being blank.
    const Case cases[] = {
        {"trimmed and lower-cased", QStringLiteral("  Quillboxy \n"), {"quillboxy"}, true},
        {"already listed", QStringLiteral("QUILLBOXY"), {"quillboxy"}, true},
        {"blank", QStringLiteral("   "), {"quillboxy"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page.setNewWord(c.typed);
        EXPECT_EQ(page.addButton()->isEnabled(), c.emptied);
        // Emits the line edit's own signal, which is how the Return key reaches the page. This
        // route does not pass through the Add button, so a blank word has to be refused here as
        // well.
        page.wordField()->lineEdit()->returnPressed();
        EXPECT_EQ(page.newWord(), c.emptied ? QString() : c.typed);
        ASSERT_TRUE(test::spinUntil([&] { return page.shownWords() == c.listed; }));
        EXPECT_FALSE(page.showsEmptyText());
    }
    // Of the 100 letters 64 stay: the limit cuts the text and does not reject it whole.
    page.wordField()->lineEdit()->setText(QString(100, u'w'));
    EXPECT_EQ(page.newWord(), QString(64, u'w'));

    page.removeButton(QStringLiteral("quillboxy"))->click();
    ASSERT_TRUE(test::spinUntil([&] { return page.showsEmptyText(); }));
}

TEST_F(CheckerPagesTest, AFullLibraryTakesNoWordUntilOneIsRemoved)
{
    Mac_CheckerIgnoreWordsView page(*words);
    placeWords(Mac_CheckerIgnoreWordsStore::maximumWords);
    // The wait is longer than the default because 500 documents have to arrive. The number is
    // spelled out, so a change of maximumWords makes this test fail until it is looked at.
    ASSERT_TRUE(test::spinUntil([&] { return page.shownWords().size() == 500; }, 20s));
    page.setNewWord(QStringLiteral("another"));
    EXPECT_FALSE(page.addButton()->isEnabled());
    // Skips the disabled button to show that the full library is also checked on submission, and
    // that the word stays in the field for another try.
    page.submitWord();
    EXPECT_EQ(page.newWord(), QStringLiteral("another"));

    // Removing one word leaves 499. The text still in the field is not blank, so room in the
    // library is all the button was waiting for.
    page.removeWord(QStringLiteral("word0"));
    ASSERT_TRUE(test::spinUntil([&] { return page.addButton()->isEnabled(); }));
}

// --- Application rules -----------------------------------------------------------------------

// Desktop entries in a folder of their own, and the running applications the window manager lists.
class CheckerAppRulesTest : public CheckerPagesTest
{
protected:
    // Members are built before this body runs, so the catalog already exists when the entries are
    // written. The tests find them only because the catalog reads the folder later than its own
    // construction.
    CheckerAppRulesTest()
    {
        entry("org.example.Zeta", "Zeta Notes");
        entry("com.example.Alpha", "Alpha Mail");
        entry("org.example.Hidden", "Hidden Helper", "NoDisplay=true\n");
        entry("quillbox", "Quillbox");
    }

    void entry(const char *id, const char *name, const QByteArray &extra = {})
    {
        QDir().mkpath(m_folder.path() + QStringLiteral("/applications"));
        QFile file(m_folder.path() + QStringLiteral("/applications/%1.desktop").arg(QLatin1String(id)));
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void. A failure ends only this entry; the constructor goes on to the next one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + QByteArray(name) + "\nExec=" + QByteArray(id) + "\n"
                   + extra);
    }

    Mac_CheckerAppRulesView::Options options()
    {
        // The lambda reads the running member when it is called, so a test may fill the list at
        // any time before loadRunningApps(). The options point into the fixture and must not
        // outlive it.
        return {.catalog = &catalog,
                .runningApplications = [this] { return running; },
                .ownApplicationId = QStringLiteral("quillbox")};
    }

    // An empty id becomes nullopt, the form in which the monitor reports a window whose
    // application could not be resolved.
    static FrontmostApplicationMonitor::Info app(const QString &id, const QString &windowClass, qint64 pid)
    {
        return {id.isEmpty() ? std::nullopt : std::optional(id), windowClass, pid};
    }

    QTemporaryDir m_folder;
    // Must stay below m_folder: members are initialised in the order of declaration, and both
    // paths are taken from the folder.
    ApplicationIdResolver catalog{m_folder.path() + QStringLiteral("/proc"),
                                  {m_folder.path() + QStringLiteral("/applications")}};
    QList<FrontmostApplicationMonitor::Info> running;
};

TEST_F(CheckerAppRulesTest, TheModeSwitchChangesOnlyTheModeAndItsTexts)
{
    Mac_CheckerAppRulesView page(*settings, options());
    struct Case {
        Mac_CheckerAppMode mode;
        QString caption;
        QString emptyText;
        QString stored;
    };
    const Case cases[] = {
        {Mac_CheckerAppMode::allowlist, QStringLiteral("Quillbox will only check text in these apps."),
         QStringLiteral("Add apps to check — checking is off everywhere else."), QStringLiteral("allowlist")},
        {Mac_CheckerAppMode::blocklist, QStringLiteral("Quillbox will check text everywhere except these apps."),
         QStringLiteral("Checking runs in every app."), QStringLiteral("blocklist")},
    };
    // Both modes are clicked in turn, so at least one click is a real change whatever mode the
    // settings start in. The stored string is read back at once, without spinning, because the
    // write to the defaults is immediate.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        page.segment(c.mode)->click();
        EXPECT_EQ(settings->appMode(), c.mode);
        EXPECT_EQ(UserDefaults::standard().stringValue(QString::fromLatin1(Mac_CheckerSettingsStore::modeKey)),
                  c.stored);
        EXPECT_EQ(page.caption(), c.caption);
        EXPECT_EQ(page.emptyText(), c.emptyText);
        EXPECT_TRUE(page.segment(c.mode)->buttonStyle().isOn());
    }
    // The list belongs to both modes: the application is added under blocklist and is still there
    // after the switch to allowlist. With something listed there is no empty text at all, hence
    // nullopt and not an empty string.
    settings->addBundleID(QStringLiteral("org.example.Zeta"));
    page.segment(Mac_CheckerAppMode::allowlist)->click();
    EXPECT_EQ(page.listedIds(), QStringList{"org.example.Zeta"});
    EXPECT_EQ(page.emptyText(), std::nullopt);
}

TEST_F(CheckerAppRulesTest, TheMenuOffersEachRunningApplicationOnceByNameButNeverThisProgramOrAListedOne)
{
    // Seven windows leave three offers. Zeta runs twice and counts once, quillbox is the program
    // itself, the anonymous window has no id to store, and the nameless one has neither a desktop
    // entry nor a window class to show. Tool has no entry either, but its window class serves as
    // its name.
    running = {app("org.example.Zeta", "zeta", 10),       app("com.example.Alpha", "alpha", 11),
               app("org.example.Zeta", "zeta", 12),       app("quillbox", "Quillbox", 13),
               app("org.other.tool", "Tool", 14),         app({}, "anonymous", 15),
               app("org.example.nameless", QString(), 16)};
    Mac_CheckerAppRulesView page(*settings, options());
    EXPECT_TRUE(page.runningApps().isEmpty()) << "filled when the page appears";
    page.loadRunningApps();
    // The order is by name, not by id: by id, org.example.Zeta would come before org.other.tool.
    const QList<Mac_CheckerAppRulesView::AppInfo> expected{
        {"com.example.Alpha", "Alpha Mail"}, {"org.other.tool", "Tool"}, {"org.example.Zeta", "Zeta Notes"}};
    EXPECT_EQ(page.runningApps(), expected);

    struct Case {
        const char *name;
        QStringList listed;
        QStringList menu;
    };
    // An empty string stands for the separator. It only divides applications from the chooser, so
    // it disappears when nothing is left to offer.
    const Case cases[] = {
        {"none listed", {}, {"Alpha Mail", "Tool", "Zeta Notes", "", "Choose Application…"}},
        {"one listed", {"org.other.tool"}, {"Alpha Mail", "Zeta Notes", "", "Choose Application…"}},
        {"all listed", {"org.other.tool", "com.example.Alpha", "org.example.Zeta"}, {"Choose Application…"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole set, so no case inherits from the one before. The menu is fetched
        // after the change and must follow it without another loadRunningApps().
        settings->setSelectedBundleIDs(QSet<QString>(c.listed.cbegin(), c.listed.cend()));
        QStringList titles;
        for (const QAction *action : page.addMenu()->actions())
            titles.append(action->isSeparator() ? QString() : action->text());
        EXPECT_EQ(titles, c.menu);
    }
}

TEST_F(CheckerAppRulesTest, ListedApplicationsAreSortedByIdAndShownByTheirEntryOrTheirId)
{
    running = {app("org.other.tool", "Tool", 14)};
    Mac_CheckerAppRulesView page(*settings, options());
    page.loadRunningApps();
    // With a single application running, the first action is that application, Tool; the separator
    // and the chooser come after it.
    page.addMenu()->actions().first()->trigger();
    // Added twice, listed once.
    settings->addBundleID(QStringLiteral("org.other.tool"));
    settings->addBundleID(QStringLiteral("org.example.Zeta"));
    settings->addBundleID(QStringLiteral("net.gone.App"));
    EXPECT_EQ(page.listedIds(), (QStringList{"net.gone.App", "org.example.Zeta", "org.other.tool"}));
    struct Case {
        QString id;
        QString name;
    };
    // The three names have three sources. Zeta is not running and is named by its desktop entry,
    // Tool has no entry and is named by its running window, and net.gone.App has neither, so its
    // id is shown and it can still be removed.
    const Case cases[]
        = {{"net.gone.App", "net.gone.App"}, {"org.example.Zeta", "Zeta Notes"}, {"org.other.tool", "Tool"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(page.appName(c.id), c.name);
    }
    page.removeButton(QStringLiteral("net.gone.App"))->click();
    EXPECT_EQ(settings->selectedBundleIDs(), (QSet<QString>{"org.example.Zeta", "org.other.tool"}));
}

TEST_F(CheckerAppRulesTest, TheChooserAddsEveryChosenInstalledApplicationAndCancellingNothing)
{
    Mac_CheckerAppRulesView page(*settings, options());
    // Cancelling goes first, while nothing is listed. After the accepted pass the list would hold
    // two applications, and an empty one could no longer be expected.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        page.chooseApplication();
        CheckerApplicationChooser *chooser = page.chooser();
        ASSERT_NE(chooser, nullptr);
        QStringList names;
        for (int row = 0; row < chooser->list()->count(); ++row)
            names.append(chooser->list()->item(row)->text());
        // The chooser offers Quillbox itself, unlike the menu of running applications. Rows 0 and
        // 2, selected below, are therefore Alpha Mail and Zeta Notes, with Quillbox left out
        // between them.
        EXPECT_EQ(names, (QStringList{"Alpha Mail", "Quillbox", "Zeta Notes"}))
            << "entries kept off menus are not offered";
        chooser->list()->item(0)->setSelected(true);
        chooser->list()->item(2)->setSelected(true);
        if (accept)
            chooser->button(QStringLiteral("Add"))->click();
        else
            chooser->button(QStringLiteral("Cancel"))->click();
        // An object released with deleteLater() goes only when its deferred delete event is
        // delivered, and no event loop runs here to do that. Without this call the closed chooser
        // could still be found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(page.chooser(), nullptr);
        const QStringList listed = accept ? QStringList{"com.example.Alpha", "org.example.Zeta"} : QStringList();
        EXPECT_EQ(page.listedIds(), listed);
    }
}

// --- The section -----------------------------------------------------------------------------

TEST_F(CheckerPagesTest, TheGeneralPageFollowsTheSwitchAndThePermission)
{
    struct Case {
        const char *name;
        bool enabled;
        bool trusted;
        bool wayland;
        QStringList rows;
    };
    // The switch row is there in all cases. Wayland adds its note whether checking is on or off;
    // with checking on, the last row is the permission request or, once that is granted, Apps.
    // With checking off neither of the two appears.
    const Case cases[] = {
        {"on, no permission", true, false, false, {"Check writing in every app", "Accessibility access needed"}},
        {"off, permission", false, true, false, {"Check writing in every app"}},
        {"on, permission", true, true, false, {"Check writing in every app", "Apps"}},
        {"off, permission, Wayland", false, true, true, {"Check writing in every app", "Wayland apps are not checked"}},
        {"on, no permission, Wayland",
         true,
         false,
         true,
         {"Check writing in every app", "Wayland apps are not checked", "Accessibility access needed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings->setIsEnabled(c.enabled);
        // Declared before the section, because the section's callback holds a reference to it and
        // must not outlive it.
        int onboardingOpened = 0;
        Mac_CheckerSettingsSection section(Mac_AssistantSection::general,
                                           {.settings = settings.get(),
                                            .library = words.get(),
                                            .rules = rules.get(),
                                            .auth = &auth,
                                            .isProcessTrusted = [&] { return c.trusted; },
                                            .isWaylandSession = [&] { return c.wayland; },
                                            .openOnboarding = [&] { ++onboardingOpened; }});
        EXPECT_FALSE(section.showsSignInPrompt());
        EXPECT_EQ(section.generalRows(), c.rows);
        EXPECT_EQ(section.enableToggle()->isChecked(), c.enabled);
        // In both cases without permission checking is also on, so the row to press is present.
        // Return is sent to the row itself, which shows that it opens the onboarding from the
        // keyboard, and exactly once.
        if (!c.trusted) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(section.accessibilityRow(), &press);
            EXPECT_EQ(onboardingOpened, 1);
        }
    }
}

TEST_F(CheckerPagesTest, TurningCheckingOffHidesTheAppsAndStoresItAtOnce)
{
    Mac_CheckerSettingsSection section(Mac_AssistantSection::general, trustedServices());
    ASSERT_NE(section.appRulesView(), nullptr);
    // Each click takes the rules view away or brings one back, so it is asked for again every
    // time; a pointer kept from before the click could dangle.
    section.enableToggle()->click();
    EXPECT_FALSE(settings->isEnabled());
    EXPECT_FALSE(UserDefaults::standard().boolValue(QString::fromLatin1(Mac_CheckerSettingsStore::enabledKey)));
    EXPECT_EQ(section.appRulesView(), nullptr);
    section.enableToggle()->click();
    EXPECT_NE(section.appRulesView(), nullptr);
}

// Each hairline between the privacy notes, the rows and the Apps block stops 20 points short of either side,
// with 6 points above and below it.
TEST_F(CheckerPagesTest, TheGeneralPagesDividersAreInsetTwentyPointsAtEachSide)
{
    settings->setIsEnabled(true);
    Mac_CheckerSettingsSection section(Mac_AssistantSection::general, trustedServices());
    // The size is fixed and the events are processed after show(), so the layout has run before
    // any position is read.
    section.resize(560, 900);
    section.show();
    QApplication::processEvents();
    const QList<SettingsHairline *> hairlines = section.findChildren<SettingsHairline *>();
    ASSERT_EQ(hairlines.size(), 2) << "one under the privacy notes, one over the Apps";
    // RGB32 has no transparency, so two pixels can be compared as plain colours. The image is in
    // device pixels, which is why the positions below are multiplied by the ratio.
    const QImage image = section.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = image.devicePixelRatio();
    for (const SettingsHairline *hairline : hairlines) {
        const QRect at(hairline->mapTo(&section, QPoint(0, 0)), hairline->size());
        SCOPED_TRACE(testing::Message() << "at y " << at.y());
        EXPECT_EQ(at.left(), 20);
        // QRect::right() is the last column inside the rectangle, hence the extra 1: in a width of
        // 560 a line from 20 to 539 leaves 560 - 1 - 539 = 20.
        EXPECT_EQ(section.width() - 1 - at.right(), 20);
        EXPECT_EQ(hairline->parentWidget()->height(), 6 + 1 + 6);
        // The line itself: drawn just inside the inset, the background just outside it.
        const int line = qRound((at.top() + 6) * ratio);
        // Columns 18 and 22 lie on either side of the inset at 20; on the right, in a width of
        // 560, they are 542 and 538. The two points of slack keep rounding at fractional ratios
        // from landing on the edge itself.
        EXPECT_NE(image.pixel(qRound(22 * ratio), line), image.pixel(qRound(18 * ratio), line));
        EXPECT_NE(image.pixel(qRound((section.width() - 22) * ratio), line),
                  image.pixel(qRound((section.width() - 18) * ratio), line));
    }
}

TEST_F(CheckerPagesTest, SignedOutEverySubPageShowsThePrivacyNotesAndTheSignInPrompt)
{
    signOut();
    // The stores learn of the sign-out later than the call, so the sections are built only once
    // they know. Otherwise the first ones could still start on their signed-in page.
    ASSERT_TRUE(test::spinUntil([&] { return !words->isSignedIn(); }));
    for (const Mac_AssistantSection sub : allAssistantSections()) {
        SCOPED_TRACE(rawValue(sub).toStdString());
        Mac_CheckerSettingsSection section(sub, trustedServices());
        EXPECT_TRUE(section.showsSignInPrompt());
        EXPECT_EQ(section.enableToggle(), nullptr);
        EXPECT_TRUE(section.content()->findChild<Mac_CheckerPrivacyView *>());
    }
    // Signing in brings the chosen sub-page.
    Mac_CheckerSettingsSection section(Mac_AssistantSection::library, trustedServices());
    signIn(QStringLiteral("alice"));
    ASSERT_TRUE(test::spinUntil([&] { return !section.showsSignInPrompt(); }));
    EXPECT_TRUE(qobject_cast<Mac_CheckerIgnoreWordsView *>(section.content()));
}

TEST(CheckerOnboardingViewTest, FollowsTheFlagOnlyWhileShownAndNotYetTrusted)
{
    struct Case {
        bool trusted;
        bool pollsWhileShown;
        QString button;
    };
    // Without permission the view has something to wait for and polls while it is visible. Once
    // trusted there is nothing left to learn, so showing it starts no polling and the button only
    // offers Done.
    const Case cases[]
        = {{false, true, QStringLiteral("Turn On Accessibility")}, {true, false, QStringLiteral("Done")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trusted);
        Mac_CheckerOnboardingView view({.initiallyTrusted = c.trusted});
        EXPECT_EQ(view.button()->label().spokenText(), c.button);
        view.show();
        EXPECT_EQ(view.monitor().isPolling(), c.pollsWhileShown);
        view.hide();
        EXPECT_FALSE(view.monitor().isPolling()) << "a closed window polls no more";
    }
}

TEST(CheckerPrivacyViewTest, TheServerNoteDoesNotClaimThatNothingIsSent)
{
    // Sentences go to the gateway to be checked: the note may only promise that nothing is kept.
    const Mac_CheckerPrivacyView view;
    // Stops the test here if a note is missing, since at(1) below needs a second entry.
    ASSERT_EQ(view.titles().size(), 2);
    EXPECT_EQ(view.titles().at(1), QStringLiteral("Nothing stored on servers"));
    // The fragment also matches "never sent", so both wordings of the false promise are caught.
    EXPECT_FALSE(view.details().at(1).contains(QStringLiteral("ever sent")));
    EXPECT_TRUE(view.details().at(1).contains(QStringLiteral("sent only to be checked")));
}

} // namespace
} // namespace quillbox
