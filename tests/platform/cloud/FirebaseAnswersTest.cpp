/*
 * Plays the Firebase side on a loopback server and feeds the two clients answers that are odd,
 * oversized or endless. An EmulatorAt must exist while a client is in use, for it points the
 * client's emulator variable at the gateway's port. The networked tests register answers by exact
 * path and query, await a call, and check either the value or the error. Where the number of
 * requests matters, the gateway's own count shows when the client stopped. Environment variables
 * and the time zone are process-wide, so the helpers undo their settings on destruction.
 */
#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/cloud/CloudDocumentsError.h"
#include "Quillbox/platform/cloud/CloudOptions.h"
#include "Quillbox/platform/cloud/FirebaseCloudAuth.h"
#include "Quillbox/platform/cloud/FirebaseCloudDocuments.h"
#include "Quillbox/platform/cloud/FirestoreJson.h"
#include "support/AwaitTask.h"
#include "support/LoopbackGateway.h"
#include "support/MemoryKeychain.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <ctime>
#include <optional>

#include <gtest/gtest.h>

// Answers of the Firebase services that no service of theirs would send: numbers beyond what
// they stand for, listings that never end. Each is refused as an answer that cannot be read.

using namespace quillbox;
using Gateway = quillbox::test::LoopbackGateway;

namespace {

// The loopback server stands in for the emulator the variable names while the value lives.
class EmulatorAt
{
public:
    // Only the pointer is kept for the destructor, so variable must outlive this object; the
    // callers pass string literals. The port comes from the gateway, which must therefore exist
    // first.
    EmulatorAt(const char *variable, const Gateway &gateway)
        : m_variable(variable)
    {
        qputenv(variable, QStringLiteral("127.0.0.1:%1").arg(gateway.baseAddress().port()).toUtf8());
    }
    ~EmulatorAt() { qunsetenv(m_variable); }
    EmulatorAt(const EmulatorAt &) = delete;
    EmulatorAt &operator=(const EmulatorAt &) = delete;

private:
    const char *m_variable;
};

// Builds a sign-in answer whose id token has the usual three parts, with U1 as the user_id claim
// that the caller later expects as uid. The lifetime is a string in the JSON, which lets a test
// send text that is no number.
QByteArray signInAnswer(const QString &expiresIn)
{
    const QByteArray claims = QJsonDocument(QJsonObject{{QStringLiteral("user_id"), QStringLiteral("U1")}})
                                  .toJson(QJsonDocument::Compact)
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QJsonDocument(QJsonObject{{QStringLiteral("idToken"), QString::fromLatin1("e30." + claims + ".c2ln")},
                                     {QStringLiteral("refreshToken"), QStringLiteral("refresh")},
                                     {QStringLiteral("expiresIn"), expiresIn}})
        .toJson(QJsonDocument::Compact);
}

// The machine's time zone is the named one while the value lives.
class TimeZoneSetTo
{
public:
    // The old value is saved in the initializer, before TZ is overwritten. An unset TZ is kept
    // apart from an empty one, because the C library treats them differently: unset means the
    // system's default zone, empty means UTC.
    explicit TimeZoneSetTo(const char *zone)
        : m_previous(qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt)
    {
        qputenv("TZ", zone);
        // The C library caches the zone, so a changed TZ is certain to count only after tzset().
        tzset();
    }
    ~TimeZoneSetTo()
    {
        if (m_previous)
            qputenv("TZ", *m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneSetTo(const TimeZoneSetTo &) = delete;
    TimeZoneSetTo &operator=(const TimeZoneSetTo &) = delete;

private:
    std::optional<QByteArray> m_previous;
};

// The id becomes the last part of the document's full name, as Firestore sends it, and the single
// field "at" holds the timestamp in its typed wrapper.
QJsonObject documentAt(const QString &id, const QString &timestamp)
{
    return {{QStringLiteral("name"), QStringLiteral("projects/project/databases/(default)/documents/words/") + id},
            {QStringLiteral("fields"),
             QJsonObject{{QStringLiteral("at"), QJsonObject{{QStringLiteral("timestampValue"), timestamp}}}}}};
}

} // namespace

TEST(FirebaseAnswers, TimestampsAreReadAsUtcWhateverTheMachinesTimeZone)
{
    struct Instant {
        const char *name;
        QString text;
        qint64 seconds;
    };
    // Each text is a wall-clock time that some zone in the loop skips or repeats, so reading it as
    // local time at any step could shift or reject it. The offset row shows the arithmetic: 02:30
    // at +01:00 is 01:30 UTC, hence 1711848600, which is 3600 less than the first row.
    const Instant instants[] = {
        {"the hour Berlin skips in spring", QStringLiteral("2024-03-31T02:30:00Z"), 1711852200},
        {"the hour Berlin has twice in autumn", QStringLiteral("2024-10-27T02:30:00.5Z"), 1729996200},
        {"the hour New York skips", QStringLiteral("2024-03-10T02:30:00Z"), 1710037800},
        {"the half hour Lord Howe skips", QStringLiteral("2024-10-06T02:15:00Z"), 1728180900},
        {"the day Samoa skipped", QStringLiteral("2011-12-30T12:00:00Z"), 1325246400},
        {"a Berlin gap with an offset", QStringLiteral("2024-03-31T02:30:00+01:00"), 1711848600},
    };
    for (const char *zone : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Pacific/Apia"}) {
        SCOPED_TRACE(zone);
        const TimeZoneSetTo timeZone(zone);
        for (const Instant &instant : instants) {
            SCOPED_TRACE(instant.name);
            // Catching here turns a refused text into a failure of this one row, with zone and
            // instant in the trace, and the remaining rows still run.
            try {
                EXPECT_EQ(FirestoreJson::decodeTimestamp(instant.text).seconds(), instant.seconds);
            } catch (const CloudDocumentsError &error) {
                ADD_FAILURE() << error.description().toStdString();
            }
        }
    }

    // One such document among others does not fail the read of their collection.
    const TimeZoneSetTo berlin("Europe/Berlin");
    Gateway gateway;
    const EmulatorAt emulator("FIRESTORE_EMULATOR_HOST", gateway);
    gateway.on("/v1/projects/project/databases/(default)/documents/words?pageSize=300")
        .respond(200,
                 QJsonDocument(
                     QJsonObject{{QStringLiteral("documents"),
                                  QJsonArray{documentAt(QStringLiteral("a"), QStringLiteral("2024-03-30T12:00:00Z")),
                                             documentAt(QStringLiteral("b"), QStringLiteral("2024-03-31T02:30:00Z"))}}})
                     .toJson(QJsonDocument::Compact));
    // The token source returns no token. This client is created after the variable is set and
    // destroyed before it is unset.
    FirebaseCloudDocuments documents(
        {.projectId = QStringLiteral("project"),
         .tokens = [](bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }});
    const test::TaskOutcome<CloudQuerySnapshot> outcome
        = test::awaitTask(documents.getDocuments(CloudQuery(QStringList{QStringLiteral("words")}, std::nullopt)));
    const std::optional<CloudDocumentsError> error = test::errorAs<CloudDocumentsError>(outcome.error);
    ASSERT_TRUE(outcome.value) << (error ? error->description().toStdString() : "");
    ASSERT_EQ(outcome.value->documents.size(), 2);
    EXPECT_EQ(outcome.value->documents.at(1).fields().value(QStringLiteral("at")).toTimestamp().seconds(), 1711852200);
}

TEST(FirebaseAnswers, AServersErrorTextIsCutToOneLine)
{
    Gateway gateway;
    const EmulatorAt emulator("FIRESTORE_EMULATOR_HOST", gateway);
    FirebaseCloudDocuments documents(
        {.projectId = QStringLiteral("project"),
         .tokens = [](bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }});
    const QString forged = QStringLiteral("denied\nBX: [SessionService] - INFO: Taking a sign-in link\r\n");
    struct Case {
        const char *name;
        QByteArray body;
        QByteArray contentType;
    };
    // With an error object the message field is shown; with another body, the body's own text
    // takes its place. Both must give the same description.
    const Case cases[] = {
        {"its message",
         QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                    QJsonObject{{QStringLiteral("status"), QStringLiteral("PERMISSION_DENIED")},
                                                {QStringLiteral("message"), forged + QString(300, u'z')}}}})
             .toJson(QJsonDocument::Compact),
         "application/json"},
        {"a body that is no error object", forged.toUtf8() + QByteArray(300, 'z'), "text/plain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning an empty entry clears what the former round registered for this path.
        gateway.on("/v1/projects/project/databases/(default)/documents/words/w1") = {};
        gateway.on("/v1/projects/project/databases/(default)/documents/words/w1").respond(403, c.body, c.contentType);
        const std::optional<CloudDocumentsError> error = test::awaitError<CloudDocumentsError>(
            documents.getDocument(CloudDocumentReference(QStringList{QStringLiteral("words"), QStringLiteral("w1")})));
        ASSERT_TRUE(error);
        const QString escaped = QStringLiteral("denied\\nBX: [SessionService] - INFO: Taking a sign-in link\\r\\n");
        // The limit counts characters before escaping. forged has 59, so 200 - 59 = 141 z's
        // follow, then an ellipsis. The three line-break characters become two characters each,
        // making the shown text 62 + 141 + 1 = 204 long.
        EXPECT_EQ(error->description(), escaped + QString(200 - forged.size(), u'z') + QChar(0x2026));
    }
}

TEST(FirebaseAnswers, NumbersBeyondWhatTheyStandForAreRefused)
{
    struct Case {
        const char *name;
        QString timestamp;
        bool readable;
    };
    // The range is judged after the offset is applied. 0001-01-01T00:00:00+00:01 is one minute
    // earlier in UTC, in year 0, and 9999-12-31T23:59:59-00:01 falls 59 seconds into the year
    // 10000. Offset hours and minutes have bounds of their own, with 23:59 accepted and 10:60
    // refused.
    const Case timestamps[] = {
        {"the first second", QStringLiteral("0001-01-01T00:00:00Z"), true},
        {"the last second", QStringLiteral("9999-12-31T23:59:59.999999999Z"), true},
        {"the largest offset", QStringLiteral("2024-05-01T10:00:00+23:59"), true},
        {"an offset into the year 0", QStringLiteral("0001-01-01T00:00:00+00:01"), false},
        {"an offset into the year 10000", QStringLiteral("9999-12-31T23:59:59-00:01"), false},
        {"an offset of 99 hours", QStringLiteral("2024-05-01T10:00:00+99:59"), false},
        {"an offset of 60 minutes", QStringLiteral("2024-05-01T10:00:00-10:60"), false},
    };
    for (const Case &c : timestamps) {
        SCOPED_TRACE(c.name);
        const QJsonObject value{{QStringLiteral("timestampValue"), c.timestamp}};
        if (c.readable) {
            const CloudTimestamp decoded = FirestoreJson::decodeTimestamp(c.timestamp);
            // Encoding the decoded value and reading it back must change nothing, even at both
            // ends of the range and with nine fraction digits.
            EXPECT_EQ(FirestoreJson::decodeTimestamp(FirestoreJson::encodeTimestamp(decoded)), decoded);
            continue;
        }
        try {
            FirestoreJson::decode(value);
            ADD_FAILURE() << "decoded";
        } catch (const CloudDocumentsError &error) {
            EXPECT_EQ(error.code(), CloudDocumentsError::Code::Decoding);
        }
    }

    struct Lifetime {
        const char *name;
        QString expiresIn;
        bool accepted;
    };
    // A lifetime must be a number above zero, and 86401, one second more than 24 * 3600, is too
    // long. The largest number still fits a signed 64-bit integer, so parsing alone does not
    // refuse it; a range check must.
    const Lifetime lifetimes[] = {
        {"an hour", QStringLiteral("3600"), true},
        {"the largest number", QStringLiteral("9223372036854775807"), false},
        {"more than a day", QStringLiteral("86401"), false},
        {"none", QStringLiteral("0"), false},
        {"less than none", QStringLiteral("-3600"), false},
        {"no number", QStringLiteral("an hour"), false},
    };
    Gateway gateway;
    const EmulatorAt emulator("FIREBASE_AUTH_EMULATOR_HOST", gateway);
    for (const Lifetime &c : lifetimes) {
        SCOPED_TRACE(c.name);
        gateway.on("/identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken?key=key")
            .respond(200, signInAnswer(c.expiresIn));
        // A new keychain and client for each row keep the session of the accepted first row from
        // being found again, so currentUser() below speaks for the present row alone.
        test::MemoryKeychain keychain;
        FirebaseCloudAuth auth(CloudOptions{QStringLiteral("key"), QStringLiteral("project"), QStringLiteral("app")},
                               &keychain);
        const test::TaskOutcome<CloudAuth::SignInResult> outcome
            = test::awaitTask(auth.signInWithCustomToken(QStringLiteral("custom")));
        const std::optional<CloudAuthError> error = test::errorAs<CloudAuthError>(outcome.error);
        if (c.accepted) {
            ASSERT_TRUE(outcome.value) << (error ? error->description().toStdString() : "");
            EXPECT_EQ(outcome.value->user.uid(), QStringLiteral("U1"));
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description(), QStringLiteral("The sign-in service sent an answer that cannot be read."));
        EXPECT_FALSE(auth.currentUser());
        gateway.on("/identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken?key=key") = {};
    }
}

TEST(FirebaseAnswers, AListingStopsAtARepeatedPageTokenOrAtItsPageLimit)
{
    Gateway gateway;
    const EmulatorAt emulator("FIRESTORE_EMULATOR_HOST", gateway);
    const QByteArray listing = "/v1/projects/project/databases/(default)/documents/words?pageSize=2";
    const auto page = [](const QString &next) {
        return QJsonDocument(
                   QJsonObject{{QStringLiteral("documents"), QJsonArray{}}, {QStringLiteral("nextPageToken"), next}})
            .toJson(QJsonDocument::Compact);
    };
    FirebaseCloudDocuments documents(
        {.projectId = QStringLiteral("project"),
         .tokens = [](bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
         .pageSize = 2,
         .pageLimit = 4});
    const CloudQuery words(QStringList{QStringLiteral("words")}, std::nullopt);

    // The same token again, and again.
    gateway.on(listing).respond(200, page(QStringLiteral("again")));
    // Request one has no token and is told "again"; request two sends "again" and receives it once
    // more. The repeat is noticed on receipt, before a third request, hence the count of 2.
    gateway.on(listing + "&pageToken=again").respond(200, page(QStringLiteral("again")));
    std::optional<CloudDocumentsError> error = test::awaitError<CloudDocumentsError>(documents.getDocuments(words));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), CloudDocumentsError::Code::Decoding);
    EXPECT_EQ(error->description(),
              QStringLiteral("The database sent a page of \"words\" again; the read was stopped."));
    EXPECT_EQ(gateway.requests().size(), 2);

    // A new token each time, for ever.
    gateway.on(listing).respond(200, page(QStringLiteral("t1")));
    // Tokens up to t8 are answered although the limit is 4, so the read ends by the client's
    // decision and not for want of a page. The pages fetched are the first, t1, t2 and t3.
    for (int token = 1; token <= 8; ++token)
        gateway.on(listing + "&pageToken=t" + QByteArray::number(token))
            .respond(200, page(QStringLiteral("t%1").arg(token + 1)));
    const int before = gateway.requests().size();
    error = test::awaitError<CloudDocumentsError>(documents.getDocuments(words));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), CloudDocumentsError::Code::Decoding);
    EXPECT_EQ(error->description(),
              QStringLiteral("The database listed 4 pages of \"words\" and did not end; the read was stopped."));
    EXPECT_EQ(gateway.requests().size() - before, 4);
}

TEST(FirebaseAnswers, AListingBeyondItsDocumentsItsSizeOrAPageTokensLengthFailsWhole)
{
    Gateway gateway;
    const EmulatorAt emulator("FIRESTORE_EMULATOR_HOST", gateway);
    const QByteArray listing = "/v1/projects/project/databases/(default)/documents/words?pageSize=2";
    // Makes a page of two documents. An empty next leaves out nextPageToken, which ends the
    // listing, and padding adds that many bytes in an extra field to enlarge the answer without
    // adding documents.
    const auto page = [](const QString &first, const QString &next, qsizetype padding = 0) {
        QJsonObject answer{
            {QStringLiteral("documents"),
             QJsonArray{documentAt(first + QStringLiteral("a"), QStringLiteral("2024-05-01T10:00:00Z")),
                        documentAt(first + QStringLiteral("b"), QStringLiteral("2024-05-01T10:00:00Z"))}},
            {QStringLiteral("padding"), QString(padding, u'p')}};
        if (!next.isEmpty())
            answer.insert(QStringLiteral("nextPageToken"), next);
        return QJsonDocument(answer).toJson(QJsonDocument::Compact);
    };
    const auto pageToken = [](qsizetype length) { return QString(length, u't'); };
    struct Case {
        const char *name;
        qsizetype documentLimit;
        QString nextToken;
        qsizetype padding;
        QString error;
    };
    // With two documents a page, the limit of 3 is passed on the second page. With 400 KiB of
    // padding, two pages stay below 1 MiB and the third goes beyond it, 1200 against 1024 KiB. The
    // token rows sit one character apart, 4097 refused and 4096 accepted; a document limit of 100
    // keeps that check out of the other rows.
    const Case cases[] = {
        {"more documents than the limit", 3, QStringLiteral("t1"), 0,
         QStringLiteral("The database listed more than 3 documents of \"words\"; the read was stopped.")},
        {"more bytes than the limit", 100, QStringLiteral("t1"), 400 * 1024,
         QStringLiteral("The database listed more than 1 MiB of \"words\"; the read was stopped.")},
        {"a page token of over 4 KiB", 100, pageToken(4097), 0,
         QStringLiteral("The database sent a page token longer than 4 KiB for \"words\"; the read was stopped.")},
        {"a page token of 4 KiB", 100, pageToken(4096), 0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FirebaseCloudDocuments documents(
            {.projectId = QStringLiteral("project"),
             .tokens = [](bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
             .pageSize = 2,
             .documentLimit = c.documentLimit,
             .listingSizeLimit = 1024 * 1024});
        gateway.on(listing) = {};
        gateway.on(listing).respond(200, page(QStringLiteral("p0"), c.nextToken, c.padding));
        // Each further page names the next, for three pages.
        QString token = c.nextToken;
        // Page p1 answers the row's own token and names t2, p2 answers t2 and names t3, and p3
        // answers t3 and names none. With p0 that makes four pages, hence 8 documents in the
        // accepted row.
        for (int index = 1; index <= 3; ++index) {
            const QString next = index < 3 ? QStringLiteral("t%1").arg(index + 1) : QString();
            const QByteArray path = listing + "&pageToken=" + QUrl::toPercentEncoding(token);
            gateway.on(path) = {};
            gateway.on(path).respond(200, page(QStringLiteral("p%1").arg(index), next, c.padding));
            token = next;
        }
        const test::TaskOutcome<CloudQuerySnapshot> outcome
            = test::awaitTask(documents.getDocuments(CloudQuery(QStringList{QStringLiteral("words")}, std::nullopt)));
        const std::optional<CloudDocumentsError> error = test::errorAs<CloudDocumentsError>(outcome.error);
        if (c.error.isEmpty()) {
            ASSERT_TRUE(outcome.value) << (error ? error->description().toStdString() : "");
            EXPECT_EQ(outcome.value->documents.size(), 8);
            continue;
        }
        ASSERT_TRUE(error);
        // An exceeded limit fails the entire read: the pages already fetched are not handed out as
        // a partial result.
        EXPECT_FALSE(outcome.value);
        EXPECT_EQ(error->code(), CloudDocumentsError::Code::Decoding);
        EXPECT_EQ(error->description(), c.error);
    }
}
