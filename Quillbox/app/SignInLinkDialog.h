#pragma once

#include "Quillbox/store/SignInConfirmation.h"

#include <QObject>

namespace quillbox {

// The question before a sign-in link the program did not ask for is taken: a plain message box
// that says what signing in does to the data on this computer.
class SignInLinkDialog : public QObject, public SignInConfirmation
{
    Q_OBJECT
    Q_DISABLE_COPY(SignInLinkDialog)

public:
    explicit SignInLinkDialog(QObject *parent = nullptr);

    QCoro::Task<bool> confirmSignIn() override;
};

} // namespace quillbox
