#pragma once

#include "Quillbox/checker/model/Mac_CheckerCustomRule.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillbox {

class CloudAuth;
class Mac_CheckerCustomRulesStore;
class SettingsSwitch;
class SettingsTextField;
class StyledButton;

// The "Custom rules" sub-page: the signed-in user's rules with a switch and a trash button each,
// and the form for a new rule until the store holds its maximum. It keeps no rules of its own: every
// change goes to the store and comes back through the store's list.
class Mac_CheckerCustomRulesView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerCustomRulesView)

public:
    // The authentication service names the user whose rule a switch writes.
    Mac_CheckerCustomRulesView(Mac_CheckerCustomRulesStore &store, CloudAuth &auth, QWidget *parent = nullptr);

    QString newName() const;
    QString newInstruction() const;
    // Each keeps at most the store's limit of user-perceived characters.
    void setNewName(const QString &name);
    void setNewInstruction(const QString &instruction);
    // Room for a rule and a name that is more than white space; the instruction may be empty.
    bool canSubmit() const;
    // Hands both texts to the store as they stand and empties the form, whether or not a rule
    // results; nothing at all while there is no room or no name.
    void submitRule();
    // Writes the rule with the new switch state for the signed-in user; switching a sample on makes
    // it the user's own. Nothing without a user.
    void setRuleEnabled(const Mac_CheckerCustomRule &rule, bool enabled);

    // What the page shows now.
    QList<Mac_CheckerCustomRule> shownRules() const { return m_shownRules; }
    bool showsSignInNotice() const;
    bool showsEmptyText() const;
    bool showsForm() const;
    bool showsCapNotice() const;
    QString capNoticeText() const;
    QString counterText() const;
    SettingsTextField *nameField() const { return m_name; }
    SettingsTextField *instructionEditor() const { return m_instruction; }
    StyledButton *addButton() const { return m_add; }
    // The controls of the rule's row; nullptr when it is not listed.
    SettingsSwitch *ruleSwitch(const QString &ruleId) const;
    StyledButton *removeButton(const QString &ruleId) const;
    bool showsSampleBadge(const QString &ruleId) const;

private:
    QLabel *signInNotice();
    QLabel *capNotice();
    QWidget *rulesList();
    QWidget *addForm();
    void showRules();
    QWidget *ruleRow(const Mac_CheckerCustomRule &rule);
    QWidget *row(const QString &ruleId) const;
    void updateForm();

    Mac_CheckerCustomRulesStore &m_store;
    CloudAuth &m_auth;
    QLabel *m_signInNotice;
    QWidget *m_rules = nullptr;
    QVBoxLayout *m_rulesLayout = nullptr;
    QLabel *m_emptyText;
    QWidget *m_form = nullptr;
    SettingsTextField *m_name;
    SettingsTextField *m_instruction;
    QLabel *m_counter;
    StyledButton *m_add;
    QLabel *m_capNotice;
    QList<Mac_CheckerCustomRule> m_shownRules;
};

} // namespace quillbox
