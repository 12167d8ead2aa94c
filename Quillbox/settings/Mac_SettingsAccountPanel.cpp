/*
 * Builds the account page anew when the state it shows changes, and runs account deletion as a
 * coroutine. rebuild() reads the view model's display name, m_isDeleting and m_deletionError, so
 * these must be set before it is called. Deletion goes from the row through the confirmation alert
 * to confirmDeletion() and deleteAccount(), which ends in a failure alert with the user still
 * signed in, or in a local sign-out. Either ending emits deletionFinished, unless the panel was
 * destroyed meanwhile.
 */
#include "Quillbox/settings/Mac_SettingsAccountPanel.h"

#include "Quillbox/design/AdaptivePalette.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/PlainButtonStyle.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/cloud/CloudDocuments.h"
#include "Quillbox/settings/Mac_SettingsRow.h"
#include "Quillbox/settings/Mac_SignInOptionsView.h"
#include "Quillbox/settings/SettingsAlert.h"
#include "Quillbox/settings/SettingsBlock.h"
#include "Quillbox/settings/SettingsHairline.h"
#include "Quillbox/store/AccountDeletion.h"
#include "Quillbox/store/AuthenticationViewModel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillbox {

Mac_SettingsAccountPanel::Mac_SettingsAccountPanel(AuthenticationViewModel &authViewModel, QWidget *parent)
    : QWidget(parent)
    , m_authViewModel(authViewModel)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // A new name means another account state, so the error of an earlier deletion is dropped
    // before the page is built again.
    connect(&m_authViewModel, &AuthenticationViewModel::displayNameChanged, this, [this]() {
        m_deletionError.clear();
        rebuild();
    });
    rebuild();
}

Mac_SettingsAccountPanel::~Mac_SettingsAccountPanel()
{
    // The alerts are created on the window, not on the panel, so they would otherwise outlive it.
    // An alert that has already closed and deleted itself leaves a null QPointer, and deleting
    // null does nothing.
    delete m_deleteAlert.data();
    delete m_failureAlert.data();
}

SettingsAlert *Mac_SettingsAccountPanel::deletionFailureAlert() const
{
    return m_failureAlert.data();
}

// Puts m_deletionError into the message, so the caller must set it first. An alert still open from
// an earlier failure is replaced.
void Mac_SettingsAccountPanel::showDeletionFailure()
{
    delete m_failureAlert.data();
    m_failureAlert = new SettingsAlert(window());
    m_failureAlert->setAttribute(Qt::WA_DeleteOnClose);
    m_failureAlert->setTitle(tr("Your account was not deleted"));
    m_failureAlert->setMessage(tr("%1 You are still signed in; you can try again.").arg(m_deletionError));
    m_failureAlert->addButton(tr("OK"), SettingsAlert::Role::primary);
    m_failureAlert->open();
}

// An empty display name is what counts as signed out throughout the panel.
bool Mac_SettingsAccountPanel::isSignedIn() const
{
    return !m_authViewModel.displayName().isEmpty();
}

// There is no rebuild here; the page follows through displayNameChanged.
void Mac_SettingsAccountPanel::signOut()
{
    m_authViewModel.signOut();
}

SettingsAlert *Mac_SettingsAccountPanel::deleteAccountAlert() const
{
    return m_deleteAlert.data();
}

bool Mac_SettingsAccountPanel::isDeleting() const
{
    return m_isDeleting;
}

QString Mac_SettingsAccountPanel::deletionError() const
{
    return m_deletionError;
}

void Mac_SettingsAccountPanel::showDeleteAccountAlert()
{
    if (m_isDeleting)
        return;
    // The alert deletes itself on closing, which clears the pointer, so a new one is built for the
    // next request. While it is open, a second request brings up the same alert and does not
    // connect the handler twice.
    if (!m_deleteAlert) {
        m_deleteAlert = new SettingsAlert(window());
        m_deleteAlert->setAttribute(Qt::WA_DeleteOnClose);
        m_deleteAlert->setTitle(tr("Delete your account?"));
        m_deleteAlert->setMessage(
            tr("This permanently deletes your Quillbox account and all data. This cannot be undone."));
        m_deleteAlert->addButton(tr("Cancel"), SettingsAlert::Role::cancel);
        QAbstractButton *remove = m_deleteAlert->addButton(tr("Delete account"), SettingsAlert::Role::destructive);
        // The signal reports whichever button was clicked, so the destructive one is recognised by
        // its pointer; Cancel just closes.
        connect(m_deleteAlert, &SettingsAlert::buttonClicked, this, [this, remove](QAbstractButton *clicked) {
            if (clicked == remove)
                confirmDeletion();
        });
    }
    m_deleteAlert->open();
}

void Mac_SettingsAccountPanel::confirmDeletion()
{
    // Tested again because the account may have changed while the alert was open, and because this
    // method is public and can be called without the alert.
    if (m_isDeleting || !isSignedIn())
        return;
    // The returned task is dropped; the coroutine starts at once and carries on by itself after
    // its first suspension.
    deleteAccount();
}

QCoro::Task<> Mac_SettingsAccountPanel::deleteAccount()
{
    // The panel can be destroyed while the deletion is awaited. The QPointer lives in the
    // coroutine's frame, so it can still be tested afterwards.
    QPointer<Mac_SettingsAccountPanel> self(this);
    m_isDeleting = true;
    m_deletionError.clear();
    // Shows the progress subtitle and disables the sign-out button for the time of the deletion.
    rebuild();
    std::optional<QString> failure;
    try {
        co_await AccountDeletion::deleteSignedInUser(CloudAuth::shared(), CloudDocuments::shared());
    } catch (const AccountDeletion::Failure &error) {
        // Only noted here: members may not be touched until the check of self below.
        failure = error.description();
    }
    if (!self)
        co_return;
    // Cleared before either rebuild() below, which would otherwise show the deletion as still
    // running.
    m_isDeleting = false;
    if (failure) {
        m_deletionError = *failure;
        rebuild();
        showDeletionFailure();
        Q_EMIT deletionFinished(false);
        co_return;
    }
    // The account is gone; what is left is the local data of the user, which signing out wipes.
    m_authViewModel.signOut();
    // Run here as well, so the page is redrawn even if signing out emitted no change of name.
    rebuild();
    Q_EMIT deletionFinished(true);
}

// The "Account" label, then who is signed in with the sign-out button, or the invitation to sign in.
QWidget *Mac_SettingsAccountPanel::accountSection(QWidget *parent)
{
    auto *section = new SettingsBlock(tr("Account"), parent);
    QVBoxLayout *layout = section->stack();

    const ColorScheme scheme = Appearance::of(this);
    if (isSignedIn()) {
        auto *signOutButton = new StyledButton(
            PlainButtonStyle(12.5, FontWeight::semibold),
            ButtonLabel()
                .symbol(QStringLiteral("rectangle.portrait.and.arrow.right"), 13, FontWeight::semibold)
                .color(Palette::danger().resolve(scheme))
                .text(tr("Sign out"), 12.5, FontWeight::semibold)
                .color(Palette::danger().resolve(scheme))
                .spacing(6)
                .padding({10, 0, 10, 0}));
        signOutButton->setFixedHeight(28);
        // Keeps the user from signing out with this button while the account is being deleted.
        signOutButton->setEnabled(!m_isDeleting);
        connect(signOutButton, &QAbstractButton::clicked, this, &Mac_SettingsAccountPanel::signOut);
        layout->addWidget(
            new Mac_SettingsRow({.title = m_authViewModel.displayName(), .trailing = signOutButton}, section));
    } else {
        auto *invitation = new QWidget(section);
        auto *invitationLayout = new QVBoxLayout(invitation);
        invitationLayout->setContentsMargins(20, 4, 20, 10);
        invitationLayout->setSpacing(10);
        auto *hint = new QLabel(tr("Sign in to sync your library across devices."), invitation);
        hint->setFont(Fonts::system(12));
        AdaptivePalette::apply(hint, {{QPalette::WindowText, Palette::textSecondary()}});
        hint->setWordWrap(true);
        invitationLayout->addWidget(hint);
        invitationLayout->addWidget(new Mac_SignInOptionsView(invitation));
        layout->addWidget(invitation);
    }
    return section;
}

void Mac_SettingsAccountPanel::rebuild()
{
    // Later: the old content may hold the button whose click got here.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // This pointer is not cleared when the row is destroyed, and a signed-out page has no delete
    // row, so it is reset before the new page is built.
    m_deleteRow = nullptr;
    m_content = new QWidget(this);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(accountSection(m_content));
    layout->addWidget(new SettingsHairline(12, m_content));
    if (isSignedIn()) {
        layout->addWidget(new SettingsHairline(12, m_content));
        // A running deletion comes first, then a failed one; otherwise the row has no subtitle.
        // The reason for a failure appears in the alert, not here.
        const QString subtitle = m_isDeleting ? tr("Deleting your account…")
            : m_deletionError.isEmpty()       ? QString()
                                              : tr("Your account was not deleted.");
        m_deleteRow = new Mac_SettingsRow({.title = tr("Delete account"),
                                           .subtitle = subtitle,
                                           .tone = Mac_SettingsRow::Tone::destructive,
                                           .hasAction = true},
                                          m_content);
        connect(m_deleteRow, &Mac_SettingsRow::triggered, this, &Mac_SettingsAccountPanel::showDeleteAccountAlert);
        layout->addWidget(m_deleteRow);
    }
    m_layout->addWidget(m_content);
}

} // namespace quillbox
