/*
 * Asks in a message box whether to go on with a sign-in from a link, and answers true only when
 * the Sign In button was clicked.
 */
#include "Quillbox/app/SignInLinkDialog.h"

#include <QCoroSignal>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace quillbox {

SignInLinkDialog::SignInLinkDialog(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<bool> SignInLinkDialog::confirmSignIn()
{
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::Warning, tr("Sign in from a link?"),
        tr("A link asks Quillbox to sign in to an account. If it is not the account used here, the library, "
           "history and activity on this computer are replaced by that account's."),
        QMessageBox::NoButton);
    box->setInformativeText(tr("Sign in only if you started the sign-in on the Quillbox website yourself."));
    const QPushButton *signIn = box->addButton(tr("Sign In"), QMessageBox::AcceptRole);
    // Cancel is the default button, so a careless Enter refuses.
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    box->open();
    co_await qCoro(box.data(), &QDialog::finished);
    // The pointer turns null if the box is destroyed during the wait, which counts as a refusal.
    if (!box)
        co_return false;
    const bool confirmed = box->clickedButton() == signIn;
    box->deleteLater();
    co_return confirmed;
}

} // namespace quillbox
