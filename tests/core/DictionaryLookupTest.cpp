/*
 * Runs the dictionary lookup and the word service on top of it against a loopback server. The
 * fixture writes a settings file that points the lookup at that server and caches a service key,
 * so a test only has to script the answer for an exact query. A lookup ends in one of three ways:
 * answered, failed with an error, or empty with neither, and the tests pin down which of these is
 * logged and reported. The service key is searched for in the output of failed calls, where it
 * must not appear.
 */
#include "Quillbox/core/MsftDictionaryLookup.h"
#include "Quillbox/core/SecretsService.h"
#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/core/WordService.h"
#include "Quillbox/platform/bundle/InfoDictionary.h"
#include "Quillbox/platform/cloud/EmbeddedCloudDocuments.h"
#include "Quillbox/platform/network/JsonDecoder.h"
#include "Quillbox/platform/network/URLError.h"
#include "support/FakeCloudAuth.h"
#include "support/LoopbackGateway.h"
#include "support/RecordingErrorReporter.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quillbox;
using quillbox::test::LoopbackGateway;
using quillbox::test::RecordingErrorReporter;

namespace {

constexpr auto serviceKey = "k3y-0f-the-d1ct10nary";

// Holds an item with back translations, an item with an empty list of them, and a key the decoder
// does not know, which must not make it fail.
const QByteArray answerBody
    = R"([{"translations":[{"normalizedTarget":"hallo","displayTarget":"Hallo","posTag":"INTJ",)"
      R"("backTranslations":[{"normalizedText":"hello","displayText":"hello","numExamples":3,)"
      R"("frequencyCount":120},{"normalizedText":"hi","displayText":"hi","numExamples":0,)"
      R"("frequencyCount":8}]},{"normalizedTarget":"guten tag","displayTarget":"guten Tag",)"
      R"("posTag":"OTHER","backTranslations":[]}],"unknownKey":true}])";

// The gateway is scripted by this whole text, so the order of the query items is part of what is
// checked. Arguments must already be percent-encoded.
QByteArray lookupTarget(const QByteArray &to, const QByteArray &from)
{
    return "/dictionary/lookup?to=" + to + "&from=" + from + "&api-version=3.0";
}

class DictionaryLookupTest : public ::testing::Test
{
protected:
    DictionaryLookupTest()
    {
        // Must run before the next line, which reads the deployment setting to build the lookup.
        installDictionaryAddress();
        lookupOwner = std::make_unique<MsftDictionaryLookup>(MsftDictionaryLookup::deploymentApiHost(), secrets);
        // With the key in the cache a lookup can be sent without any settings document. The test
        // about a missing key clears it again.
        secrets.storeCachedSecret(QString::fromLatin1(MsftDictionaryLookup::keyName), QString::fromLatin1(serviceKey));
    }
    // The default locale, the environment variable and the loaded settings belong to the whole
    // process, so they are put back for the tests that follow.
    ~DictionaryLookupTest() override
    {
        QLocale::setDefault(QLocale::c());
        qunsetenv("QUILLBOX_INFO");
        InfoDictionary::reload();
    }

    // The deployment setting that points the dictionary at the fixture.
    void installDictionaryAddress()
    {
        // This is a separate function returning nothing because the assertion below returns on
        // failure, which a constructor does not allow.
        const QString path = test::TestEnvironment::root() + QStringLiteral("/Info-dictionary.json");
        const QJsonObject deployment{
            {QStringLiteral("dictionaryHost"), QStringLiteral("dictionary.invalid")},
            {QStringLiteral("dictionaryBaseAddress"), gateway.baseAddress().toString()},
        };
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("deployment"), deployment}}).toJson());
        file.close();
        qputenv("QUILLBOX_INFO", QFile::encodeName(path));
        InfoDictionary::reload();
    }

    // An empty source is passed on as it is, which leaves the choice of language to the lookup.
    MsftDictionaryLookup::Result lookUp(const QString &text, const QString &target, std::optional<QString> source)
    {
        return QCoro::waitFor(lookup().lookup(text, target, std::move(source)));
    }

    // Runs the work with standard output captured; gives what was written.
    static QString consoleOf(const std::function<void()> &work)
    {
        testing::internal::CaptureStdout();
        work();
        return QString::fromStdString(testing::internal::GetCapturedStdout());
    }

    void expectKeyNowhere(const QString &console) const
    {
        EXPECT_FALSE(console.contains(QLatin1String(serviceKey)));
        for (const RecordingErrorReporter::Report &report : reporter.reports())
            EXPECT_FALSE(report.message.contains(QLatin1String(serviceKey)));
    }

    RecordingErrorReporter reporter;
    LoopbackGateway gateway;
    SecretsService secrets;
    // Made once the deployment setting points at the fixture.
    std::unique_ptr<MsftDictionaryLookup> lookupOwner;
    MsftDictionaryLookup &lookup() { return *lookupOwner; }
};

TEST_F(DictionaryLookupTest, SendsTheQueryInOrderWithExactlyTheFourHeadersAndTheTextBody)
{
    struct Case {
        const char *name;
        std::optional<QString> source;
        QLocale locale;
        QString target;
        QByteArray expectedTarget;
    };
    // Without a source the language of the default locale is used, so German gives "de", and the C
    // locale, which names no language, gives "en". In the last case the "&" and "=" of "en&to=xx"
    // become %26 and %3D, so the code cannot add a second target to the query.
    const Case cases[] = {
        {"source given", QStringLiteral("en"), QLocale::c(), QStringLiteral("de"), lookupTarget("de", "en")},
        {"locale language", std::nullopt, QLocale(QLocale::German, QLocale::Germany), QStringLiteral("fr"),
         lookupTarget("fr", "de")},
        {"locale without language", std::nullopt, QLocale::c(), QStringLiteral("es"), lookupTarget("es", "en")},
        {"codes that could split the query", QStringLiteral("en&to=xx"), QLocale::c(), QStringLiteral("zh Hans"),
         lookupTarget("zh%20Hans", "en%26to%3Dxx")},
    };
    const QRegularExpression upperUuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QSet<QByteArray> traceIds;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the lookup, which reads the default locale while it builds the query.
        QLocale::setDefault(c.locale);
        gateway.on(c.expectedTarget).respond(200, "[]");
        const qsizetype before = gateway.requests().size();
        const MsftDictionaryLookup::Result result = lookUp(QStringLiteral("hello \"world\""), c.target, c.source);
        EXPECT_FALSE(result.error);
        ASSERT_EQ(gateway.requests().size(), before + 1);
        const LoopbackGateway::RecordedRequest request = gateway.requests().constLast();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, c.expectedTarget);
        EXPECT_EQ(request.body, R"([{"Text":"hello \"world\""}])");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("Ocp-Apim-Subscription-Key"), serviceKey);
        EXPECT_EQ(request.header("Ocp-Apim-Subscription-Region"), "eastus");
        const QByteArray traceId = request.header("X-ClientTraceId").value_or(QByteArray());
        EXPECT_TRUE(upperUuid.match(QString::fromLatin1(traceId)).hasMatch()) << traceId.constData();
        traceIds.insert(traceId);
        // Our four in the order set, before anything the transport adds.
        QList<QByteArray> ours;
        // The prefix test also catches an unexpected extra header of the same family, which would
        // make the list below differ.
        for (const auto &[name, value] : request.headers) {
            if (name.startsWith("Ocp-") || name == "X-ClientTraceId" || name == "Content-Type")
                ours.append(name);
        }
        EXPECT_EQ(ours,
                  (QList<QByteArray>{"Content-Type", "Ocp-Apim-Subscription-Key", "Ocp-Apim-Subscription-Region",
                                     "X-ClientTraceId"}));
    }
    // As many different identifiers as cases means that none was used twice.
    EXPECT_EQ(traceIds.size(), std::size(cases));
}

TEST_F(DictionaryLookupTest, DecodesTheAnswerAndKeepsItsStoredFormEqual)
{
    gateway.on(lookupTarget("de", "en")).respond(200, answerBody);
    QString console;
    MsftDictionaryLookup::Result result;
    console = consoleOf([&] { result = lookUp(QStringLiteral("hello"), QStringLiteral("de"), QStringLiteral("en")); });

    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.answered);
    ASSERT_EQ(result.alternatives.size(), 1);
    const QList<MsftAlternativeItem> &items = result.alternatives.constFirst().translations;
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].displayTarget, QStringLiteral("Hallo"));
    EXPECT_EQ(items[0].posTag, QStringLiteral("INTJ"));
    ASSERT_EQ(items[0].backTranslations.size(), 2);
    EXPECT_EQ(items[0].backTranslations[1].frequencyCount, 8);
    EXPECT_TRUE(items[1].backTranslations.isEmpty());
    EXPECT_TRUE(console.isEmpty()) << console.toStdString();

    // The item is written out, wrapped in a list as in the service's answer, and decoded again.
    // Comparing the result with the first decoding shows that the stored form loses nothing.
    const QByteArray stored = QJsonDocument(QJsonArray{result.alternatives.constFirst().toJson()}).toJson();
    EXPECT_EQ(JsonDecoder::decode<QList<MsftAlternative>>(stored), result.alternatives);
}

TEST_F(DictionaryLookupTest, FailedAnswersGiveNoAlternativesAndOnlyUndecodableOnesAreLoggedAndReported)
{
    // The flag for logging also stands for an error in the result, as the loop expects the two to
    // go together.
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        bool logged;
        bool answered = false;
    };
    // A refused or failed status is silent: no error, no log line, just not answered. An empty
    // list is a real answer without entries. Only a 200 whose body cannot be decoded sets an
    // error, and one missing key in one item is enough for that.
    const Case cases[] = {
        {"refused key", 401, R"({"error":{"code":401000,"message":"invalid key"}})", false},
        {"server failure", 500, "oops", false},
        {"empty list", 200, "[]", false, true},
        {"not JSON", 200, "<html>busy</html>", true},
        {"item without posTag", 200,
         R"([{"translations":[{"normalizedTarget":"a","displayTarget":"a","backTranslations":[]}]}])", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reporter.clear();
        gateway.on(lookupTarget("de", "en")).respond(c.status, c.body);
        MsftDictionaryLookup::Result result;
        const QString console
            = consoleOf([&] { result = lookUp(QStringLiteral("hello"), QStringLiteral("de"), QStringLiteral("en")); });
        EXPECT_TRUE(result.alternatives.isEmpty());
        EXPECT_EQ(bool(result.error), c.logged);
        EXPECT_EQ(result.answered, c.answered);
        if (c.logged) {
            EXPECT_TRUE(console.startsWith(QStringLiteral("BX: [MsftDictionaryLookup] - ERROR: ")))
                << console.toStdString();
            // One line break means one log entry, whatever the decoding error says.
            EXPECT_EQ(console.count(QLatin1Char('\n')), 1);
            ASSERT_EQ(reporter.reports().size(), 1);
            EXPECT_TRUE(reporter.reports().constFirst().message.startsWith(QLatin1Char('[')));
            EXPECT_FALSE(reporter.reports().constFirst().scope);
        } else {
            EXPECT_TRUE(console.isEmpty()) << console.toStdString();
            EXPECT_TRUE(reporter.reports().isEmpty());
        }
        expectKeyNowhere(console);
    }
}

TEST_F(DictionaryLookupTest, ADroppedConnectionIsATransportErrorLoggedWithoutTheKey)
{
    // The server closes the connection without sending any answer, so the failure lies in the
    // transport and not in a status.
    gateway.on(lookupTarget("de", "en")).raw({LoopbackGateway::Drop{}});
    MsftDictionaryLookup::Result result;
    const QString console
        = consoleOf([&] { result = lookUp(QStringLiteral("hello"), QStringLiteral("de"), QStringLiteral("en")); });

    EXPECT_TRUE(result.alternatives.isEmpty());
    EXPECT_FALSE(result.answered);
    // Rethrowing an empty exception pointer is undefined, so the test must stop here if there is
    // no error.
    ASSERT_TRUE(result.error);
    EXPECT_THROW(std::rethrow_exception(result.error), URLError);
    EXPECT_TRUE(console.startsWith(QStringLiteral("BX: [MsftDictionaryLookup] - ERROR: "))) << console.toStdString();
    EXPECT_EQ(reporter.reports().size(), 1);
    expectKeyNowhere(console);
}

TEST_F(DictionaryLookupTest, WithoutAServiceKeyNoRequestIsSent)
{
    test::FakeCloudAuth auth;
    auth.setCurrentUser(CloudUser(QStringLiteral("alice"), std::nullopt, true));
    EmbeddedCloudDocuments documents;
    // The shared pointer refers to a local object, so it is cleared at the end of the test, before
    // that object goes away.
    CloudDocuments::setShared(&documents);
    // A good answer stands ready, so a request sent by mistake would also show up as alternatives.
    gateway.on(lookupTarget("de", "en")).respond(200, answerBody);
    const QString keyName = QString::fromLatin1(MsftDictionaryLookup::keyName);
    struct Case {
        const char *name;
        std::optional<CloudFields> settings;
    };
    // The order matters: the first case needs the settings document to be absent, and the second
    // creates it.
    const Case cases[] = {
        {"no settings document", std::nullopt},
        {"an empty key", CloudFields{{keyName, ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the key the fixture cached, so the lookup has to turn to the settings document.
        secrets.storeCachedSecret(keyName, std::nullopt);
        if (c.settings)
            QCoro::waitFor(documents.setMergeAsAdministrator(CloudDocuments::collection("settings").document("keys"),
                                                             *c.settings));
        const MsftDictionaryLookup::Result result
            = lookUp(QStringLiteral("hello"), QStringLiteral("de"), QStringLiteral("en"));
        EXPECT_TRUE(result.alternatives.isEmpty());
        EXPECT_FALSE(result.error);
        EXPECT_FALSE(result.answered);
    }
    // One turn of the event loop lets a request that was started late reach the gateway before the
    // count is read.
    test::spinOnce();
    EXPECT_TRUE(gateway.requests().isEmpty());
    CloudDocuments::setShared(nullptr);
}

TEST_F(DictionaryLookupTest, AnAddressThatCannotBeBuiltGivesABadAddressErrorAndNoRequest)
{
    // Blanks are not allowed in a host name, so no address can be built from this one.
    MsftDictionaryLookup broken(QStringLiteral("not a host"), secrets);
    EXPECT_FALSE(broken.makeLookupURL(QStringLiteral("de"), QStringLiteral("en")));
    const MsftDictionaryLookup::Result result
        = QCoro::waitFor(broken.lookup(QStringLiteral("hello"), QStringLiteral("de"), QStringLiteral("en")));
    ASSERT_TRUE(result.error);
    try {
        std::rethrow_exception(result.error);
    } catch (const URLError &error) {
        EXPECT_EQ(error.code(), URLError::BadURL);
    }
    // Unlike a dropped connection, a bad address is handed to the caller without a report.
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(DictionaryLookupTest, WordServiceLooksUpOnlyShortSingleLineTranslationsWithATarget)
{
    // 49 letters, an e and a combining accent are 51 code units but 50 characters as a reader sees
    // them. The limit must count the latter, so this text passes and one more letter is too many.
    const QString fifty = QString(49, QLatin1Char('a')) + QStringLiteral("e\u0301");
    struct Case {
        const char *name;
        QString source;
        std::optional<QString> target;
        bool looksUp;
        int status = 200;
        bool failed = false;
    };
    // The length is judged after trimming, since the first text is over fifty only through the
    // blanks around it. A line feed matters only inside the text. The 503 case shows that a status
    // the lookup itself passes over without an error still counts as failed here.
    const Case cases[] = {
        {"fifty perceived characters, blanks around", QStringLiteral(" \n\t") + fifty + QStringLiteral("\r\n "),
         QStringLiteral("de"), true},
        {"fifty-one characters", fifty + QLatin1Char('b'), QStringLiteral("de"), false},
        {"line feed inside", QStringLiteral("two\nwords"), QStringLiteral("de"), false},
        {"no target code", QStringLiteral("hello"), std::nullopt, false},
        {"empty target code", QStringLiteral("hello"), QString(), false},
        {"a lookup the service fails", QStringLiteral("hello"), QStringLiteral("de"), true, 503, true},
    };
    WordService service(lookup());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString trimmed = c.source.trimmed();
        // The path is the same in every case, so the last answer is cleared before the next status
        // is scripted.
        gateway.on(lookupTarget("de", "en")) = {};
        gateway.on(lookupTarget("de", "en")).respond(c.status, answerBody);
        const qsizetype before = gateway.requests().size();
        const TranslatedText text(TranslatedText::SourceWord(c.source, QStringLiteral("en")),
                                  TranslatedText::TargetWord(QStringLiteral("x"), c.target));
        int calls = 0;
        WordService::Lookup received;
        auto looking = service.lookupAlternatives(text);
        auto heard = looking.then([&](WordService::Lookup lookup) {
            ++calls;
            received = std::move(lookup);
        });
        // This holds for refused texts too, which need no request: the caller can rely on the
        // result arriving after the call has returned.
        EXPECT_EQ(calls, 0) << "the lookup never ends inline";
        ASSERT_TRUE(test::spinUntil([&] { return calls > 0; }));
        // Gives a second, unwanted continuation the chance to run before the calls are counted.
        test::spinOnce();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(gateway.requests().size(), before + (c.looksUp ? 1 : 0));
        // The condition reads as looked up and not failed, which gives one entry; anything else
        // gives none.
        EXPECT_EQ(received.alternatives.size(), c.looksUp && !c.failed ? 1 : 0);
        EXPECT_EQ(received.failed, c.failed);
        if (c.looksUp) {
            // The request carries the trimmed text, not the source with its surrounding blanks.
            EXPECT_EQ(gateway.requests().constLast().body,
                      QJsonDocument(QJsonArray{QJsonObject{{"Text", trimmed}}}).toJson(QJsonDocument::Compact));
        }
    }
}

} // namespace
