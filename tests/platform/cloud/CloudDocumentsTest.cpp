/*
 * Holds the cloud document backends to one shared contract, covering storage, merging, queries,
 * batches, access rules, listeners, typed reading and injected faults. The fixture signs in a user
 * through a fake auth, creates the backend named by the test parameter and turns coroutine calls
 * into plain ones that give back a value or an error. Access depends on who is signed in at the
 * time of a call, so tests switch users to prepare data and to probe the limits. Results that
 * arrive later, from listeners or unawaited writes, are waited for by spinning.
 */
#include "Quillbox/platform/cloud/CloudFieldReader.h"
#include "Quillbox/platform/cloud/EmbeddedCloudDocuments.h"
#include "support/CloudAwait.h"
#include "support/CloudTestBackend.h"
#include "support/FakeCloudAuth.h"
#include "support/FaultInjectingCloudDocuments.h"
#include "support/SpinUntil.h"

#include <QCoroTask>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace quillbox;
using quillbox::test::FakeCloudAuth;
using quillbox::test::FaultInjectingCloudDocuments;

namespace {

// Every case runs on each backend of the binary: the embedded one, or the Firestore emulator.
class CloudDocumentsTest : public ::testing::TestWithParam<test::CloudBackendKind>
{
protected:
    // The body runs after the members are built, so the backend already exists when alice is
    // signed in.
    CloudDocumentsTest() { signIn("alice"); }

    // This runs after the constructor, so the backend object has been created even for a test that
    // is then skipped.
    void SetUp() override { QUILLBOX_SKIP_UNAVAILABLE_CLOUD_BACKEND(GetParam()); }

    void signIn(const QString &uid) { auth.setCurrentUser(CloudUser(uid, std::nullopt, false)); }

    // The default is alice whoever is signed in, so a test acting as bob has to name bob here and
    // in library().
    CloudDocumentReference userDocument(const QString &uid = QStringLiteral("alice")) const
    {
        return CloudDocuments::collection("users").document(uid);
    }
    CloudCollectionReference library(const QString &uid = QStringLiteral("alice")) const
    {
        return userDocument(uid).collection("library");
    }

    // A task without a value matches this template as well as the plain overload below; the plain
    // one wins because it is no template.
    template<typename T>
    T await(QCoro::Task<T> task)
    {
        return test::awaitCloud(std::move(task));
    }
    void await(QCoro::Task<> task) { test::awaitCloud(std::move(task)); }
    // Empty when the task succeeded. The template below does the same for tasks with a value and
    // drops that value.
    std::optional<CloudDocumentsError> failure(QCoro::Task<> task) { return test::awaitCloudError(std::move(task)); }
    template<typename T>
    std::optional<CloudDocumentsError> failure(QCoro::Task<T> task)
    {
        return test::awaitCloudOutcome(std::move(task)).error;
    }

    // The order of these three members matters: auth is built before the backend and destroyed
    // after it, and documents refers to an object obtained from the backend.
    FakeCloudAuth auth;
    std::unique_ptr<test::CloudTestBackend> backend = test::CloudTestBackend::create(GetParam());
    CloudDocuments &documents = backend->documents();
};

// Firestore keeps timestamps to the microsecond; the embedded backend keeps nanoseconds.
CloudFields everyType(test::CloudBackendKind backend)
{
    // At microsecond precision the last three digits of 123456789 would be lost, so the other
    // backend gets a value that survives the round trip unchanged.
    const qint64 nanoseconds = backend == test::CloudBackendKind::Embedded ? 123456789 : 123456000;
    // The values are picked to expose lossy storage. The integer is 2^53 + 1, which a double
    // cannot hold; the bytes contain a zero, hence the explicit length, and 0xff, which is not
    // valid UTF-8; and 2.0 could be mistaken for an integer.
    return CloudFields{
        {"null", CloudValue()},
        {"boolean", true},
        {"integer", qint64(9007199254740993)},
        {"double", 2.5},
        {"timestamp", CloudTimestamp(1700000000, nanoseconds)},
        {"string", "héllo"},
        {"bytes", CloudValue::bytes(QByteArray("\x00\xff", 2))},
        {"map", CloudValue::Map{{"nested", CloudValue::Array{1, "two", CloudValue::Map{{"deep", false}}}}}},
        {"array", CloudValue::Array{}},
        {"wholeDouble", 2.0},
    };
}

TEST_P(CloudDocumentsTest, StoresEveryTypeAndReadsItBackAfterReopening)
{
    const auto reference = library().document("A");
    await(documents.setMerge(reference, everyType(GetParam())));

    // Reading through a second connection shows that the values reached the store and were not
    // just remembered by the object that wrote them.
    const std::unique_ptr<CloudDocuments> reopened = backend->connect();
    const CloudDocumentSnapshot snapshot = await(reopened->getDocument(reference));
    ASSERT_TRUE(snapshot.exists());
    EXPECT_EQ(snapshot.fields(), everyType(GetParam()));
    // 2.0 is a whole number, so its type is checked by itself: it must not come back as the
    // integer 2.
    EXPECT_EQ(snapshot.fields().value("wholeDouble").type(), CloudValue::Type::Double);
    EXPECT_EQ(snapshot.documentId(), "A");

    // A missing document is no error. It gives a snapshot that does not exist and has no data.
    const CloudDocumentSnapshot missing = await(documents.getDocument(library().document("B")));
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.data().has_value());
}

TEST_P(CloudDocumentsTest, MergeReplacesOnlyTheGivenFieldsAndKeepsNulls)
{
    const auto reference = library().document("A");
    await(documents.setMerge(reference, {{"pkey", "k"}, {"createdAt", CloudTimestamp(5, 0)}, {"kept", 1}}));
    // The null replaces the stored timestamp and does not remove the field, while pkey and kept,
    // which are not named here, stay as they were.
    await(documents.setMerge(reference, {{"createdAt", CloudValue()}, {"added", "x"}}));

    const CloudFields fields = await(documents.getDocument(reference)).fields();
    const CloudFields expected{{"pkey", "k"}, {"createdAt", CloudValue()}, {"kept", 1}, {"added", "x"}};
    EXPECT_EQ(fields, expected);
    EXPECT_TRUE(fields.contains("createdAt"));
}

TEST_P(CloudDocumentsTest, ServerTimestampsTakeTheCommitTimeAndIncrementsAdd)
{
    const auto reference = userDocument();
    // The two clock readings bracket both writes, so the time stamped by the backend has to fall
    // between them.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    await(documents.setMerge(
        reference, {{"updatedAt", CloudValue::serverTimestamp()}, {"count", CloudValue::increment()}, {"text", "a"}}));
    // The count starts from nothing, becomes 1 with the default increment above and 3 with this
    // one.
    await(documents.setMerge(reference, {{"count", CloudValue::increment(2)}, {"text", CloudValue::increment()}}));
    const QDateTime after = QDateTime::currentDateTimeUtc();

    const CloudFields fields = await(documents.getDocument(reference)).fields();
    ASSERT_EQ(fields.value("updatedAt").type(), CloudValue::Type::Timestamp);
    const QDateTime stamped = fields.value("updatedAt").toTimestamp().toDate();
    // QDateTime counts in milliseconds, so the lower bound allows one of slack.
    EXPECT_GE(stamped, before.addMSecs(-1));
    EXPECT_LE(stamped, after);
    EXPECT_EQ(fields.value("count"), CloudValue(3));
    // A field that holds no number starts again from the increment.
    EXPECT_EQ(fields.value("text"), CloudValue(1));
}

TEST_P(CloudDocumentsTest, TwoWritersNeverLoseAnIncrement)
{
    // Two connections write to the same document, as two running programs would.
    const std::unique_ptr<CloudDocuments> second = backend->connect();
    const auto reference = userDocument().collection("translationActivity").document("2024-01-02_13");
    constexpr int perWriter = 40;
    // None of these writes is awaited, so increments from both connections can overlap. A backend
    // that added to a stale count would lose some and stay below 2 * 40 = 80.
    for (int i = 0; i < perWriter; ++i) {
        documents.setMergeWithoutWaiting(reference, {{"count", CloudValue::increment()}});
        second->setMergeWithoutWaiting(reference, {{"count", CloudValue::increment()}});
    }
    // Generous: on a loaded machine the two writers take turns at the write lock for a while.
    ASSERT_TRUE(test::spinUntil(
        [&] { return await(documents.getDocument(reference)).fields().value("count") == CloudValue(2 * perWriter); },
        std::chrono::seconds(60)));
}

TEST_P(CloudDocumentsTest, QueriesMatchOneFieldAndListInIdOrder)
{
    // The documents are written as C, A, B so that a result in id order cannot come from the order
    // of writing.
    await(documents.setMerge(library().document("C"), {{"pkey", "same"}}));
    await(documents.setMerge(library().document("A"), {{"pkey", "same"}}));
    await(documents.setMerge(library().document("B"), {{"pkey", "other"}}));
    // Has the same pkey but lies in another collection, so neither the query nor the count of
    // three below may include it.
    await(documents.setMerge(userDocument().collection("words").document("D"), {{"pkey", "same"}}));

    const CloudQuerySnapshot matching = await(documents.getDocuments(library().whereEqualTo("pkey", "same")));
    QStringList ids;
    for (const auto &document : matching.documents)
        ids.append(document.documentId());
    EXPECT_EQ(ids, (QStringList{"A", "C"}));
    EXPECT_EQ(matching.documents.first().reference(), library().document("A"));

    EXPECT_EQ(await(documents.getDocuments(library())).documents.size(), 3);
    await(documents.deleteDocument(library().document("A")));
    EXPECT_EQ(await(documents.getDocuments(library())).documents.size(), 2);
    EXPECT_FALSE(await(documents.getDocument(library().document("A"))).exists());
}

TEST_P(CloudDocumentsTest, ABatchIsWrittenWholeOrNotAtAll)
{
    CloudWriteBatch batch;
    batch.setMerge(library().document("A"), {{"n", 1}});
    // A second write to A in the same batch merges onto the first, so A ends with both fields; m
    // did not exist and counts up from zero to 1.
    batch.setMerge(library().document("A"), {{"m", CloudValue::increment()}});
    batch.setMerge(library().document("B"), {{"n", 2}});
    await(documents.commit(batch));
    EXPECT_EQ(await(documents.getDocument(library().document("A"))).fields(), (CloudFields{{"n", 1}, {"m", 1}}));

    CloudWriteBatch refused;
    refused.setMerge(library().document("C"), {{"n", 3}});
    // The first write of this batch would be allowed by itself. The one into mallory's area must
    // bring down the whole batch, so C may not appear in alice's library either.
    refused.setMerge(library("mallory").document("C"), {{"n", 3}});
    const auto error = failure(documents.commit(refused));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), CloudDocumentsError::Code::PermissionDenied);
    EXPECT_FALSE(await(documents.getDocument(library().document("C"))).exists());
}

TEST_P(CloudDocumentsTest, AUserReachesOnlyTheirOwnAreaAndReadsSettings)
{
    // Bob's document exists; Alice must not see or change it.
    signIn("bob");
    // Written as bob, since alice's write to the same place is one of the refused cases below.
    await(documents.setMerge(library("bob").document("B1"), {{"pkey", "secret"}}));
    // Users may read settings but not write them, so the document is put there with administrator
    // rights.
    await(backend->setMergeAsAdministrator(CloudDocuments::collection("settings").document("keys"),
                                           {{"MSFT_API_KEY", "k"}}));
    signIn("alice");

    struct Case {
        const char *name;
        // A function rather than a task, so that the request starts inside the loop, under its own
        // trace, and not while the table is being built.
        std::function<QCoro::Task<>()> operation;
        bool allowed;
    };
    // These helpers copy their argument into the closure they return, since the reference passed
    // in is gone by the time the case runs. The closure itself stays in the table while its
    // coroutine runs.
    auto read = [this](CloudDocumentReference reference) {
        return [this, reference]() -> QCoro::Task<> { co_await documents.getDocument(reference); };
    };
    auto query = [this](CloudQuery query) {
        return [this, query]() -> QCoro::Task<> { co_await documents.getDocuments(query); };
    };
    auto write = [this](CloudDocumentReference reference) {
        const CloudFields fields{{"x", 1}};
        return [this, reference, fields]() -> QCoro::Task<> { co_await documents.setMerge(reference, fields); };
    };
    auto remove = [this](CloudDocumentReference reference) {
        return [this, reference]() -> QCoro::Task<> { co_await documents.deleteDocument(reference); };
    };
    const auto settings = CloudDocuments::collection("settings");
    // The pkey query asks for the very value bob stored: it has to be refused, not answered with
    // an empty list.
    const Case cases[] = {
        {"own user document", read(userDocument()), true},
        {"own library write", write(library().document("A")), true},
        {"other user's document", read(library("bob").document("B1")), false},
        {"other user's collection", query(library("bob")), false},
        {"other user's pkey query", query(library("bob").whereEqualTo("pkey", "secret")), false},
        {"other user's write", write(library("bob").document("B1")), false},
        {"other user's delete", remove(library("bob").document("B1")), false},
        {"other user's user document", write(userDocument("bob")), false},
        {"list of users", query(CloudDocuments::collection("users")), false},
        {"settings read", query(settings), true},
        {"settings document read", read(settings.document("keys")), true},
        {"settings write", write(settings.document("keys")), false},
        {"another top-level collection", write(CloudDocuments::collection("public").document("p")), false},
        {"a path that climbs", read(CloudDocumentReference(QStringList{"users", "alice", "library", ".."})), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = failure(c.operation());
        EXPECT_EQ(!error.has_value(), c.allowed) << (error ? error->description().toStdString() : "");
        // The climbing path has to fail, but its error code is left open; the other refusals must
        // be PermissionDenied. The case is recognised by its name, so renaming it means changing
        // this line too.
        if (error && c.allowed == false && QByteArray(c.name) != "a path that climbs") {
            EXPECT_EQ(error->code(), CloudDocumentsError::Code::PermissionDenied);
        }
    }

    // Back as the owner, to see that the refused write and delete left the document untouched.
    signIn("bob");
    EXPECT_EQ(await(documents.getDocument(library("bob").document("B1"))).fields().value("pkey"), CloudValue("secret"));

    auth.setCurrentUser(std::nullopt);
    const auto signedOut = failure(documents.getDocument(userDocument()));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->code(), CloudDocumentsError::Code::PermissionDenied);
    // The wording belongs to the embedded backend, so the emulator is held to the error code
    // alone.
    if (GetParam() == test::CloudBackendKind::Embedded) {
        EXPECT_TRUE(signedOut->description().contains("no user is signed in"));
    }
}

TEST_P(CloudDocumentsTest, ListenersFollowCommittedChangesUntilRemoved)
{
    const auto reference = userDocument().collection("checkerSettings").document("main");
    QList<std::optional<CloudDocumentSnapshot>> documentEvents;
    // The callbacks fill local lists by reference. Both registrations are declared after their
    // lists and are therefore destroyed before them.
    auto documentRegistration = documents.addDocumentListener(reference, [&](const auto &snapshot, const auto &error) {
        EXPECT_FALSE(error);
        documentEvents.append(snapshot);
    });
    QList<QStringList> collectionEvents;
    const auto words = userDocument().collection("checkerIgnoreWords");
    auto queryRegistration = documents.addQueryListener(words, [&](const auto &snapshot, const auto &error) {
        EXPECT_FALSE(error);
        QStringList ids;
        for (const auto &document : snapshot->documents)
            ids.append(document.documentId());
        collectionEvents.append(ids);
    });
    // Nothing is called inline.
    EXPECT_TRUE(documentEvents.isEmpty());
    // The first event reports the current state: a document that does not exist yet and an empty
    // collection.
    ASSERT_TRUE(test::spinUntil([&] { return documentEvents.size() == 1 && collectionEvents.size() == 1; }));
    EXPECT_FALSE(documentEvents.first()->exists());
    EXPECT_TRUE(collectionEvents.first().isEmpty());

    await(documents.setMerge(reference, {{"isEnabled", false}}));
    documents.setMergeWithoutWaiting(words.document("w1"),
                                     {{"word", "teh"}, {"createdAt", CloudValue::serverTimestamp()}});
    // There was one write for each listener. Counts of exactly two show that the document's write
    // did not also reach the listener on the words, nor the other way round.
    ASSERT_TRUE(test::spinUntil([&] { return documentEvents.size() == 2 && collectionEvents.size() == 2; }));
    EXPECT_EQ(documentEvents.last()->fields(), (CloudFields{{"isEnabled", false}}));
    EXPECT_EQ(collectionEvents.last(), QStringList{"w1"});

    // A write elsewhere calls neither.
    await(documents.setMerge(library().document("A"), {{"pkey", "k"}}));
    documentRegistration.remove();
    // Overwriting the registration with an empty one has to end the listening just as remove()
    // does.
    queryRegistration = CloudListenerRegistration();
    // Both writes hit places that were being listened to a moment ago, so a listener that had
    // survived would report them.
    await(documents.setMerge(reference, {{"isEnabled", true}}));
    await(documents.deleteDocument(words.document("w1")));
    // There is no condition to wait for when nothing should happen, so two turns give a late
    // callback its chance to show up.
    test::spinOnce();
    test::spinOnce();
    EXPECT_EQ(documentEvents.size(), 2);
    EXPECT_EQ(collectionEvents.size(), 2);
}

TEST_P(CloudDocumentsTest, AListenerOnAnotherUsersAreaGetsOneError)
{
    int calls = 0;
    std::optional<CloudDocumentsError> reported;
    auto registration = documents.addQueryListener(library("bob"), [&](const auto &snapshot, const auto &error) {
        ++calls;
        EXPECT_FALSE(snapshot);
        reported = error;
    });
    ASSERT_TRUE(test::spinUntil([&] { return calls > 0; }));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->code(), CloudDocumentsError::Code::PermissionDenied);
    // Bob may read this area, and his write changes the collection the listener asked for. A
    // listener still alive after its error would now be called again, and calls would exceed 1.
    signIn("bob");
    await(documents.setMerge(library("bob").document("B1"), {{"pkey", "x"}}));
    test::spinOnce();
    test::spinOnce();
    EXPECT_EQ(calls, 1);
}

TEST_P(CloudDocumentsTest, FieldReaderTellsAbsentFromMistyped)
{
    const CloudFields fields{{"text", "a"},
                             {"null", CloudValue()},
                             {"number", 3},
                             {"whole", 4.0},
                             {"half", 4.5},
                             {"uuid", "not-a-uuid"},
                             {"tags", CloudValue::Array{"a", 1}}};
    const CloudFieldReader reader(fields);
    EXPECT_EQ(reader.optionalString("text"), "a");
    // A stored null and a missing field both read as no value through the optional readers. The
    // required readers below turn both into errors.
    EXPECT_EQ(reader.optionalString("null"), std::nullopt);
    EXPECT_EQ(reader.optionalString("missing"), std::nullopt);
    EXPECT_EQ(reader.optionalInteger("number"), 3);
    // A double is accepted as an integer when it has no fraction: 4.0 reads as 4, while 4.5 is
    // among the errors below.
    EXPECT_EQ(reader.optionalInteger("whole"), 4);

    struct Case {
        const char *name;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"string as timestamp", [&] { reader.optionalTimestamp("text"); }},
        {"fraction as integer", [&] { reader.optionalInteger("half"); }},
        {"integer as string", [&] { reader.optionalString("number"); }},
        {"text that is no UUID", [&] { reader.optionalUuid("uuid"); }},
        {"array with a number", [&] { reader.optionalStringList("tags"); }},
        {"missing required", [&] { reader.requiredString("missing"); }},
        {"null required", [&] { reader.requiredInteger("null"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read();
            // Reached when the read did not throw. An exception of another type would leave the
            // loop and fail the test.
            ADD_FAILURE() << "no decoding error";
        } catch (const CloudDocumentsError &error) {
            EXPECT_EQ(error.code(), CloudDocumentsError::Code::Decoding);
        }
    }
}

TEST_P(CloudDocumentsTest, FaultInjectionFailsDelaysAndDrops)
{
    FaultInjectingCloudDocuments faults(documents);
    // Constructing the wrapper also makes it the shared instance, so code that asks for
    // CloudDocuments::shared() meets the injected faults too.
    EXPECT_EQ(&CloudDocuments::shared(), &faults);

    // The 1 lets one commit pass before the failure: the first batch goes through and the second
    // gets the error.
    faults.failNext(FaultInjectingCloudDocuments::Operation::Commit, 1);
    CloudWriteBatch first;
    first.setMerge(library().document("A"), {{"n", 1}});
    CloudWriteBatch second;
    second.setMerge(library().document("B"), {{"n", 2}});
    second.setMerge(library().document("C"), {{"n", 3}});
    EXPECT_FALSE(failure(faults.commit(first)));
    const auto injected = failure(faults.commit(second));
    ASSERT_TRUE(injected);
    EXPECT_EQ(injected->code(), CloudDocumentsError::Code::Unavailable);
    // The sizes cover batches that were really committed, so the refused batch of two is absent
    // and the library holds just A.
    EXPECT_EQ(faults.committedBatchSizes(), QList<qsizetype>{1});
    EXPECT_EQ(await(faults.getDocuments(library())).documents.size(), 1);

    // Applies to one write: D is lost and E goes through.
    faults.dropNextUnawaitedWrites();
    faults.setMergeWithoutWaiting(library().document("D"), {{"n", 4}});
    faults.setMergeWithoutWaiting(library().document("E"), {{"n", 5}});
    // E was sent after D, so once E can be read, the absence of D means it was dropped and is not
    // merely late.
    ASSERT_TRUE(test::spinUntil([&] { return await(faults.getDocument(library().document("E"))).exists(); }));
    EXPECT_FALSE(await(faults.getDocument(library().document("D"))).exists());

    faults.delayNext(FaultInjectingCloudDocuments::Operation::GetDocument, std::chrono::milliseconds(150));
    QElapsedTimer timer;
    timer.start();
    await(faults.getDocument(library().document("A")));
    // The bound is 10 ms below the injected delay, which leaves room for a timer that fires
    // slightly early.
    EXPECT_GE(timer.elapsed(), 140);
}

// The binary's own list decides which backends the cases above run on, and the name function puts
// the backend into the test names.
INSTANTIATE_TEST_SUITE_P(Backends, CloudDocumentsTest, ::testing::ValuesIn(test::cloudBackendsOfThisBinary()),
                         test::cloudBackendName);

} // namespace
