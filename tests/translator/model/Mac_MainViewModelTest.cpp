/*
 * Drives Mac_MainViewModel through translations, saved words, recent entries and analyses, and
 * checks what it shows, what it sends and what the local store keeps. A loopback gateway plays the
 * translation, dictionary and analysis services from scripted steps, so a case decides when text
 * arrives, stalls or breaks off. A case scripts its routes first, then starts work by translate()
 * or selectRecentTranslation(), then spins the event loop until the wanted state is reached. The
 * account, the settings and the local store are process-wide, so the fixture sets them up before a
 * view model exists, and cases that loop over a table give each row its own source text or reset
 * what the last row left.
 */
#include "Quillbox/translator/model/Mac_MainViewModel.h"

#include "Quillbox/core/AIGatewayError.h"
#include "Quillbox/core/MsftDictionaryLookup.h"
#include "Quillbox/core/SecretsService.h"
#include "Quillbox/core/WordService.h"
#include "Quillbox/platform/cloud/EmbeddedCloudAuth.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/network/JsonDecoder.h"
#include "Quillbox/platform/network/URLError.h"
#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentLanguageStore.h"
#include "Quillbox/store/RecentWordController.h"
#include "Quillbox/store/TranslationActivity.h"
#include "Quillbox/store/Word.h"
#include "Quillbox/store/WordController.h"
#include "support/LoopbackGateway.h"
#include "support/MemoryKeychain.h"
#include "support/RecordingErrorReporter.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using Gateway = LoopbackGateway;

namespace {

constexpr auto translatePath = "/v2/translate/stream";
constexpr auto analysisPath = "/v1/word-analysis";
// The blank line made by the two newlines ends an event of the server-sent events format. This is
// the last step of the streams meant to finish normally.
const Gateway::Chunk done("event: done\ndata: {}\n\n");

// The delta goes through QJsonDocument so that quotes and line breaks in it are escaped. A delta
// of "- a\n- b" is sent with a backslash and an n in place of the break, which keeps the data on
// one line; a raw line break would cut the event's data short.
Gateway::Chunk chunk(const QString &delta)
{
    return Gateway::Chunk(
        "event: chunk\ndata: " + QJsonDocument(QJsonObject{{"delta", delta}}).toJson(QJsonDocument::Compact) + "\n\n");
}

// Routes are scripted and counted by the whole path with its query, so a different language makes
// a different route: lookupPath("fr") is "/dictionary/lookup?to=fr&from=en&api-version=3.0" and
// shares no answers with the default German one.
QByteArray lookupPath(const QByteArray &to = "de", const QByteArray &from = "en")
{
    return "/dictionary/lookup?to=" + to + "&from=" + from + "&api-version=3.0";
}

// A dictionary answer whose entries display the given targets.
QByteArray dictionaryAnswer(const QStringList &targets)
{
    // The JSON is put together as text without escaping, so a target must hold no quotes or
    // backslashes. {"Kater"} gives one translation with normalizedTarget "kater" and displayTarget
    // "Kater"; an empty list still gives one entry, with an empty translations array.
    QByteArray items;
    for (const QString &target : targets) {
        if (!items.isEmpty())
            items += ',';
        items += R"({"normalizedTarget":")" + target.toLower().toUtf8() + R"(","displayTarget":")" + target.toUtf8()
            + R"(","posTag":"NOUN","backTranslations":[]})";
    }
    return R"([{"translations":[)" + items + "]}]";
}

// Flattens the entries into one list, keeping the order and any duplicates, so a comparison also
// checks the order of the answer.
QStringList displayTargets(const QList<MsftAlternative> &alternatives)
{
    QStringList targets;
    for (const MsftAlternative &alternative : alternatives) {
        for (const MsftAlternativeItem &item : alternative.translations)
            targets.append(item.displayTarget);
    }
    return targets;
}

// The source is English and the target German unless told otherwise, the same languages as type()
// sets and lookupPath() defaults to. A pair built here therefore has the key of the same texts
// after a translation.
TranslatedText pair(const QString &source, const QString &target = QString(), const QString &targetCode = "de")
{
    return TranslatedText(TranslatedText::SourceWord(source, QStringLiteral("en")),
                          TranslatedText::TargetWord(target, targetCode));
}

// Returns the matches as a list rather than the first one, so that a word saved twice shows up as
// a size of 2.
QList<Word> savedWords(const QString &key)
{
    return CoreDataController::viewContext().fetch<Word>(FetchRequest().where(QStringLiteral("pkey"), key)).objects;
}

// An empty result has several causes: no saved word, more than one, a word with no alternatives
// stored, or a stored list without entries. A case that must tell them apart checks savedWords()
// as well.
QStringList storedAlternatives(const QString &key)
{
    const QList<Word> words = savedWords(key);
    if (words.size() != 1 || !words.first().alternativesJSON)
        return {};
    return displayTargets(JsonDecoder::decode<QList<MsftAlternative>>(words.first().alternativesJSON->toUtf8()));
}

// Gives the stored JSON text undecoded. A missing or duplicated word gives nullopt just as a word
// without an analysis does.
std::optional<QString> storedAnalysis(const QString &key)
{
    const QList<Word> words = savedWords(key);
    return words.size() == 1 ? words.first().wordAnalysisJSON : std::nullopt;
}

// Refuses one kind of change of the local store's saved words, as a full disk or a broken file would.
void refuseWordChanges(const char *operation)
{
    // A TEMP trigger is seen only by the connection that created it, so it is made on the store's
    // own connection. RAISE(ABORT) makes the statement fail and undoes its changes. The trigger's
    // name is fixed, so it has to be dropped before the next call or CREATE fails; a failed ASSERT
    // leaves only this helper, not the case.
    QSqlQuery trigger(QSqlDatabase::database(CoreDataController::persistentContainer().connectionName()));
    ASSERT_TRUE(trigger.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE %1 ON Word BEGIN SELECT RAISE(ABORT, "
                                            "'refused'); END")
                                 .arg(QLatin1String(operation))));
}

// Keeps the order of the recorded requests, so a caller can note the size, act, and take the tail
// of a later list as what the action sent.
QStringList requestPaths(const Gateway &gateway)
{
    QStringList paths;
    for (const Gateway::RecordedRequest &request : gateway.requests())
        paths.append(QString::fromUtf8(request.path));
    return paths;
}

// A signed-in account of the embedded authentication backend, the loopback fixture as gateway and
// dictionary, the real local store of the test's private folder and a store of recent languages.
class Mac_MainViewModelTest : public testing::Test
{
protected:
    Mac_MainViewModelTest()
    {
        // The gateway, the account, the dictionary key and the setting are in place before a case
        // makes its view model. The sign-in is waited for, so the account is ready when the
        // constructor returns, and its token's hour outlasts a case.
        gateway.installAsGateway();
        CloudAuth::setShared(&auth);
        QCoro::waitFor(auth.signInWithCustomToken(auth.issueCustomToken(QStringLiteral("alice"), 1h)));
        SecretsService::shared().storeCachedSecret(QString::fromLatin1(MsftDictionaryLookup::keyName),
                                                   QStringLiteral("dictionary-key"));
        UserDefaults::standard().setValue(QString::fromLatin1(Mac_MainViewModel::saveAfterSearchKey), true);
        // Plain answers for the two follow-up requests: a dictionary list without entries and an
        // analysis that ends without text. Cases about something else need not script them; those
        // that care replace them through script().
        gateway.on(lookupPath()).respond(200, "[]");
        gateway.on(analysisPath).stream({done});
    }
    ~Mac_MainViewModelTest() override
    {
        // A dictionary lookup hands its alternatives over at a later turn of the event loop; that turn
        // is delivered here, so no case ends with a lookup waiting on a turn that never comes.
        QCoreApplication::sendPostedEvents();
        // Members are destroyed after this body has run, so the shared pointer is cleared while
        // auth still exists and never points to a destroyed object.
        CloudAuth::setShared(nullptr);
        // The local store is the process's: the next case starts with none of this one's words.
        CoreDataController::wipeUserScopedData();
    }

    // The view model is given the address of the fixture's language store. Cases keep the view
    // model in a local variable, which is destroyed before the fixture's members, so the store
    // outlives it.
    std::unique_ptr<Mac_MainViewModel> makeViewModel()
    {
        auto viewModel = std::make_unique<Mac_MainViewModel>();
        viewModel->setModelContext(&languages);
        return viewModel;
    }

    static void type(Mac_MainViewModel &viewModel, const QString &source)
    {
        // Changes a copy and hands it back in one call, so text and codes reach the view model
        // together. The target text is left as it was, and the codes go back to English and German
        // even if an earlier step changed them.
        TranslatedText edited = viewModel.translatedText();
        edited.source.setText(source);
        edited.source.setLanguageCode(QStringLiteral("en"));
        edited.target.setLanguageCode(QStringLiteral("de"));
        viewModel.setTranslatedText(edited);
    }

    // Waits until the translation and the analysis it starts have ended.
    static void settle(Mac_MainViewModel &viewModel)
    {
        // The dictionary lookup is not waited for here; a case that needs its alternatives spins
        // for them itself. When a wait runs out, the ASSERT fails the test but leaves only this
        // helper, so the caller goes on.
        ASSERT_TRUE(spinUntil([&] { return !viewModel.isTranslateInProgress(); }, 20s));
        // The bookkeeping that starts the analysis is posted as the translation ends: until it is
        // delivered, neither the translation nor the analysis is in progress.
        QCoreApplication::sendPostedEvents(&viewModel);
        ASSERT_TRUE(spinUntil([&] { return !viewModel.isWordAnalysisLoading(); }, 20s));
    }

    // Translates and waits until the translation and its analysis have ended.
    static void translate(Mac_MainViewModel &viewModel, const QString &source)
    {
        type(viewModel, source);
        viewModel.translate(QStringLiteral("Friendly"));
        settle(viewModel);
    }

    // The path's answers: only those scripted from now on.
    Gateway::Route &script(const QByteArray &path)
    {
        // Assigning an empty route drops the answers scripted before, the constructor's defaults
        // among them. Calling gateway.on() directly adds an answer to those already there instead.
        gateway.on(path) = {};
        return gateway.on(path);
    }

    // Compares the whole path, query included, and counts from the start of the case, since the
    // gateway keeps the requests it has recorded.
    int requestsTo(const QByteArray &path) const
    {
        int count = 0;
        for (const Gateway::RecordedRequest &request : gateway.requests())
            count += request.path == path;
        return count;
    }

    RecordingErrorReporter reporter;
    // Members are built in order of declaration and destroyed in reverse. auth is given the
    // keychain's address, so the keychain has to come first and be destroyed after it.
    MemoryKeychain keychain;
    EmbeddedCloudAuth auth{TestEnvironment::root() + QStringLiteral("/cloud-auth.sqlite"), &keychain};
    Gateway gateway;
    RecentLanguageStore languages{TestEnvironment::root() + QStringLiteral("/languages.sqlite")};
};

TEST_F(Mac_MainViewModelTest, TheRoadOfOneTranslationStreamsThenDoesTheBookkeepingInOrder)
{
    // The rest of the answer waits until its first part is shown, so the two never arrive as one read.
    script(translatePath).stream({chunk("Hallo"), Gateway::Hold{}, chunk(" Welt"), done});
    // "Hallo Welt" is also the translation itself and also in the analysis list, so the case can
    // see later that the combined list leaves it out while the stored list keeps it.
    script(lookupPath()).respond(200, dictionaryAnswer({"Servus Welt", "Hallo Welt"}));
    // The sections are split by the <<<SECTION>>> mark: first a list of translations with dashes,
    // then the explanation. The second mark comes with a separate chunk, so the explanation has to
    // be cut at a mark that was not there when its text arrived.
    script(analysisPath)
        .stream({chunk("- Hallo Welt\n- Grüß Gott<<<SECTION>>>A greeting."), chunk("<<<SECTION>>>1. hello"), done});
    const auto viewModel = makeViewModel();
    // The signals of the view model, the language store and the local store write into this one
    // list, which is what makes their order relative to each other testable.
    QStringList events;
    QObject::connect(viewModel.get(), &Mac_MainViewModel::translatedTextChanged, [&] {
        events.append("text: " + viewModel->translatedText().target.text());
        if (viewModel->translatedText().target.text() == QStringLiteral("Hallo"))
            gateway.release();
    });
    QObject::connect(&languages, &RecentLanguageStore::changed, viewModel.get(),
                     [&] { events.append("language weight"); });
    QObject::connect(&CoreDataController::persistentContainer(), &PersistentStore::changed, viewModel.get(),
                     [&](const QString &entity) { events.append("stored " + entity); });
    QObject::connect(viewModel.get(), &Mac_MainViewModel::recentTranslationsChanged,
                     [&] { events.append("recent list reloaded"); });
    // Only the clearing is written down. The dictionary's answer comes over its own connection and
    // may fall anywhere among the later events, so logging it would make the order differ from run
    // to run. For the same reason the analysis is logged as it starts, not as it ends.
    QObject::connect(viewModel.get(), &Mac_MainViewModel::alternativesChanged, [&] {
        if (viewModel->alternatives().isEmpty())
            events.append("alternatives cleared");
    });
    QObject::connect(viewModel.get(), &Mac_MainViewModel::isWordAnalysisLoadingChanged, [&] {
        if (viewModel->isWordAnalysisLoading())
            events.append("analysis started");
    });
    QObject::connect(viewModel.get(), &Mac_MainViewModel::isWordExistsChanged,
                     [&] { events.append(viewModel->isWordExists() ? "saved" : "not saved"); });

    // The blanks around the text are there to be trimmed: the request and the shown source are
    // both expected to be "Hello world". Typing announces a text change of its own, so the list is
    // emptied before the translation starts.
    type(*viewModel, QStringLiteral("  Hello world\n"));
    events.clear();
    viewModel->translate(QStringLiteral("Friendly"));
    // The third condition does two jobs. It waits for the dictionary, and it keeps the loop going
    // in the gap after the translation has ended but before the analysis has started, when both
    // flags are false and the alternatives are still empty.
    ASSERT_TRUE(spinUntil([&] {
        return !viewModel->isTranslateInProgress() && !viewModel->isWordAnalysisLoading()
            && !viewModel->alternatives().isEmpty();
    }));

    // Announcements made before the first text are skipped, and the slice ends after 13 entries
    // with "saved". Later writes that add the alternatives and the analysis to the word depend on
    // which answer comes first, so they stay out. The weight changes twice, once for each language
    // of the pair.
    const qsizetype firstDelta = events.indexOf("text: Hallo");
    ASSERT_GE(firstDelta, 0) << events.join(" | ").toStdString();
    EXPECT_EQ(events.mid(firstDelta, 13),
              (QStringList{"text: Hallo", "text: Hallo Welt", "text: Hallo Welt", "language weight", "language weight",
                           "stored RecentWord", "recent list reloaded", "stored TranslationActivity",
                           "alternatives cleared", "analysis started", "not saved", "stored Word", "saved"}))
        << events.join(" | ").toStdString();

    EXPECT_EQ(viewModel->translatedText().source.text(), QStringLiteral("Hello world"));
    EXPECT_EQ(viewModel->translateError(), QString());
    // The translation is the first request sent, as the lookup and the analysis follow only after
    // it has succeeded. The body carries language names, "English" and "German", not the codes set
    // on the pair.
    const QJsonObject body = QJsonDocument::fromJson(gateway.requests().first().body).object();
    EXPECT_EQ(body.value("text").toString(), QStringLiteral("Hello world"));
    EXPECT_EQ(body.value("fromLanguage").toString(), QStringLiteral("English"));
    EXPECT_EQ(body.value("toLanguage").toString(), QStringLiteral("German"));
    EXPECT_EQ(body.value("translationStyle").toString(), QStringLiteral("Friendly"));
    EXPECT_EQ(requestsTo(lookupPath()), 1);
    EXPECT_EQ(requestsTo(analysisPath), 1);

    ASSERT_EQ(viewModel->recentTranslations().size(), 1);
    EXPECT_EQ(viewModel->recentTranslations().first().targetText, QStringLiteral("Hallo Welt"));
    EXPECT_EQ(CoreDataController::viewContext().fetch<TranslationActivity>().objects.size(), 1);
    EXPECT_EQ(viewModel->streamingTranslations(), (QStringList{"Hallo Welt", "Grüß Gott"}));
    EXPECT_EQ(viewModel->streamingAnalysis(), QStringLiteral("A greeting."));
    ASSERT_TRUE(viewModel->wordAnalysis());
    EXPECT_EQ(viewModel->wordAnalysis()->wordAnalysis, QStringLiteral("A greeting."));
    // The analysis gave "Hallo Welt" and "Grüß Gott", the dictionary "Servus Welt" and "Hallo
    // Welt". With the shown translation left out and the analysis entries first, "Grüß Gott" and
    // "Servus Welt" remain.
    EXPECT_EQ(viewModel->combinedAlternatives(), (QStringList{"Grüß Gott", "Servus Welt"}));
    // The saved word gets what arrived after it was saved.
    const QString key = viewModel->translatedText().key();
    EXPECT_EQ(storedAlternatives(key), (QStringList{"Servus Welt", "Hallo Welt"}));
    EXPECT_TRUE(storedAnalysis(key));
    EXPECT_TRUE(reporter.reports().isEmpty());

    // The same languages again weigh 2; the saved pair is found, not saved twice.
    gateway.on(translatePath).stream({chunk("Hallo Welt"), done});
    translate(*viewModel, QStringLiteral("Hello world"));
    std::map<QString, qint32> weights;
    for (const Mac_RecentLanguage &language : languages.all())
        weights[language.code] = language.weight;
    EXPECT_EQ(weights, (std::map<QString, qint32>{{"de", 2}, {"en", 2}}));
    EXPECT_EQ(savedWords(key).size(), 1);
    EXPECT_TRUE(viewModel->isWordExists());
}

TEST_F(Mac_MainViewModelTest, ShortTranslationsAreSavedOnTheirOwnWhenTheSettingIsOn)
{
    struct Case {
        const char *name;
        QString translation;
        bool setting;
        bool alreadySaved;
        bool saved;
    };
    // The limit is four parts, counted by splitting at single spaces, so empty parts count too.
    // "eins  zwei" splits into "eins", "" and "zwei", three parts, and is saved; "eins zwei drei
    // vier" splits into five and is not, though it has four words.
    const Case cases[] = {
        {"four words", "eins zwei drei vier", true, false, true},
        {"five words", "eins zwei drei vier fünf", true, false, false},
        {"two spaces make three parts", "eins  zwei", true, false, true},
        {"a double space makes a fifth part", "eins zwei drei  vier", true, false, false},
        {"setting off", "eins", false, false, false},
        {"already saved", "zwei", true, true, true},
    };
    // One view model runs through the table, so a changed setting has to take effect on the next
    // translation without a new view model, and the saved flag has to follow each new pair.
    const auto viewModel = makeViewModel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standard().setValue(QString::fromLatin1(Mac_MainViewModel::saveAfterSearchKey), c.setting);
        const QString source = QString::fromLatin1(c.name);
        const QString key = pair(source, c.translation).key();
        // The pair is stored beforehand, so the size of 1 checked below shows that the translation
        // found it and did not add a second copy.
        if (c.alreadySaved) {
            ASSERT_TRUE(WordController::shared().saveWord(pair(source, c.translation), std::nullopt, {}, {}));
        }
        script(translatePath).stream({chunk(c.translation), done});

        translate(*viewModel, source);

        // The key was worked out from the row before translating. Without this check a key that
        // differed would find no words, and the rows that expect nothing saved would pass for the
        // wrong reason.
        ASSERT_EQ(viewModel->translatedText().key(), key);
        EXPECT_EQ(viewModel->isWordExists(), c.saved);
        EXPECT_EQ(savedWords(key).size(), c.saved ? 1 : 0);
    }
}

TEST_F(Mac_MainViewModelTest, AFailedTranslationShowsWhatWentWrongInWordsUntilTheNextStarts)
{
    struct Case {
        const char *name;
        QList<Gateway::Step> steps;
        bool cutShort; // the connection closes before the answer's stated length
        QString error;
        QString targetText;
    };
    // Text that has already arrived stays on show next to the error. The stream of blanks counts
    // as an invalid response although its " \n" is kept as the target text, so blank text is
    // judged as no text.
    const Case cases[] = {
        {"a stream with no text", {done}, false, AIGatewayError::invalidResponse().readableText(), ""},
        {"a stream of blanks", {chunk(" \n"), done}, false, AIGatewayError::invalidResponse().readableText(), " \n"},
        {"a dropped connection after some text",
         {chunk("Hal")},
         true,
         URLError(URLError::NetworkConnectionLost).description(),
         "Hal"},
        {"the gateway's error event after some text",
         {chunk("Hallo"), Gateway::Chunk("event: error\ndata: {\"message\":\"quota\"}\n\n")},
         false,
         AIGatewayError::serverStream(QStringLiteral("quota")).readableText(),
         "Hallo"},
    };
    auto viewModel = makeViewModel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cutShort)
            script(translatePath).cutShort(c.steps);
        else
            script(translatePath).stream(c.steps);

        // The capture has to be ended before another can begin. translate() asserts inside a
        // helper, so even after a failed wait control comes back here and the capture is closed.
        testing::internal::CaptureStdout();
        translate(*viewModel, QStringLiteral("Hello"));
        const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

        // One line with the reason, and nothing of the text either way.
        EXPECT_EQ(console.count(QStringLiteral("BX: [Translation] - WARNING: translation failed: ") + c.error), 1)
            << console.toStdString();
        // "Hello" is the source and "Hal" the beginning of the translated text in two of the rows,
        // so the second check also catches "Hallo".
        EXPECT_FALSE(console.contains(QStringLiteral("Hello")) || console.contains(QStringLiteral("Hal")))
            << console.toStdString();
        EXPECT_EQ(viewModel->translateError(), c.error);
        EXPECT_FALSE(viewModel->translateError().startsWith(QStringLiteral("The operation couldn't be completed")));
        EXPECT_EQ(viewModel->translatedText().target.text(), c.targetText);
        // The rows share one view model and one store, so these checks cover the rows before as
        // well: a single entry left by an earlier failure would show up here.
        EXPECT_TRUE(viewModel->recentTranslations().isEmpty());
        EXPECT_TRUE(savedWords(viewModel->translatedText().key()).isEmpty()) << "nothing saved on its own";
        EXPECT_TRUE(languages.mostUsed().isEmpty()) << "nor its languages counted";
    }
    // An answer cut in the middle of an event.
    script(translatePath).cutShort({Gateway::Chunk(chunk("Hallo").bytes + "event: chu")});
    translate(*viewModel, QStringLiteral("Hello"));
    EXPECT_EQ(viewModel->translateError(), URLError(URLError::NetworkConnectionLost).description());
    EXPECT_EQ(viewModel->translatedText().target.text(), QStringLiteral("Hallo"));
    EXPECT_TRUE(viewModel->recentTranslations().isEmpty());
    EXPECT_TRUE(savedWords(viewModel->translatedText().key()).isEmpty());
    EXPECT_TRUE(CoreDataController::viewContext().fetch<TranslationActivity>().objects.isEmpty());
    EXPECT_EQ(requestsTo(lookupPath()) + requestsTo(analysisPath), 0) << "no follow-up work after a failure";
    gateway.on(translatePath).respond(503, "busy", "text/plain");
    translate(*viewModel, QStringLiteral("Hello"));
    EXPECT_EQ(viewModel->translateError(), AIGatewayError::httpStatus(503).readableText());
    EXPECT_EQ(requestsTo(lookupPath()) + requestsTo(analysisPath), 0) << "no follow-up work after a failure";

    // The stream sends nothing and stays open, which holds the translation in progress. The error
    // of the 503 answer has to be gone as soon as translate() returns, before any answer.
    gateway.on(translatePath).stream({Gateway::Stall{}});
    viewModel->translate(QStringLiteral("Friendly"));
    EXPECT_TRUE(viewModel->isTranslateInProgress());
    EXPECT_EQ(viewModel->translateError(), QString());
    // Waits until the gateway has this request. If the view model were destroyed earlier, there
    // might be no open connection whose closing could be seen.
    ASSERT_TRUE(gateway.waitForRequests(int(gateway.requests().size()) + 1));
    viewModel.reset();
    EXPECT_TRUE(gateway.waitForDisconnect());
    // The cancelled stream's coroutines end over the next turns of the event loop; let them.
    test::spinUntil([] { return false; }, std::chrono::milliseconds(200));
}

// Both conditions are checked before anything is sent, yet translate() still closes the panels and
// clears the old analysis. The expectations follow the call without a turn of the event loop, so
// the clearing has to happen inside the call.
TEST_F(Mac_MainViewModelTest, ABlankSourceOrAnUnknownTargetClosesThePanelsAndSendsNothing)
{
    struct Case {
        const char *name;
        QString source;
        std::optional<QString> targetCode;
    };
    const Case cases[] = {
        {"empty source", "", "de"},
        {"spaces, as after a language change with nothing typed", "   ", "de"},
        {"line breaks and tabs", "\n\t \r\n", "de"},
        {"no target code", "Hello", std::nullopt},
        {"a target code outside the table", "Hello", "xx"},
    };
    const auto viewModel = makeViewModel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TranslatedText edited = pair(c.source);
        edited.target.setLanguageCode(c.targetCode);
        viewModel->setTranslatedText(edited);
        viewModel->setShowImprovePanel(true);
        viewModel->setShowHowWeUsePanel(true);
        viewModel->setStreamingAnalysis(QStringLiteral("earlier analysis"));

        viewModel->translate(QStringLiteral("Official"));

        EXPECT_FALSE(viewModel->showImprovePanel());
        EXPECT_FALSE(viewModel->showHowWeUsePanel());
        EXPECT_EQ(viewModel->streamingAnalysis(), QString());
        EXPECT_FALSE(viewModel->isTranslateInProgress());
        // The source is expected exactly as set: a source of three spaces stays three spaces,
        // unlike in a translation that goes ahead, where it is trimmed.
        EXPECT_EQ(viewModel->translatedText().source.text(), c.source);
    }
    // Gives a request that was merely queued a turn to go out, so that the empty list proves
    // something. The check stands after the loop and covers the whole table.
    spinOnce();
    EXPECT_TRUE(gateway.requests().isEmpty()) << requestPaths(gateway).join(' ').toStdString();
}

TEST_F(Mac_MainViewModelTest, ReplacingAStreamingTranslationCancelsItSoItsLateTextNeverShows)
{
    struct Case {
        const char *name;
        std::function<void(Mac_MainViewModel &)> replace;
        QString shownTarget;
        int recentEntries;
    };
    // A second translation leaves one recent entry, its own, because the cancelled one never gets
    // to the bookkeeping. Reopening an entry leaves none, as it adds nothing to the list.
    const Case cases[] = {
        {"a second translation",
         [](Mac_MainViewModel &viewModel) {
             type(viewModel, QStringLiteral("second"));
             viewModel.translate(QStringLiteral("Friendly"));
         },
         "zweite", 1},
        {"reopening a recent translation",
         [](Mac_MainViewModel &viewModel) {
             viewModel.selectRecentTranslation(
                 {QUuid::createUuid(), "cat", "Katze", "en", "de", QDateTime::currentDateTimeUtc()});
         },
         "Katze", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto viewModel = makeViewModel();
        // The late text waits long enough that the replacement comes first even on a slow machine.
        script(translatePath)
            .stream({chunk("erste"), Gateway::Delay{3s}, chunk(" späte"), done})
            .stream({chunk("zweite"), done});
        QStringList targets;
        QObject::connect(viewModel.get(), &Mac_MainViewModel::translatedTextChanged,
                         [&] { targets.append(viewModel->translatedText().target.text()); });
        // The gateway serves both rows and its count goes on rising, so the row compares with the
        // number at its start.
        const int disconnects = gateway.disconnects();
        type(*viewModel, QStringLiteral("first"));
        viewModel->translate(QStringLiteral("Friendly"));
        ASSERT_TRUE(spinUntil([&] { return viewModel->translatedText().target.text() == "erste"; }));

        c.replace(*viewModel);

        ASSERT_TRUE(spinUntil([&] { return gateway.disconnects() > disconnects; }))
            << "the first stream was not stopped";
        settle(*viewModel);
        EXPECT_EQ(viewModel->translatedText().target.text(), c.shownTarget);
        // Looks through each target announced on the way, not just the final one, so late text
        // that was shown briefly and then replaced would be found too.
        EXPECT_FALSE(targets.contains(QStringLiteral("erste späte")));
        EXPECT_EQ(viewModel->translateError(), QString());
        EXPECT_EQ(viewModel->recentTranslations().size(), c.recentEntries);
        // The recent entries are kept in the local store. Without the wipe the entry of the first
        // row would be counted in the second, which expects 0.
        CoreDataController::wipeUserScopedData();
    }
}

// The first analysis sends one list entry and then stalls, so it is surely unfinished when the
// second translation starts and can end only by being cancelled.
TEST_F(Mac_MainViewModelTest, ANewTranslationDuringAnAnalysisCancelsItAndNothingOfItIsKept)
{
    script(translatePath).stream({chunk("eins"), done}).stream({chunk("zwei"), done});
    script(analysisPath)
        .stream({chunk("- Eins"), Gateway::Stall{}})
        .stream({chunk("- Zwei<<<SECTION>>>The number two."), done});
    const auto viewModel = makeViewModel();
    type(*viewModel, QStringLiteral("one"));
    viewModel->translate(QStringLiteral("Friendly"));
    ASSERT_TRUE(spinUntil([&] { return viewModel->streamingTranslations() == QStringList{"Eins"}; }));
    const QString firstKey = viewModel->translatedText().key();
    // A translation of one word is saved on its own, so there is a word that the unfinished
    // analysis could be written to. The missing analysis checked below thus means that it was not
    // stored, not that the word is absent.
    ASSERT_EQ(savedWords(firstKey).size(), 1);

    translate(*viewModel, QStringLiteral("two"));

    EXPECT_TRUE(gateway.waitForDisconnect());
    EXPECT_EQ(viewModel->streamingTranslations(), QStringList{"Zwei"});
    ASSERT_TRUE(viewModel->wordAnalysis());
    EXPECT_EQ(viewModel->wordAnalysis()->wordAnalysis, QStringLiteral("The number two."));
    EXPECT_FALSE(storedAnalysis(firstKey));
    EXPECT_TRUE(storedAnalysis(viewModel->translatedText().key()));
}

TEST_F(Mac_MainViewModelTest, ALateDictionaryAnswerForAnEarlierPairIsDropped)
{
    script(translatePath).stream({chunk("Katze"), done}).stream({chunk("Hund"), done});
    // The first lookup, for "cat", is held back until release(), while the second is answered at
    // once. translate() does not wait for lookups, so "dog" can be translated and get its
    // alternatives with the first still open.
    script(lookupPath()).respondOnRelease(200, dictionaryAnswer({"Kater"})).respond(200, dictionaryAnswer({"Rüde"}));
    const auto viewModel = makeViewModel();
    translate(*viewModel, QStringLiteral("cat"));
    const QString catKey = viewModel->translatedText().key();
    translate(*viewModel, QStringLiteral("dog"));
    ASSERT_TRUE(spinUntil([&] { return !viewModel->alternatives().isEmpty(); }));
    const QString dogKey = viewModel->translatedText().key();
    gateway.release();

    // A lookup asked once the late answer is on its way marks the moment the late one has come back.
    script(lookupPath("fr")).respond(200, "[]");
    const auto marker = WordService::shared().lookupAlternatives(pair("bird", "oiseau", "fr"));
    ASSERT_TRUE(spinUntil([&] { return marker.isReady(); }, 10s));

    EXPECT_EQ(displayTargets(viewModel->alternatives()), QStringList{"Rüde"});
    EXPECT_EQ(storedAlternatives(dogKey), QStringList{"Rüde"});
    // The late answer is not shown with "dog", and it is not stored with "cat" either, the word it
    // was asked for.
    EXPECT_EQ(storedAlternatives(catKey), QStringList());
}

TEST_F(Mac_MainViewModelTest, AViewModelDestroyedMidStreamIsNeverWrittenTo)
{
    struct Case {
        const char *name;
        QList<Gateway::Step> translation;
        QList<Gateway::Step> analysis;
        std::function<bool(const Mac_MainViewModel &)> streaming;
    };
    // More text is due 50 ms after the first part, so it is still to come when the view model
    // goes. The stall after it keeps the gateway from ending the stream, so a disconnect can come
    // only from the side of the destroyed view model.
    const Case cases[] = {
        {"during the translation",
         {chunk("Hal"), Gateway::Delay{50ms}, chunk("lo"), Gateway::Stall{}},
         {done},
         [](const Mac_MainViewModel &viewModel) { return !viewModel.translatedText().target.text().isEmpty(); }},
        {"during the analysis",
         {chunk("Hallo"), done},
         {chunk("- Hallo"), Gateway::Delay{50ms}, chunk("\n- Servus"), Gateway::Stall{}},
         [](const Mac_MainViewModel &viewModel) { return !viewModel.streamingTranslations().isEmpty(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script(translatePath).stream(c.translation);
        script(analysisPath).stream(c.analysis);
        const int disconnects = gateway.disconnects();
        auto viewModel = makeViewModel();
        type(*viewModel, QStringLiteral("Hello"));
        viewModel->translate(QStringLiteral("Friendly"));
        // Waits until the first text has been shown, which proves that the stream is being read at
        // the moment of destruction.
        ASSERT_TRUE(spinUntil([&] { return c.streaming(*viewModel); }));

        viewModel.reset();

        EXPECT_TRUE(spinUntil([&] { return gateway.disconnects() > disconnects; }));
        EXPECT_TRUE(reporter.reports().isEmpty());
    }
}

TEST_F(Mac_MainViewModelTest, ReopeningARecentTranslationOrEditingThePairTranslatesNothing)
{
    script(translatePath).stream({chunk("Hallo"), done});
    const auto viewModel = makeViewModel();
    translate(*viewModel, QStringLiteral("Hello"));
    ASSERT_EQ(viewModel->recentTranslations().size(), 1);
    const Mac_MainViewModel::RecentTranslation entry = viewModel->recentTranslations().first();

    // settle() does not wait for the lookup, so its request is awaited here. Otherwise it could
    // arrive during the first row and be counted as sent by swapping the languages.
    ASSERT_TRUE(spinUntil([&] { return requestsTo(lookupPath()) == 1; }));

    struct Case {
        const char *name;
        std::function<void(Mac_MainViewModel &)> act;
        bool startsLookupAndAnalysis;
    };
    // The rows act one after another on the same view model. Editing the pair sends nothing;
    // reopening an entry starts the lookup and the analysis for it, but no translation.
    const Case cases[] = {
        {"swapping the languages",
         [](Mac_MainViewModel &model) {
             TranslatedText swapped = model.translatedText();
             const std::optional<QString> source = swapped.source.languageCode();
             swapped.source.setLanguageCode(swapped.target.languageCode());
             swapped.target.setLanguageCode(source);
             model.setTranslatedText(swapped);
         },
         false},
        {"choosing an alternative",
         [](Mac_MainViewModel &model) {
             TranslatedText chosen = model.translatedText();
             chosen.target.setText(QStringLiteral("Servus"));
             model.setTranslatedText(chosen);
         },
         false},
        {"reopening a recent translation",
         [](Mac_MainViewModel &model) {
             model.selectRecentTranslation(
                 {QUuid::createUuid(), "Good night", "Bonne nuit", "en", "fr", QDateTime::currentDateTimeUtc()});
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = requestPaths(gateway);

        c.act(*viewModel);

        EXPECT_EQ(viewModel->isWordAnalysisLoading(), c.startsLookupAndAnalysis);
        ASSERT_TRUE(spinUntil([&] { return !viewModel->isWordAnalysisLoading(); }));
        const QStringList sent = requestPaths(gateway).mid(before.size());
        EXPECT_FALSE(sent.contains(QString::fromLatin1(translatePath))) << sent.join(' ').toStdString();
        EXPECT_EQ(sent.isEmpty(), !c.startsLookupAndAnalysis) << sent.join(' ').toStdString();
        // The list still holds just the entry of the one real translation, so reopening "Good
        // night" was not added, and neither edit was recorded.
        EXPECT_EQ(viewModel->recentTranslations(), QList<Mac_MainViewModel::RecentTranslation>{entry});
        EXPECT_FALSE(viewModel->isTranslateInProgress());
    }
    const QList<TranslationActivity> counters = CoreDataController::viewContext().fetch<TranslationActivity>().objects;
    ASSERT_EQ(counters.size(), 1);
    // One counter with a count of 1 stands for the single translation at the start; the three rows
    // added nothing to it.
    EXPECT_EQ(counters.first().count, 1);
}

TEST_F(Mac_MainViewModelTest, TheRecentTranslationsAreReadFromTheStoreWhenFirstAskedFor)
{
    // A translation of an earlier launch, whose store is closed as a launch begins.
    QCoro::waitFor(RecentWordController::shared().addRecentTranslation(pair("Good night", "Bonne nuit", "fr")));
    // The result tells whether there was an open store to close. It is true here because adding
    // the entry opened one, and false below as long as making the view model has not opened it
    // again. The read of recentTranslations() then has to open the store itself.
    ASSERT_TRUE(CoreDataController::resetForTesting());

    const auto viewModel = makeViewModel();
    EXPECT_FALSE(CoreDataController::resetForTesting()) << "the popup's view model opened the local store";

    const QList<Mac_MainViewModel::RecentTranslation> recent = viewModel->recentTranslations();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent.first().sourceText, QStringLiteral("Good night"));
    EXPECT_EQ(recent.first().targetText, QStringLiteral("Bonne nuit"));
    EXPECT_EQ(recent.first().targetCode, QStringLiteral("fr"));
}

TEST_F(Mac_MainViewModelTest, AReopenedRecentTranslationShowsItsTextsAndCodesAndClearsErrorAndProgress)
{
    const auto viewModel = makeViewModel();
    // The error and the progress flag are set by hand with no translation running, so their
    // clearing can come only from the selection. The word is saved beforehand so that the saved
    // flag has something to find.
    viewModel->setTranslateError(QStringLiteral("earlier error"));
    viewModel->setIsTranslateInProgress(true);
    ASSERT_TRUE(WordController::shared().saveWord(pair("Good night", "Bonne nuit", "fr"), std::nullopt, {}, {}));

    viewModel->selectRecentTranslation(
        {QUuid::createUuid(), "Good night", "Bonne nuit", "en", "fr", QDateTime::currentDateTimeUtc()});

    const TranslatedText shown = viewModel->translatedText();
    EXPECT_EQ(shown.source.text(), QStringLiteral("Good night"));
    EXPECT_EQ(shown.source.languageCode(), QStringLiteral("en"));
    EXPECT_EQ(shown.target.text(), QStringLiteral("Bonne nuit"));
    EXPECT_EQ(shown.target.languageCode(), QStringLiteral("fr"));
    EXPECT_TRUE(shown.target.isLanguageCodeChanged());
    // Reopening an entry also makes its target language the stored choice, here "fr", and marks
    // the code as changed.
    EXPECT_EQ(UserDefaults::appGroupDefaults().string(QStringLiteral("targetLangCode")), QStringLiteral("fr"));
    EXPECT_EQ(viewModel->translateError(), QString());
    EXPECT_FALSE(viewModel->isTranslateInProgress());
    EXPECT_TRUE(viewModel->isWordExists());
    EXPECT_TRUE(viewModel->isWordAnalysisLoading());
    // Lets the analysis started by the selection end before the view model is destroyed.
    EXPECT_TRUE(spinUntil([&] { return !viewModel->isWordAnalysisLoading(); }));
}

TEST_F(Mac_MainViewModelTest, TheBookmarkFlagFollowsWhatTheStoreDidNotWhatWasAsked)
{
    struct Case {
        const char *name;
        bool savedBefore;
        const char *refused;
        bool expected;
    };
    // Where a change is refused the flag keeps its old value: a refused save stays false with no
    // word stored, a refused removal stays true with the word still there. A null operation means
    // that the store refuses nothing.
    const Case cases[] = {
        {"a save", false, nullptr, true},
        {"a refused save", false, "INSERT", false},
        {"a removal", true, nullptr, false},
        {"a refused removal", true, "DELETE", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto viewModel = makeViewModel();
        const QString source = QString::fromLatin1(c.name);
        viewModel->setTranslatedText(pair(source, QStringLiteral("Ziel")));
        if (c.savedBefore) {
            ASSERT_TRUE(WordController::shared().saveWord(viewModel->translatedText(), std::nullopt, {}, {}));
        }
        // The word was saved through the controller, past the view model, so the flag is set by
        // hand to match the store before the click.
        viewModel->setIsWordExists(c.savedBefore);
        if (c.refused)
            refuseWordChanges(c.refused);

        if (c.savedBefore)
            viewModel->removeFromLibrary();
        else
            viewModel->saveToLibrary();

        EXPECT_EQ(viewModel->isWordExists(), c.expected);
        EXPECT_EQ(savedWords(viewModel->translatedText().key()).size(), c.expected ? 1 : 0);
        EXPECT_EQ(reporter.reports().size(), c.refused ? 1 : 0);
        // Run for each row, hence IF EXISTS for those without a trigger. A trigger left behind
        // would make the next CREATE fail and refuse the changes of later rows.
        QSqlQuery(QSqlDatabase::database(CoreDataController::persistentContainer().connectionName()))
            .exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        reporter.clear();
    }
}

// Delivers a second click on the bookmark while the first save is still being stored.
class ImpatientWordController : public WordController
{
public:
    ImpatientWordController()
        : WordController(CoreDataController::viewContext())
    {
    }

    bool saveWord(const TranslatedText &text, const std::optional<WordAnalysis> &analysis,
                  const QList<MsftAlternative> &alternatives, const QList<QString> &tags) override
    {
        // The flag is set before the second click, so if that click does get here it goes straight
        // on to the base class instead of clicking without end. The second click comes before the
        // first save has stored anything, so looking for the word in the store would not stop it.
        if (viewModel && !clickedAgain) {
            clickedAgain = true;
            viewModel->saveToLibrary();
        }
        return WordController::saveWord(text, analysis, alternatives, tags);
    }

    // Set after construction, because the view model needs the controller first. While it is null,
    // the class saves like its base.
    Mac_MainViewModel *viewModel = nullptr;
    bool clickedAgain = false;
};

TEST_F(Mac_MainViewModelTest, ASecondSaveWhileTheFirstIsStoredStoresNothing)
{
    // The controller is declared before the view model that is built on it, so it is destroyed
    // after it.
    ImpatientWordController controller;
    Mac_MainViewModel viewModel(controller, RecentWordController::shared());
    controller.viewModel = &viewModel;
    viewModel.setTranslatedText(pair(QStringLiteral("cat"), QStringLiteral("Katze")));

    viewModel.saveToLibrary();

    // Without a second click the single saved word below would prove nothing.
    ASSERT_TRUE(controller.clickedAgain);
    EXPECT_EQ(savedWords(viewModel.translatedText().key()).size(), 1);
    EXPECT_TRUE(viewModel.isWordExists());
}

TEST_F(Mac_MainViewModelTest, OnlyADictionaryAnswerReplacesTheAlternativesKeptWithTheSavedWord)
{
    struct Case {
        const char *name;
        std::function<void(Gateway::Route &)> answer;
        QStringList shown;
        QStringList stored;
    };
    // The word starts with "Kater" stored. An answer replaces it, even one without entries, which
    // leaves the stored list empty; after a failed request nothing is shown, but "Kater" stays
    // stored.
    const Case cases[] = {
        {"an answer",
         [](Gateway::Route &route) { route.respond(200, dictionaryAnswer({"Mieze"})); },
         {"Mieze"},
         {"Mieze"}},
        {"an answer without entries", [](Gateway::Route &route) { route.respond(200, "[]"); }, {}, {}},
        {"a service failure", [](Gateway::Route &route) { route.respond(500, "oops"); }, {}, {"Kater"}},
        {"a dropped connection", [](Gateway::Route &route) { route.raw({Gateway::Drop{}}); }, {}, {"Kater"}},
    };
    const auto viewModel = makeViewModel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = QString::fromLatin1(c.name);
        const QString key = pair(source, "Katze").key();
        MsftAlternative kept;
        kept.translations.append(MsftAlternativeItem{"kater", "Kater", "NOUN", {}});
        ASSERT_TRUE(WordController::shared().saveWord(pair(source, "Katze"), std::nullopt, {kept}, {}));
        c.answer(script(lookupPath()));
        bool applied = false;
        viewModel->selectRecentTranslation({QUuid::createUuid(), source, "Katze", "en", "de", QDateTime()});
        // The selection emptied the list; the next change is the answer's.
        const QMetaObject::Connection connection
            = QObject::connect(viewModel.get(), &Mac_MainViewModel::alternativesChanged, [&] { applied = true; });
        // The change is expected to be announced even when the list was empty and stays empty, as
        // after a failure. That makes it usable as the sign that the lookup has ended, whatever
        // its outcome.
        ASSERT_TRUE(spinUntil([&] { return applied && !viewModel->isWordAnalysisLoading(); }, 20s));
        // The lambda refers to applied, a local of this turn of the loop, while the view model
        // lives on into the next; the connection must not outlast the variable.
        QObject::disconnect(connection);

        EXPECT_EQ(displayTargets(viewModel->alternatives()), c.shown);
        EXPECT_EQ(storedAlternatives(key), c.stored);
    }
}

TEST_F(Mac_MainViewModelTest, OnlyAWholeAnalysisIsKeptWithTheSavedWord)
{
    struct Case {
        const char *name;
        QList<Gateway::Step> steps;
        bool cutShort; // the connection closes before the answer's stated length
        bool stored;
        bool reported;
    };
    // Only the first row reaches the end of its stream and is stored. Of the two that break off,
    // the gateway's error is reported while the lost connection is not.
    const Case cases[] = {
        {"a whole analysis", {chunk("- Katze<<<SECTION>>>A pet."), done}, false, true, false},
        {"a gateway error after some text",
         {chunk("- Katze<<<SECTION>>>A pe"), "event: error\ndata: {\"message\":\"quota\"}\n\n"},
         false,
         false,
         true},
        {"a dropped connection after some text", {chunk("- Katze<<<SECTION>>>A pe")}, true, false, false},
    };
    const auto viewModel = makeViewModel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reporter.clear();
        const QString source = QString::fromLatin1(c.name);
        ASSERT_TRUE(WordController::shared().saveWord(pair(source, "Katze"), std::nullopt, {}, {}));
        if (c.cutShort)
            script(analysisPath).cutShort(c.steps);
        else
            script(analysisPath).stream(c.steps);

        viewModel->selectRecentTranslation({QUuid::createUuid(), source, "Katze", "en", "de", QDateTime()});
        ASSERT_TRUE(spinUntil([&] { return !viewModel->isWordAnalysisLoading(); }));

        ASSERT_TRUE(viewModel->wordAnalysis()) << "what arrived is shown";
        EXPECT_EQ(viewModel->streamingTranslations(), QStringList{"Katze"});
        EXPECT_EQ(bool(storedAnalysis(pair(source, "Katze").key())), c.stored);
        // Only reports of a failed analysis stream are counted, by how their message begins, so a
        // report of another kind does not change the result.
        int analysisReports = 0;
        for (const RecordingErrorReporter::Report &report : reporter.reports())
            analysisReports += report.message.startsWith(QStringLiteral(R"(["word-analysis stream failed: )"));
        EXPECT_EQ(analysisReports, c.reported ? 1 : 0);
    }
}

TEST_F(Mac_MainViewModelTest, ClearingTheExplainConversationAnnouncesOnlyARealChange)
{
    const auto viewModel = makeViewModel();
    int announcements = 0;
    for (auto signal : {&Mac_MainViewModel::howWeUseMessagesChanged, &Mac_MainViewModel::howWeUseDraftChanged,
                        &Mac_MainViewModel::howWeUseResponseTaskChanged})
        QObject::connect(viewModel.get(), signal, [&] { ++announcements; });

    // Nothing has been set yet, so there is nothing to clear and no signal may be sent.
    viewModel->clearAdditionalHelp();
    EXPECT_EQ(announcements, 0);

    bool replyCancelled = false;
    // The task only registers its cancellation callback and returns. The callback is expected to
    // run even so, when clearing cancels the task.
    viewModel->setHowWeUseResponseTask(TaskHandle::start([&](CancellationToken token) -> QCoro::Task<> {
        token.onCancelled([&] { replyCancelled = true; });
        co_return;
    }));
    viewModel->setHowWeUseMessages({{QUuid::createUuid(), Mac_HowWeUseMessage::Role::Ai, "Hi", true}});
    // The setters above announce their own changes, so counting starts again here. Three
    // announcements are expected from the clearing, though the case sets only the messages and the
    // task, not the draft.
    announcements = 0;
    viewModel->clearAdditionalHelp();
    EXPECT_EQ(announcements, 3);
    EXPECT_TRUE(replyCancelled);
    EXPECT_FALSE(viewModel->howWeUseResponseTask());
    EXPECT_TRUE(viewModel->howWeUseMessages().isEmpty());
}

} // namespace
