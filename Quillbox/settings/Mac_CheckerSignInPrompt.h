#pragma once

#include "Quillbox/settings/SettingsCard.h"

namespace quillbox {

class Mac_SignInOptionsView;

// The card a signed-out user sees in place of the writing-assistant settings: why an account is
// needed, and the sign-in button.
class Mac_CheckerSignInPrompt : public SettingsCard
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerSignInPrompt)

public:
    explicit Mac_CheckerSignInPrompt(QWidget *parent = nullptr);

    Mac_SignInOptionsView *signInButton() const { return m_signIn; }
    // The card leaves room around it within the page.
    QRectF cardRect() const override;

private:
    Mac_SignInOptionsView *m_signIn;
};

} // namespace quillbox
