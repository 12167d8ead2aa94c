#pragma once

#include "Quillbox/checker/model/CheckerCloudStore.h"
#include "Quillbox/checker/model/Mac_CheckerCustomRule.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>

namespace quillbox {

// The signed-in user's custom rules: one document per rule in users/{uid}/checkerCustomRules,
// followed by a listener, with the two sample rules written once per account (never for an
// anonymous one); the change callback follows every new list. No local copy: signed out, there are
// none. GUI thread only.
class Mac_CheckerCustomRulesStore : public CheckerCloudStore
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerCustomRulesStore)
    Q_PROPERTY(QList<quillbox::Mac_CheckerCustomRule> userRules READ userRules NOTIFY userRulesChanged)

public:
    static constexpr qsizetype maximumRules = 50;
    // In user-perceived characters.
    static constexpr qsizetype maximumNameLength = 80;
    static constexpr qsizetype maximumInstructionLength = 200;
    static constexpr qsizetype maximumPromptLineLength = maximumNameLength + 2 + maximumInstructionLength;
    // The field of users/{uid} that says the samples were written for the account.
    static constexpr auto seededField = "checkerCustomRulesSeeded";

    struct NewRule {
        QString name;
        QString instruction;
    };

    Mac_CheckerCustomRulesStore(CloudAuth &auth, CloudDocuments &documents, QObject *parent = nullptr);
    ~Mac_CheckerCustomRulesStore() override;

    static Mac_CheckerCustomRulesStore &shared();
    static CloudCollectionReference rulesCollection(const QString &uid);
    // "sample-lowercase-start", then "sample-missing-period": disabled, undated, marked as samples.
    static const QList<Mac_CheckerCustomRule> &sampleRules();

    // Oldest first, undated ones (the samples) ahead; equal dates by id.
    QList<Mac_CheckerCustomRule> userRules() const;

    // Fewer than maximumRules rules; the sign-in state is not looked at.
    bool canAdd() const;
    // An enabled rule with a new id, its trimmed name and instruction cut to their limits; it shows
    // up when the listener reports it. Nothing without a user, with a full list or an empty name.
    void add(const NewRule &rule);
    // Writes users/{uid}/checkerCustomRules/{rule.id}; an id that could not name its own document
    // is refused.
    void save(const Mac_CheckerCustomRule &rule, const QString &uid);
    // Deletes the rule's document of the signed-in user.
    void remove(const Mac_CheckerCustomRule &rule);
    // The prompt lines of the enabled rules, for the grammar check's custom rules.
    QStringList enabledInstructions() const;

Q_SIGNALS:
    void userRulesChanged();

protected:
    CloudListenerRegistration listen(const QString &uid) override;
    void clearAccountState() override;
    void didAttach(const QString &uid) override;

private:
    void applySnapshot(QList<Mac_CheckerCustomRule> rules);
    static QCoro::Task<> seedSamplesIfNeeded(QPointer<Mac_CheckerCustomRulesStore> self, QString uid);
    void writeSamples(const QString &uid);
    void setUserRules(QList<Mac_CheckerCustomRule> rules);

    QList<Mac_CheckerCustomRule> m_userRules;
};

} // namespace quillbox
