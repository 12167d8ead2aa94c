#pragma once

#include "Quillbox/core/Logger.h"
#include "Quillbox/platform/cloud/CloudDocumentReference.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace quillbox {

class StoreContext;

// Completed translations counted per local day and hour, for a signed-in (not anonymous) user:
// locally in TranslationActivity rows and in users/{uid}/translationActivity/{dayKey}_{hour}.
// The day key ("yyyy-MM-dd", Gregorian, ASCII digits) and the hour come from the time zone that
// was current when the controller was made. All of it runs on the GUI thread.
class TranslationActivityController
{
public:
    explicit TranslationActivityController(QTimeZone timeZone = QTimeZone::systemTimeZone());
    TranslationActivityController(const TranslationActivityController &) = delete;
    TranslationActivityController &operator=(const TranslationActivityController &) = delete;
    virtual ~TranslationActivityController();

    static TranslationActivityController &shared();

    const Logger &logger() const;
    const QTimeZone &timeZone() const;
    QString dayKey(const QDateTime &date) const;
    qint16 hour(const QDateTime &date) const;
    // A context of its own on the store, made on first use and kept.
    StoreContext &activityContext();

    // Adds one to the local counter of the date's hour, then starts the cloud increment without
    // waiting for it; nothing happens without a signed-in, non-anonymous user.
    virtual QCoro::Task<> recordActivity(QDateTime date);
    // Replaces the local counts with the cloud's, document by document; deletes nothing. Stops at
    // the first document that cannot be read, or whose numbers the local record cannot hold.
    virtual QCoro::Task<> syncActivitiesWithCloud();

    // Adds to (or, with replace, sets) the counter of that day and hour and saves; a failure is
    // logged and rolled back. The created date only fills a counter that has none; "now" is the
    // shared scheduler's.
    static void upsertLocalActivity(const QString &dayKey, qint16 hour, StoreContext &context, bool replace,
                                    qint32 count, const std::optional<QDateTime> &createdAt,
                                    const std::optional<QDateTime> &updatedAt, const Logger &logger);
    // Adds one to the cloud counter with the database's own increment, so concurrent writers
    // never lose a count; createdAt is written only when the document was missing.
    static QCoro::Task<> sendActivityIncrementToFirestore(QString dayKey, qint16 hour, QDateTime date, Logger logger);

    static CloudDocumentReference activityDocument(const QString &uid, const QString &dayKey, qint16 hour);

private:
    Logger m_logger;
    QTimeZone m_timeZone;
    std::unique_ptr<StoreContext> m_activityContext;
};

} // namespace quillbox
