#pragma once

#include <QCoroTask>

namespace quillbox {

// Asks the user before a sign-in link the program did not ask for is taken: signing in to another
// account replaces the local library with that account's. The app shell installs a dialog; tests
// install an answer.
class SignInConfirmation
{
public:
    virtual ~SignInConfirmation() = default;

    // True when the user chose to sign in.
    virtual QCoro::Task<bool> confirmSignIn() = 0;
};

} // namespace quillbox
