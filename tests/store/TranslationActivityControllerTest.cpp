/*
 * Checks the hourly translation counters in the local store and in the cloud, for each cloud
 * backend the binary offers. recordActivity raises the local count, while the matching cloud
 * increment runs on its own, so the tests poll the cloud until the expected total arrives. In the
 * other direction syncActivitiesWithCloud pulls the cloud counters into the local store. The
 * controller's cloud calls pass through a wrapper that counts them and can make one fail, whereas
 * the tests' own reads and writes go to the backend beneath it and leave those counts alone.
 */
#include "Quillbox/store/TranslationActivityController.h"
#include "Quillbox/platform/cloud/CloudFieldReader.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/TranslationActivity.h"
#include "support/CloudTestBackend.h"
#include "support/FakeCloudAuth.h"
#include "support/FaultInjectingCloudDocuments.h"
#include "support/ManualClock.h"
#include "support/RecordingErrorReporter.h"
#include "support/SpinUntil.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <ctime>
#include <map>

using namespace quillbox;
using quillbox::test::FaultInjectingCloudDocuments;
using Operation = quillbox::test::FaultInjectingCloudDocuments::Operation;

namespace {

// The texts end in Z and so name moments in UTC, whatever zone the machine is set to.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Counters by "dayKey_hour".
using Counts = std::map<QString, qint64>;

// Runs on each backend of the binary.
class TranslationActivityControllerTest : public ::testing::TestWithParam<test::CloudBackendKind>
{
protected:
    // The local store starts empty also when tests share a process.
    TranslationActivityControllerTest()
    {
        CoreDataController::wipeUserScopedData();
        signIn(QStringLiteral("alice"));
    }

    // Skipping happens here, after the constructor and the members have already been set up, so
    // creating a backend must also work where it is then not used.
    void SetUp() override { QUILLBOX_SKIP_UNAVAILABLE_CLOUD_BACKEND(GetParam()); }

    // Replaces the current user directly, without running a sign-in.
    void signIn(const QString &uid, bool anonymous = false)
    {
        auth.setCurrentUser(CloudUser(uid, std::nullopt, anonymous));
    }

    // The keys have the form of the cloud's document ids, with no leading zero in the hour
    // (2025-03-07_9), so one expected map serves for both sides.
    Counts localCounts() const
    {
        Counts counts;
        for (const TranslationActivity &row : CoreDataController::viewContext().fetch<TranslationActivity>().objects)
            counts[row.dayKey.value_or(QString()) + QLatin1Char('_') + QString::number(row.hour)] = row.count;
        return counts;
    }
    std::optional<TranslationActivity> localCounter(const QString &dayKey, int hour) const
    {
        const QList<TranslationActivity> found
            = CoreDataController::viewContext()
                  .fetch<TranslationActivity>(FetchRequest().where("dayKey", dayKey).where("hour", hour))
                  .objects;
        return found.isEmpty() ? std::nullopt : std::optional<TranslationActivity>(found.constFirst());
    }
    CloudCollectionReference activity(const QString &uid = QStringLiteral("alice")) const
    {
        return CloudDocuments::collection("users").document(uid).collection("translationActivity");
    }
    // Reads from the backend itself, so polling neither adds to the counted calls nor uses up a
    // planned failure.
    QList<CloudDocumentSnapshot> cloudDocuments(const QString &uid = QStringLiteral("alice"))
    {
        return QCoro::waitFor(documents.getDocuments(activity(uid))).documents;
    }
    // A document without a readable count shows up as -1, which cannot be mistaken for a real
    // count of zero.
    Counts cloudCounts(const QString &uid = QStringLiteral("alice"))
    {
        Counts counts;
        for (const CloudDocumentSnapshot &document : cloudDocuments(uid))
            counts[document.documentId()] = CloudFieldReader(document.fields()).optionalInteger("count").value_or(-1);
        return counts;
    }
    // The increments run on their own; waits until the cloud holds the expected total. Generous: on
    // a loaded machine a networked backend takes a while for a hundred commits.
    bool cloudTotalReaches(qint64 total, const QString &uid = QStringLiteral("alice"))
    {
        return test::spinUntil(
            [&] {
                qint64 sum = 0;
                for (const auto &[key, count] : cloudCounts(uid))
                    sum += count;
                // The sum must match exactly, and at least as many writes as increments must have
                // gone through the wrapper. Its call count runs through the whole test, so a test
                // that starts over with a new total has to clear it.
                return sum == total && faults.callCount(Operation::SetMerge) >= total;
            },
            std::chrono::seconds(30));
    }
    // Returns when the local part is done; the cloud may still be behind.
    void record(TranslationActivityController &controller, const QDateTime &date)
    {
        QCoro::waitFor(controller.recordActivity(date));
    }

    // Starts at a fixed noon, so dates taken from the clock can be predicted.
    test::ManualClock clock{utc("2025-03-07T12:00:00Z")};
    test::RecordingErrorReporter reporter;
    test::FakeCloudAuth auth;
    // The lines from here on depend on each other in this order: the backend owns the database,
    // and the wrapper refers to it. They are destroyed in reverse, so the wrapper goes first.
    std::unique_ptr<test::CloudTestBackend> backend = test::CloudTestBackend::create(GetParam());
    CloudDocuments &documents = backend->documents();
    FaultInjectingCloudDocuments faults{documents};
};

TEST_P(TranslationActivityControllerTest, CountsPerLocalDayAndHourAcrossMidnightAndDaylightSavingChanges)
{
    struct Case {
        const char *name;
        const char *zone;
        QList<QDateTime> translations;
        Counts expected;
    };
    // Tokyo is nine hours ahead of UTC, so 15:00Z is midnight there. In Berlin 00:59Z on 30 March
    // is 01:59, and one minute later the clock shows 03:00, so hour 2 gets no counter. On 26
    // October 00:30Z and 01:30Z both read 02:30, so the two translations share one counter.
    const Case cases[] = {
        {"midnight in Tokyo",
         "Asia/Tokyo",
         {utc("2025-03-07T14:59:00Z"), utc("2025-03-07T15:00:00Z")},
         {{"2025-03-07_23", 1}, {"2025-03-08_0", 1}}},
        {"midnight in UTC",
         "UTC",
         {utc("2025-03-07T23:59:59Z"), utc("2025-03-08T00:00:00Z")},
         {{"2025-03-07_23", 1}, {"2025-03-08_0", 1}}},
        {"one hour twice", "UTC", {utc("2025-03-07T09:00:00Z"), utc("2025-03-07T09:59:00Z")}, {{"2025-03-07_9", 2}}},
        {"spring forward skips 02:00 in Berlin",
         "Europe/Berlin",
         {utc("2025-03-30T00:59:00Z"), utc("2025-03-30T01:00:00Z")},
         {{"2025-03-30_1", 1}, {"2025-03-30_3", 1}}},
        {"fall back repeats 02:00 in Berlin",
         "Europe/Berlin",
         {utc("2025-10-26T00:30:00Z"), utc("2025-10-26T01:30:00Z")},
         {{"2025-10-26_2", 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoreDataController::wipeUserScopedData();
        // The wipe above clears the local rows but not the cloud, so each case gets a user of its
        // own, such as midnight-in-Tokyo, and starts with an empty cloud area.
        const QString uid = QString::fromLatin1(c.name).replace(' ', '-');
        signIn(uid);
        TranslationActivityController controller{QTimeZone(c.zone)};
        for (const QDateTime &date : c.translations)
            record(controller, date);
        EXPECT_EQ(localCounts(), c.expected);
        qint64 total = 0;
        for (const auto &[key, count] : c.expected)
            total += count;
        ASSERT_TRUE(cloudTotalReaches(total, uid));
        EXPECT_EQ(cloudCounts(uid), c.expected);
        // Otherwise the writes of this case would count towards the number the next one waits for.
        faults.clearCalls();
    }
}

TEST_P(TranslationActivityControllerTest, TheTimeZoneIsTheOneCurrentWhenTheControllerIsMade)
{
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library take up the changed variable; setting it alone need not have an effect.
    tzset();
    // Made while Tokyo is set; the change to New York below must not reach it.
    TranslationActivityController controller;
    qputenv("TZ", "America/New_York");
    tzset();
    // 15:00Z is midnight of the 8th in Tokyo but 10:00 on the 7th in New York, so the day and the
    // hour both show which zone is in use.
    EXPECT_EQ(controller.dayKey(utc("2025-03-07T15:00:00Z")), QStringLiteral("2025-03-08"));
    EXPECT_EQ(controller.hour(utc("2025-03-07T15:00:00Z")), 0);
    EXPECT_EQ(controller.hour(utc("2025-03-07T14:59:00Z")), 23);
    qputenv("TZ", previous);
    tzset();
}

TEST_P(TranslationActivityControllerTest, SignedOutAndAnonymousTranslationsAreNotCounted)
{
    TranslationActivityController controller{QTimeZone::utc()};
    auth.setCurrentUser(std::nullopt);
    record(controller, clock.now());
    signIn(QStringLiteral("alice"), true);
    record(controller, clock.now());
    // Gives an increment that was started by mistake the chance to reach the wrapper before the
    // calls are counted.
    test::spinOnce();
    EXPECT_TRUE(localCounts().empty());
    // Nothing may be sent at all, not even a read.
    EXPECT_EQ(faults.callCount(Operation::Any), 0);
}

TEST_P(TranslationActivityControllerTest, TheFirstIncrementCreatesTheDocumentAndTheNextKeepsItsCreationDate)
{
    TranslationActivityController controller{QTimeZone::utc()};
    const QDateTime first = utc("2025-03-07T09:10:00Z");
    const QDateTime second = utc("2025-03-07T09:40:00Z");
    record(controller, first);
    // Waits for the first increment to arrive before recording the second; if both were under way
    // together, it would not be certain which of them creates the document.
    ASSERT_TRUE(cloudTotalReaches(1));
    record(controller, second);
    ASSERT_TRUE(cloudTotalReaches(2));

    const QList<CloudDocumentSnapshot> stored = cloudDocuments();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].documentId(), QStringLiteral("2025-03-07_9"));
    // Kept in a variable so that the fields stay alive as long as the reader that is built from
    // them.
    const CloudFields fields = stored[0].fields();
    const CloudFieldReader reader(fields);
    EXPECT_EQ(reader.optionalString("dayKey"), QStringLiteral("2025-03-07"));
    EXPECT_EQ(reader.optionalInteger("hour"), 9);
    // The first translation sets the creation date and the second moves only the update date.
    EXPECT_EQ(reader.optionalDate("createdAt"), first);
    EXPECT_EQ(reader.optionalDate("updatedAt"), second);
    const std::optional<TranslationActivity> local = localCounter("2025-03-07", 9);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->count, 2);
    EXPECT_EQ(local->updatedAt, second);
}

TEST_P(TranslationActivityControllerTest, AHundredConcurrentIncrementsThroughTwoControllersAllCount)
{
    TranslationActivityController first{QTimeZone::utc()};
    TranslationActivityController second{QTimeZone::utc()};
    const QDateTime date = utc("2025-03-07T09:30:00Z");
    // The tasks are collected first and waited for afterwards, so an increment is not held back
    // until the one before has finished. Even numbers go to the first controller and odd ones to
    // the second, fifty each.
    std::vector<QCoro::Task<>> running;
    for (int i = 0; i < 100; ++i)
        running.push_back((i % 2 ? second : first).recordActivity(date));
    for (QCoro::Task<> &task : running)
        QCoro::waitFor(std::move(task));
    ASSERT_TRUE(cloudTotalReaches(100));
    // Two increments that read the same old value and both wrote it back plus one would leave less
    // than 100 here.
    EXPECT_EQ(cloudCounts(), (Counts{{"2025-03-07_9", 100}}));
    EXPECT_EQ(localCounts(), (Counts{{"2025-03-07_9", 100}}));
}

TEST_P(TranslationActivityControllerTest, APullReplacesCountsAndKeepsCountersTheCloudLacks)
{
    TranslationActivityController controller{QTimeZone::utc()};
    // The local count of 7 meets a cloud count of 5 below. The pull must end at 5, so it neither
    // adds the two up to 12 nor keeps the larger one.
    TranslationActivityController::upsertLocalActivity("2025-03-07", 9, controller.activityContext(), true, 7,
                                                       std::nullopt, std::nullopt, controller.logger());
    // This counter has no document in the cloud, and the pull must leave it as it is.
    TranslationActivityController::upsertLocalActivity("2025-03-06", 4, controller.activityContext(), true, 3,
                                                       std::nullopt, std::nullopt, controller.logger());
    const QDateTime cloudUpdated = utc("2025-03-07T09:45:00Z");
    QCoro::waitFor(documents.setMerge(
        activity().document("2025-03-07_9"),
        {{"dayKey", "2025-03-07"}, {"hour", 9}, {"count", 5}, {"updatedAt", CloudValue::timestamp(cloudUpdated)}}));
    // Exists only in the cloud and has no update date, so the pull has to create the row and
    // supply that date itself.
    QCoro::waitFor(documents.setMerge(activity().document("2025-03-08_1"),
                                      {{"dayKey", "2025-03-08"},
                                       {"hour", 1},
                                       {"count", 2},
                                       {"createdAt", CloudValue::timestamp(utc("2020-01-01T00:00:00Z"))}}));
    // Moves the clock away from the time of the setup, so that 12:05 can only be the moment of the
    // pull.
    clock.advance(std::chrono::minutes(5));

    QCoro::waitFor(controller.syncActivitiesWithCloud());

    EXPECT_EQ(localCounts(), (Counts{{"2025-03-06_4", 3}, {"2025-03-07_9", 5}, {"2025-03-08_1", 2}}));
    EXPECT_EQ(localCounter("2025-03-07", 9)->updatedAt, cloudUpdated);
    const TranslationActivity created = *localCounter("2025-03-08", 1);
    // The creation hook's date, not the document's; the pull's moment where the document has none.
    EXPECT_NE(created.createdAt, utc("2020-01-01T00:00:00Z"));
    EXPECT_EQ(created.updatedAt, clock.now());
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_P(TranslationActivityControllerTest, APullStopsAtTheFirstDocumentItCannotRead)
{
    TranslationActivityController controller{QTimeZone::utc()};
    // Documents come in id order.
    QCoro::waitFor(
        documents.setMerge(activity().document("2025-03-07_1"), {{"dayKey", "2025-03-07"}, {"hour", 1}, {"count", 1}}));
    QCoro::waitFor(
        documents.setMerge(activity().document("2025-03-07_2"), {{"dayKey", "2025-03-07"}, {"hour", 2}, {"count", 2}}));
    // Has no count and so cannot be read as a counter. The fourth document is complete but comes
    // after it, and so shows whether the pull goes on.
    QCoro::waitFor(documents.setMerge(activity().document("2025-03-07_3"), {{"dayKey", "2025-03-07"}, {"hour", 3}}));
    QCoro::waitFor(
        documents.setMerge(activity().document("2025-03-07_4"), {{"dayKey", "2025-03-07"}, {"hour", 4}, {"count", 4}}));

    testing::internal::CaptureStdout();
    QCoro::waitFor(controller.syncActivitiesWithCloud());
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

    // What was read before the bad document is kept, and the fourth is not reached.
    EXPECT_EQ(localCounts(), (Counts{{"2025-03-07_1", 1}, {"2025-03-07_2", 2}}));
    // One line break means one log line: the failure is logged once for the pull, not again for
    // the documents left over.
    EXPECT_EQ(console.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(
        console.startsWith(QStringLiteral("BX: [TranslationActivityController] - ERROR: syncActivitiesWithCloud: ")))
        << console.toStdString();
    EXPECT_EQ(reporter.reports().size(), 1);
}

TEST_P(TranslationActivityControllerTest, AFailedCloudIncrementIsLoggedAndTheLocalCountStands)
{
    TranslationActivityController controller{QTimeZone::utc()};
    // Has to be set before the translation is recorded, because the increment may be sent at once.
    faults.failNext(Operation::SetMerge);
    record(controller, utc("2025-03-07T09:30:00Z"));
    // The failure comes from a task that recordActivity does not wait for, so its report may
    // arrive later.
    ASSERT_TRUE(test::spinUntil([&] { return !reporter.reports().isEmpty(); }));
    EXPECT_TRUE(reporter.reports()[0].message.startsWith(QStringLiteral("[\"sendActivityIncrementToFirestore: ")));
    // The local count is not taken back when the cloud refuses the increment, so the two sides
    // differ by one here.
    EXPECT_EQ(localCounts(), (Counts{{"2025-03-07_9", 1}}));
    EXPECT_TRUE(cloudCounts().empty());
}

} // namespace

// Runs each test once for each backend kind in the list; cloudBackendName supplies the part of the
// test name that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Backends, TranslationActivityControllerTest,
                         ::testing::ValuesIn(test::cloudBackendsOfThisBinary()), test::cloudBackendName);
