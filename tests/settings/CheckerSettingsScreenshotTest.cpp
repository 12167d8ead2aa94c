/*
 * Draws the writing-assistant pages of the settings window, the application chooser and the
 * onboarding window into picture files, in the light and in the dark scheme. The fixture writes
 * four desktop entries into a temporary folder and builds the stores that openView hands to a new
 * settings window. A case changes a store, waits in the event loop where the change passes through
 * the cloud, and then opens a window for the picture. Without that wait the picture could still
 * show the state before the change.
 */
#include "checker/model/CheckerStoreFixture.h"

#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/platform/cloud/EmbeddedCloudAuth.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"
#include "Quillbox/settings/CheckerApplicationChooser.h"
#include "Quillbox/settings/Mac_CheckerAppRulesView.h"
#include "Quillbox/settings/Mac_CheckerCustomRulesView.h"
#include "Quillbox/settings/Mac_CheckerOnboardingView.h"
#include "Quillbox/settings/Mac_CheckerSettingsSection.h"
#include "Quillbox/settings/Mac_SettingsSidebar.h"
#include "Quillbox/settings/Mac_SettingsView.h"
#include "settings/SettingsScreenshot.h"

#include "support/MemoryKeychain.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace quillbox {
namespace {

using namespace std::chrono_literals;

using test::schemeName;

// The helper returns nothing and uses fatal assertions, which end just the helper: a case goes on
// to its next picture after a failed one.
constexpr auto save = &test::saveSettingsScreenshot;

// The writing-assistant pages in the settings window over the embedded cloud, "alice" signed in.
class CheckerSettingsScreenshotTest : public test::CheckerStoreCloud, public testing::WithParamInterface<ColorScheme>
{
protected:
    CheckerSettingsScreenshotTest()
        : CheckerStoreCloud(test::CloudBackendKind::Embedded)
    {
        // The scheme is forced before a window exists, so each one is built in it. The setting
        // outlives the fixture, which is why the destructor lifts it.
        Appearance::setForcedColorScheme(GetParam());
        for (const char *key : {Mac_CheckerSettingsStore::enabledKey, Mac_CheckerSettingsStore::modeKey,
                                Mac_CheckerSettingsStore::selectedAppsKey})
            UserDefaults::standard().remove(QString::fromLatin1(key));
        // QFile creates a missing file but not a missing folder, so the folder has to be there
        // before the loop opens the desktop entries.
        QDir().mkpath(m_folder.path() + QStringLiteral("/applications"));
        // Icons by file, so they show without an icon theme.
        const struct {
            const char *id;
            const char *name;
            const char *color;
        } entries[] = {{"org.gnome.TextEditor", "Text Editor", "#3584e4"},
                       {"org.mozilla.firefox", "Firefox", "#ff7139"},
                       {"org.kde.kate", "Kate", "#1d99f3"},
                       {"thunderbird", "Thunderbird", "#0a84ff"}};
        for (const auto &entry : entries) {
            // The id names both files: org.kde.kate gives org.kde.kate.svg here and
            // applications/org.kde.kate.desktop below, whose Icon line holds the full path of the
            // first.
            const QString icon = m_folder.path() + QStringLiteral("/%1.svg").arg(QLatin1String(entry.id));
            QFile image(icon);
            EXPECT_TRUE(image.open(QIODevice::WriteOnly));
            image.write(QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)")
                        + R"(<rect x="1" y="1" width="14" height="14" rx="3" fill=")" + entry.color + R"("/></svg>)");
            // Both files are locals of the loop body: leaving it closes them and writes out what
            // is buffered, before a case reads the folder.
            QFile file(m_folder.path() + QStringLiteral("/applications/%1.desktop").arg(QLatin1String(entry.id)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nType=Application\nName=" + QByteArray(entry.name) + "\nIcon=" + icon.toUtf8()
                       + "\nExec=" + QByteArray(entry.id) + "\n");
        }
    }
    ~CheckerSettingsScreenshotTest() override
    {
        Appearance::setForcedColorScheme(std::nullopt);
        UserDefaults::resetForTesting();
    }

    void SetUp() override
    {
        CheckerStoreCloud::SetUp();
        // The cases count on from here: the two rules present after signing in are why
        // TheCustomRulesPage waits for four after adding two.
        ASSERT_TRUE(test::spinUntil([&] { return words.isSignedIn() && rules.userRules().size() == 2; }, 20s));
    }

    std::unique_ptr<Mac_SettingsView> openView(Mac_AssistantSection sub, bool trusted, bool wayland = false)
    {
        Mac_SettingsView::Options options;
        // The machine's own state stays out of the picture: access and the kind of session come
        // from the arguments, and no application counts as running. The callbacks copy the
        // arguments because the view may call them after this method has returned.
        options.checker
            = {.settings = &settings,
               .library = &words,
               .rules = &rules,
               .auth = &auth,
               .isProcessTrusted = [trusted] { return trusted; },
               .isWaylandSession = [wayland] { return wayland; },
               .appRules = {.catalog = &catalog,
                            .runningApplications = [] { return QList<FrontmostApplicationMonitor::Info>(); },
                            .ownApplicationId = QStringLiteral("quillbox")}};
        auto view = std::make_unique<Mac_SettingsView>(options);
        view->resize(720, 640);
        view->show();
        view->sidebar()->selectAssistantSection(sub);
        test::spinOnce();
        return view;
    }

    // Declared before catalog, whose initializer reads its path; members are built in the order
    // they are declared.
    QTemporaryDir m_folder;
    ApplicationIdResolver catalog{m_folder.path() + QStringLiteral("/proc"),
                                  {m_folder.path() + QStringLiteral("/applications")}};
    // Nobody signed in for the settings: they stay the user defaults', with no cloud copy answering late.
    test::MemoryKeychain keychain;
    EmbeddedCloudAuth signedOut{test::TestEnvironment::root() + QStringLiteral("/screenshot-auth.sqlite"), &keychain};
    // Over signedOut, not auth: the account that signs in and out in the cases belongs to rules
    // and words alone.
    Mac_CheckerSettingsStore settings{signedOut, documents, UserDefaults::standard()};
    Mac_CheckerCustomRulesStore rules{auth, documents};
    Mac_CheckerIgnoreWordsStore words{auth, documents};
};

TEST_P(CheckerSettingsScreenshotTest, TheGeneralPage)
{
    const ColorScheme scheme = GetParam();
    // The temporary view lives until the end of the statement, so it is gone before the next
    // change to the stores.
    save(*openView(Mac_AssistantSection::general, false), QStringLiteral("assistant-general-no-access"), scheme);
    save(*openView(Mac_AssistantSection::general, true), QStringLiteral("assistant-general-empty"), scheme);
    // No desktop entry was written for com.example.Unknown, so the page must also show an id that
    // the catalog's folder does not hold.
    settings.setSelectedBundleIDs(
        {QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.kde.kate"), QStringLiteral("com.example.Unknown")});
    save(*openView(Mac_AssistantSection::general, true), QStringLiteral("assistant-general"), scheme);
    settings.setAppMode(Mac_CheckerAppMode::allowlist);
    save(*openView(Mac_AssistantSection::general, true), QStringLiteral("assistant-general-allowlist"), scheme);
    save(*openView(Mac_AssistantSection::general, true, true), QStringLiteral("assistant-general-wayland"), scheme);
    signOut();
    ASSERT_TRUE(test::spinUntil([&] { return !words.isSignedIn(); }));
    save(*openView(Mac_AssistantSection::general, true), QStringLiteral("assistant-signed-out"), scheme);
}

TEST_P(CheckerSettingsScreenshotTest, TheCustomRulesPage)
{
    const ColorScheme scheme = GetParam();
    rules.add({QStringLiteral("Keep British spelling"),
               QStringLiteral("Never suggest American spellings such as color for colour; the text is written for a "
                              "British audience and should stay that way.")});
    rules.add({QStringLiteral("Allow 'gonna' and 'wanna'"), {}});
    ASSERT_TRUE(test::spinUntil([&] { return rules.userRules().size() == 4; }));
    {
        const auto view = openView(Mac_AssistantSection::rules, true);
        auto *page = view->selectedPanel()->findChild<Mac_CheckerCustomRulesView *>();
        ASSERT_TRUE(page);
        page->setNewName(QStringLiteral("No exclamation marks"));
        page->setNewInstruction(QStringLiteral("Flag every exclamation mark in business mail."));
        save(*view, QStringLiteral("assistant-rules"), scheme);
    }
    for (const Mac_CheckerCustomRule &rule : rules.userRules())
        rules.remove(rule);
    ASSERT_TRUE(test::spinUntil([&] { return rules.userRules().isEmpty(); }));
    save(*openView(Mac_AssistantSection::rules, true), QStringLiteral("assistant-rules-empty"), scheme);

    CloudWriteBatch batch;
    for (int i = 0; i < Mac_CheckerCustomRulesStore::maximumRules; ++i) {
        // Two digits keep the ids in number order when sorted as text: rule-02 comes before
        // rule-10. For i = 3 the id is rule-03, the name Rule 4, and the rule is disabled because
        // 3 % 3 is 0.
        const QString id = QStringLiteral("rule-%1").arg(i, 2, 10, QChar(u'0'));
        batch.setMerge(Mac_CheckerCustomRulesStore::rulesCollection(QStringLiteral("alice")).document(id),
                       {{"id", id}, {"name", QStringLiteral("Rule %1").arg(i + 1)}, {"enabled", i % 3 != 0}});
    }
    test::awaitCloud(documents.commit(batch));
    // A committed batch is not necessarily in the store yet: the wait ends when the store has
    // taken in the rules and allows no more.
    ASSERT_TRUE(test::spinUntil([&] { return !rules.canAdd(); }));
    const auto full = openView(Mac_AssistantSection::rules, true);
    auto *area = full->findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    save(*full, QStringLiteral("assistant-rules-full"), scheme);
}

TEST_P(CheckerSettingsScreenshotTest, TheLibraryPage)
{
    const ColorScheme scheme = GetParam();
    save(*openView(Mac_AssistantSection::library, true), QStringLiteral("assistant-library-empty"), scheme);
    // The words are UTF-8 bytes: read as Latin-1, the five letters of Grüße would become seven.
    for (const char *word : {"Quillbox", "kubernetes", "Grüße", "tl;dr"})
        words.add(QString::fromUtf8(word));
    ASSERT_TRUE(test::spinUntil([&] { return words.words().size() == 4; }));
    save(*openView(Mac_AssistantSection::library, true), QStringLiteral("assistant-library"), scheme);
}

TEST_P(CheckerSettingsScreenshotTest, TheApplicationChooser)
{
    const auto view = openView(Mac_AssistantSection::general, true);
    auto *page = view->selectedPanel()->findChild<Mac_CheckerAppRulesView *>();
    ASSERT_TRUE(page);
    page->chooseApplication();
    CheckerApplicationChooser *chooser = page->chooser();
    ASSERT_TRUE(chooser);
    // The second row; item returns null for a row that does not exist, so the chooser must list at
    // least two applications.
    chooser->list()->item(1)->setSelected(true);
    save(*chooser, QStringLiteral("application-chooser"), GetParam());
    chooser->reject();
}

TEST_P(CheckerSettingsScreenshotTest, TheOnboardingWindow)
{
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted);
        Mac_CheckerOnboardingView view({.initiallyTrusted = trusted});
        view.adjustSize();
        view.show();
        test::spinOnce();
        save(view, trusted ? QStringLiteral("onboarding-granted") : QStringLiteral("onboarding-waiting"), GetParam());
    }
}

// The scheme becomes the last part of the case name, as in
// Schemes/CheckerSettingsScreenshotTest.TheLibraryPage/dark; gtest accepts only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Schemes, CheckerSettingsScreenshotTest, testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const auto &info) { return schemeName(info.param).toStdString(); });

} // namespace
} // namespace quillbox
