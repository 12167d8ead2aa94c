#pragma once

#include <QAbstractButton>

namespace quillbox {

// The full-width "Sign in" button shown to a signed-out user: it opens the web sign-in page in the
// browser, which later hands the sign-in back through the program's deep link.
class Mac_SignInOptionsView : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SignInOptionsView)

public:
    explicit Mac_SignInOptionsView(QWidget *parent = nullptr);

    void openSignInPage();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillbox
