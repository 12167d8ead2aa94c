/*
 * Counts translations per local hour, in the local store and in the signed-in user's cloud area. A
 * recorded date is turned into a day key and an hour, which pick both the local row and the cloud
 * document. Recording saves the local row first and then starts a cloud increment that runs on its
 * own. The pull goes the other way and overwrites local counts with the cloud's. Both directions
 * write local rows through one upsert on a context the controller keeps, so a failed change is
 * rolled back before the context is used again.
 */
#include "Quillbox/store/TranslationActivityController.h"

#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/cloud/CloudDocuments.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/CloudTranslationActivity.h"
#include "Quillbox/store/CloudUserArea.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/TranslationActivity.h"

#include <limits>

namespace quillbox {

namespace {

const QString activityCollection = QStringLiteral("translationActivity");

// Adds in 64 bits and clamps to the 32-bit range, so a full counter stays full instead of
// wrapping: 2147483647 + 1 gives 2147483648, which is stored as 2147483647.
qint32 saturatedSum(qint32 stored, qint32 added)
{
    const qint64 sum = qint64(stored) + qint64(added);
    return qint32(std::clamp<qint64>(sum, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

TranslationActivityController::TranslationActivityController(QTimeZone timeZone)
    : m_logger(QStringLiteral("TranslationActivityController"))
    , m_timeZone(std::move(timeZone))
{
}

// Defined here, where StoreContext is a complete type; the header only declares it, and destroying
// the unique_ptr needs the full definition.
TranslationActivityController::~TranslationActivityController() = default;

// The instance is created on the first call and never deleted, so no destructor runs for it at
// program exit.
TranslationActivityController &TranslationActivityController::shared()
{
    static TranslationActivityController *const controller = new TranslationActivityController;
    return *controller;
}

const Logger &TranslationActivityController::logger() const
{
    return m_logger;
}

const QTimeZone &TranslationActivityController::timeZone() const
{
    return m_timeZone;
}

// Converts to the controller's zone before taking the date, so the key can differ from the date's
// own day: 23:30 UTC on 5 March 2024 in a zone two hours ahead gives "2024-03-06". The zero
// padding makes keys of four-digit years sort by date.
QString TranslationActivityController::dayKey(const QDateTime &date) const
{
    // QDate is Gregorian whatever the user's calendar; the digits are written here, not by a locale.
    const QDate day = date.toTimeZone(m_timeZone).date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

// Must use the same zone as dayKey, or the pair would name an hour that never was; the 23:30 UTC
// example gives hour 1 of the following day.
qint16 TranslationActivityController::hour(const QDateTime &date) const
{
    return qint16(date.toTimeZone(m_timeZone).time().hour());
}

// The persistent container is not touched until the first call, so constructing a controller does
// not need the store.
StoreContext &TranslationActivityController::activityContext()
{
    if (!m_activityContext)
        m_activityContext = std::make_unique<StoreContext>(CoreDataController::persistentContainer());
    return *m_activityContext;
}

// The id is built from day and hour alone, so all of a user's writers for one hour meet on one
// document. The hour is not padded: "2024-03-06" and 1 give "2024-03-06_1".
CloudDocumentReference TranslationActivityController::activityDocument(const QString &uid, const QString &dayKey,
                                                                       qint16 hour)
{
    return CloudUserArea::collection(uid, activityCollection)
        .document(dayKey + QLatin1Char('_') + QString::number(hour));
}

QCoro::Task<> TranslationActivityController::recordActivity(QDateTime date)
{
    const std::optional<CloudUser> user = CloudAuth::shared().currentUser();
    if (!user || user->isAnonymous())
        co_return;
    // Key and hour are worked out once and passed to both writes, so the local row and the cloud
    // document stand for the same hour.
    const QString key = dayKey(date);
    const qint16 hourOfDay = hour(date);
    upsertLocalActivity(key, hourOfDay, activityContext(), false, 1, date, date, m_logger);
    // Sent whether or not the local save succeeded; nobody waits for it.
    sendActivityIncrementToFirestore(key, hourOfDay, date, m_logger);
}

// Each document is upserted and saved on its own, so rows written before a failure stay when the
// pull stops early.
QCoro::Task<> TranslationActivityController::syncActivitiesWithCloud()
{
    const std::optional<CloudUser> user = CloudAuth::shared().currentUser();
    if (!user)
        co_return;
    CloudQuerySnapshot snapshot;
    std::optional<QString> failure;
    try {
        auto reading
            = CloudDocuments::shared().getDocuments(CloudUserArea::collection(user->uid(), activityCollection));
        snapshot = co_await reading;
    } catch (const CloudDocumentsError &error) {
        failure = error.description();
    }
    if (failure) {
        m_logger.logAndReport(QStringLiteral("syncActivitiesWithCloud: ") + *failure);
        co_return;
    }
    // One unreadable document ends the whole pull; the ones after it are not looked at.
    for (const CloudDocumentSnapshot &document : std::as_const(snapshot.documents)) {
        CloudTranslationActivity activity;
        try {
            activity = CloudTranslationActivity::fromFields(document.fields());
        } catch (const CloudDocumentsError &error) {
            m_logger.logAndReport(QStringLiteral("syncActivitiesWithCloud: ") + error.description());
            co_return;
        }
        // A counter the local record cannot hold ends the pull like an unreadable one.
        if (activity.hour < 0 || activity.hour > 23 || activity.count < 0
            || activity.count > std::numeric_limits<qint32>::max()) {
            m_logger.logAndReport(QStringLiteral("syncActivitiesWithCloud: ") + document.reference().path()
                                  + QStringLiteral(" holds an hour or count out of range"));
            co_return;
        }
        // The range check above makes both narrowing casts lossless. Passing true for replace sets
        // the count rather than adding it, so pulling the same document twice does not double it.
        upsertLocalActivity(activity.dayKey, qint16(activity.hour), activityContext(), true, qint32(activity.count),
                            activity.createdAt, activity.updatedAt, m_logger);
    }
}

// Finds the row by day and hour, inserts one if there is none, then changes and saves it. With a
// stored count of 5, adding 1 gives 6, while replace with 7 gives 7.
void TranslationActivityController::upsertLocalActivity(const QString &dayKey, qint16 hour, StoreContext &context,
                                                        bool replace, qint32 count,
                                                        const std::optional<QDateTime> &createdAt,
                                                        const std::optional<QDateTime> &updatedAt, const Logger &logger)
{
    const FetchResult<TranslationActivity> found = context.fetch<TranslationActivity>(
        FetchRequest().where(QStringLiteral("dayKey"), dayKey).where(QStringLiteral("hour"), int(hour)).limitedTo(1));
    if (found.error) {
        // A failed look-up must not fall through to the insert: an empty result would then pass
        // for a missing row and could create a second counter for the hour.
        logger.logAndReport(QStringLiteral("upsertLocalActivity: ") + found.error->localizedDescription());
        context.rollback();
        return;
    }
    TranslationActivity activity;
    if (found.objects.isEmpty())
        context.insert(activity);
    else
        activity = found.objects.constFirst();
    const QDateTime now = Scheduler::shared().now();
    activity.dayKey = dayKey;
    activity.hour = hour;
    activity.count = replace ? count : saturatedSum(activity.count, count);
    // A creation date already on the row wins over the given one, whereas updatedAt is overwritten
    // each time.
    if (!activity.createdAt)
        activity.createdAt = createdAt ? *createdAt : now;
    activity.updatedAt = updatedAt ? *updatedAt : now;
    context.update(activity);
    if (const std::optional<StoreError> error = context.save()) {
        logger.logAndReport(QStringLiteral("upsertLocalActivity: ") + error->localizedDescription());
        // The context outlives this call, so a change that failed to save is dropped here rather
        // than left pending for the next save.
        context.rollback();
    }
}

// Parameters are taken by value because the coroutine goes on after recordActivity has returned;
// references to the caller's locals would dangle after the first suspension.
QCoro::Task<> TranslationActivityController::sendActivityIncrementToFirestore(QString dayKey, qint16 hour,
                                                                              QDateTime date, Logger logger)
{
    const std::optional<CloudUser> user = CloudAuth::shared().currentUser();
    if (!user)
        co_return;
    // The user is fixed in the reference before the first wait, so the read and the write address
    // the same account even if the sign-in changes in between.
    const CloudDocumentReference reference = activityDocument(user->uid(), dayKey, hour);
    std::optional<QString> failure;
    try {
        auto reading = CloudDocuments::shared().getDocument(reference);
        const CloudDocumentSnapshot existing = co_await reading;
        CloudFields fields{
            {QStringLiteral("dayKey"), dayKey},
            {QStringLiteral("hour"), qint64(hour)},
            // Even a writer that found no document increments: two first writers then count 2, not 1.
            {QStringLiteral("count"), CloudValue::increment(1)},
            {QStringLiteral("updatedAt"), CloudValue::timestamp(date)},
        };
        // The read serves only to decide this field; the count does not depend on it. Leaving
        // createdAt out of a merge keeps the value the document already has.
        if (!existing.exists())
            fields.insert(QStringLiteral("createdAt"), CloudValue::timestamp(date));
        auto writing = CloudDocuments::shared().setMerge(reference, std::move(fields));
        co_await writing;
    } catch (const CloudDocumentsError &error) {
        failure = error.description();
    }
    if (failure)
        logger.logAndReport(QStringLiteral("sendActivityIncrementToFirestore: ") + *failure);
}

} // namespace quillbox
