/*
 * Keeps the list of custom rules in step with the followed account's documents. Adding, saving and
 * removing only write to the cloud; the list itself changes when the listener answers, through
 * applySnapshot(), or when the account state is cleared. Attaching to an account also starts a
 * one-time seeding of the sample rules, guarded by a marker field in the user's document. The
 * enabled rules leave here as prompt lines.
 */
#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"

#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/persistence/Record.h"
#include "Quillbox/store/CloudUserArea.h"

#include <QCoreApplication>
#include <QUuid>

#include <algorithm>

namespace quillbox {

Mac_CheckerCustomRulesStore::Mac_CheckerCustomRulesStore(CloudAuth &auth, CloudDocuments &documents, QObject *parent)
    : CheckerCloudStore(auth, documents, parent)
{
    // Called from this constructor because, while the base is being constructed, virtual calls
    // would not yet reach the overrides of listen(), didAttach() and clearAccountState() here.
    start();
}

Mac_CheckerCustomRulesStore::~Mac_CheckerCustomRulesStore() = default;

Mac_CheckerCustomRulesStore &Mac_CheckerCustomRulesStore::shared()
{
    static QPointer<Mac_CheckerCustomRulesStore> instance;
    if (!instance)
        instance = new Mac_CheckerCustomRulesStore(CloudAuth::shared(), CloudDocuments::shared(),
                                                   QCoreApplication::instance());
    return *instance;
}

CloudCollectionReference Mac_CheckerCustomRulesStore::rulesCollection(const QString &uid)
{
    return CloudUserArea::collection(uid, QStringLiteral("checkerCustomRules"));
}

const QList<Mac_CheckerCustomRule> &Mac_CheckerCustomRulesStore::sampleRules()
{
    // The ids are fixed, so writing the samples again for an account addresses the same two
    // documents and makes no duplicates.
    static const QList<Mac_CheckerCustomRule> samples{
        {QStringLiteral("sample-lowercase-start"), tr("Allow lowercase at the start of a sentence"),
         tr("Don't flag a lowercase letter when it begins a sentence."), false, std::nullopt, true},
        {QStringLiteral("sample-missing-period"), tr("Allow missing period at the end"),
         tr("Don't flag a missing . ! ? at the end of a line or the text."), false, std::nullopt, true},
    };
    return samples;
}

QList<Mac_CheckerCustomRule> Mac_CheckerCustomRulesStore::userRules() const
{
    return m_userRules;
}

bool Mac_CheckerCustomRulesStore::canAdd() const
{
    return m_userRules.size() < maximumRules;
}

void Mac_CheckerCustomRulesStore::add(const NewRule &rule)
{
    const std::optional<QString> &uid = followedUid();
    if (!uid || !canAdd())
        return;
    // Trimming comes before the cut, so outer white space does not use up the limit: two spaces
    // and 80 characters keep all 80.
    const QString name = leadingGraphemes(trimmedWhiteSpaceAndLineBreaks(rule.name), maximumNameLength);
    if (name.isEmpty())
        return;
    // The values follow the order of the struct's members. Swapping name and instruction, or the
    // two flags, would still compile.
    const Mac_CheckerCustomRule added{
        Record::uuidText(QUuid::createUuid()),
        name,
        leadingGraphemes(trimmedWhiteSpaceAndLineBreaks(rule.instruction), maximumInstructionLength),
        true,
        QDateTime::currentDateTimeUtc(),
        false,
    };
    // The list is not touched here, so canAdd() does not count the new rule until the listener has
    // reported it.
    save(added, *uid);
}

void Mac_CheckerCustomRulesStore::save(const Mac_CheckerCustomRule &rule, const QString &uid)
{
    // The id is the document's name: one with a "/" would address another document.
    if (!isValidCloudId(rule.id) || !isValidCloudId(uid))
        return;
    documents().setMergeWithoutWaiting(rulesCollection(uid).document(rule.id), rule.toFields());
}

void Mac_CheckerCustomRulesStore::remove(const Mac_CheckerCustomRule &rule)
{
    const std::optional<QString> &uid = followedUid();
    if (!uid || !isValidCloudId(rule.id))
        return;
    documents().deleteDocumentWithoutWaiting(rulesCollection(*uid).document(rule.id));
}

// A rule named "Tone" with the instruction "Stay formal" gives "Tone: Stay formal"; with one part
// empty the other stands alone, and with both empty there is no line.
QStringList Mac_CheckerCustomRulesStore::enabledInstructions() const
{
    if (!isSignedIn())
        return {};
    QStringList lines;
    for (const Mac_CheckerCustomRule &rule : m_userRules) {
        if (!rule.enabled)
            continue;
        const QString name = trimmedWhiteSpaceAndLineBreaks(rule.name);
        const QString instruction = trimmedWhiteSpaceAndLineBreaks(rule.instruction);
        QString line;
        if (name.isEmpty())
            line = instruction;
        else if (instruction.isEmpty())
            line = name;
        else
            line = name + QStringLiteral(": ") + instruction;
        // The limit is 80 + 2 + 200 = 282, so a rule made by add() fits whole; only longer texts
        // that were stored some other way are cut.
        line = leadingGraphemes(line, maximumPromptLineLength);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

CloudListenerRegistration Mac_CheckerCustomRulesStore::listen(const QString &uid)
{
    return documents().addQueryListener(
        rulesCollection(uid),
        [self = QPointer<Mac_CheckerCustomRulesStore>(this), uid](const std::optional<CloudQuerySnapshot> &snapshot,
                                                                  const std::optional<CloudDocumentsError> &) {
            // An answer for an account the store no longer follows changes nothing.
            if (!self || !self->isFollowing(uid))
                return;
            // A listener error leaves the list empty until the next answer.
            QList<Mac_CheckerCustomRule> rules;
            if (snapshot) {
                for (const CloudDocumentSnapshot &document : snapshot->documents) {
                    // A document that does not read as a rule is skipped on its own; the others
                    // stay listed.
                    if (std::optional<Mac_CheckerCustomRule> rule
                        = Mac_CheckerCustomRule::fromFields(document.fields()))
                        rules.append(std::move(*rule));
                }
            }
            self->applySnapshot(std::move(rules));
        });
}

// The task is not awaited: seeding goes on by itself while the listener works.
void Mac_CheckerCustomRulesStore::didAttach(const QString &uid)
{
    seedSamplesIfNeeded(QPointer<Mac_CheckerCustomRulesStore>(this), uid);
}

void Mac_CheckerCustomRulesStore::applySnapshot(QList<Mac_CheckerCustomRule> rules)
{
    // Ids break ties, so the order does not depend on how the documents arrived. An undated sample
    // comes first, then a rule from January, then one from March.
    std::stable_sort(rules.begin(), rules.end(), [](const Mac_CheckerCustomRule &a, const Mac_CheckerCustomRule &b) {
        // An undated rule counts as the distant past.
        if (a.createdAt.has_value() != b.createdAt.has_value())
            return !a.createdAt.has_value();
        // Both rules are dated or both undated by now, so b has a date whenever a does.
        if (a.createdAt && *a.createdAt != *b.createdAt)
            return *a.createdAt < *b.createdAt;
        return a.id < b.id;
    });
    setUserRules(std::move(rules));
    // Sent for each snapshot, even when setUserRules() found the list unchanged and stayed silent.
    notifyChange();
}

// Static, with its arguments taken by value, because the store can be destroyed while the read is
// awaited; the coroutine keeps its own copies and looks at self again afterwards.
QCoro::Task<> Mac_CheckerCustomRulesStore::seedSamplesIfNeeded(QPointer<Mac_CheckerCustomRulesStore> self, QString uid)
{
    const std::optional<CloudUser> user = self->currentUser();
    if (!user || user->uid() != uid || user->isAnonymous())
        co_return;
    CloudDocuments &documents = self->documents();
    CloudDocumentSnapshot userDocument;
    try {
        userDocument = co_await documents.getDocument(CloudUserArea::userDocument(uid));
    } catch (const CloudDocumentsError &) {
        // The next attach tries again.
        co_return;
    }
    // The samples belong to the account the read was for, and only while the store follows it.
    if (!self || !self->isFollowing(uid))
        co_return;
    const CloudValue seeded = userDocument.fields().value(QString::fromLatin1(seededField));
    // Only a stored true counts as seeded; a missing field or one of another type leads to writing
    // the samples.
    if (seeded.type() == CloudValue::Type::Boolean && seeded.toBool())
        co_return;
    self->writeSamples(uid);
}

void Mac_CheckerCustomRulesStore::writeSamples(const QString &uid)
{
    for (const Mac_CheckerCustomRule &sample : sampleRules())
        save(sample, uid);
    // The marker is written after the samples. Since it stays, a sample the user deletes later is
    // not written again.
    documents().setMergeWithoutWaiting(CloudUserArea::userDocument(uid),
                                       CloudFields{{QString::fromLatin1(seededField), true}});
}

void Mac_CheckerCustomRulesStore::clearAccountState()
{
    // Nothing of the account that went stays listed, used or written until the next one answers.
    setUserRules({});
}

void Mac_CheckerCustomRulesStore::setUserRules(QList<Mac_CheckerCustomRule> rules)
{
    if (m_userRules == rules)
        return;
    m_userRules = std::move(rules);
    Q_EMIT userRulesChanged();
}

} // namespace quillbox
