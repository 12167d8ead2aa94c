/*
 * Drives the sign-in confirmation as a user would: it starts the question, finds the message box
 * among the application's top-level widgets, clicks a button and compares the answer. The helper
 * takes the button choice as a function, so one path serves a click by role and a click on the
 * default button. One dialog object answers three questions in turn.
 */
#include "Quillbox/app/SignInLinkDialog.h"

#include "support/SpinUntil.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace quillbox;

namespace {

QMessageBox *shownBox()
{
    // Hidden widgets are listed here too, so visibility decides which box counts as shown.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

using Choice = std::function<QAbstractButton *(QMessageBox &)>;

Choice buttonWithRole(QMessageBox::ButtonRole role)
{
    return [role](QMessageBox &box) -> QAbstractButton * {
        for (QAbstractButton *button : box.buttons()) {
            if (box.buttonRole(button) == role)
                return button;
        }
        return nullptr;
    };
}

// Asks, lets the check look at the shown box, clicks the chosen button and gives the answer.
std::optional<bool> answer(SignInLinkDialog &dialog, const Choice &choose,
                           const std::function<void(QMessageBox &)> &check = {})
{
    std::optional<bool> result;
    // The references are parameters, not captures: a coroutine keeps its parameters across
    // suspension, while this temporary lambda and its captures would be gone after the statement.
    auto asking = [](SignInLinkDialog &dialog, std::optional<bool> &result) -> QCoro::Task<> {
        result = co_await dialog.confirmSignIn();
    }(dialog, result);
    if (!test::spinUntil([] { return shownBox() != nullptr; }))
        return std::nullopt;
    QMessageBox &box = *shownBox();
    if (check)
        check(box);
    // With no matching button nothing is clicked, and the result can stay empty.
    if (QAbstractButton *button = choose(box))
        button->click();
    test::spinUntil([&] { return result.has_value(); });
    return result;
}

} // namespace

TEST(SignInLinkDialog, NamesTheConsequenceAndSignsInOnlyWhenChosen)
{
    SignInLinkDialog dialog;
    const auto screenshot = [](QMessageBox &box) {
        EXPECT_TRUE(box.text().contains(QStringLiteral("replaced by that account's")));
        QDir().mkpath(QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/app"));
        EXPECT_TRUE(box.grab().save(QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/app/sign-in-link-dialog.png")));
    };
    // An empty optional equals neither true nor false, so an unanswered question fails instead of
    // passing as a refusal.
    EXPECT_EQ(answer(dialog, buttonWithRole(QMessageBox::AcceptRole), screenshot), std::optional(true));
    EXPECT_EQ(answer(dialog, buttonWithRole(QMessageBox::RejectRole)), std::optional(false));
    // Enter on the box presses the default button, which must not sign in.
    EXPECT_EQ(answer(dialog, [](QMessageBox &box) { return box.defaultButton(); }), std::optional(false));
}
