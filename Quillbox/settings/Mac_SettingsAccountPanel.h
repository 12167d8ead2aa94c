#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QVBoxLayout;

namespace quillbox {

class AuthenticationViewModel;
class Mac_SettingsRow;
class SettingsAlert;

// The account settings: who is signed in, with sign-out and account deletion behind a
// confirmation; or, for a signed-out (or anonymous) user, the invitation to sign in. Confirming
// the deletion deletes the user's cloud data and account, then signs out; when a step fails the
// user stays signed in and the row says what failed.
class Mac_SettingsAccountPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SettingsAccountPanel)

public:
    explicit Mac_SettingsAccountPanel(AuthenticationViewModel &authViewModel, QWidget *parent = nullptr);
    ~Mac_SettingsAccountPanel() override;

    bool isSignedIn() const;
    void signOut();
    // Opens the confirmation; its destructive button runs confirmDeletion().
    void showDeleteAccountAlert();
    void confirmDeletion();

    // The open confirmation; nullptr when none is.
    SettingsAlert *deleteAccountAlert() const;
    bool isDeleting() const;
    // What failed in the last deletion; empty when nothing did.
    QString deletionError() const;
    // The alert that shows it; nullptr once closed.
    SettingsAlert *deletionFailureAlert() const;

Q_SIGNALS:
    void deletionFinished(bool deleted);

private:
    QCoro::Task<> deleteAccount();
    QWidget *accountSection(QWidget *parent);
    void rebuild();
    void showDeletionFailure();

    AuthenticationViewModel &m_authViewModel;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    Mac_SettingsRow *m_deleteRow = nullptr;
    QPointer<SettingsAlert> m_deleteAlert;
    QPointer<SettingsAlert> m_failureAlert;
    bool m_isDeleting = false;
    QString m_deletionError;
};

} // namespace quillbox
