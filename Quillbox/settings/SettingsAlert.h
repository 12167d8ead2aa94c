#pragma once

#include <QDialog>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QTextBrowser;
class QVBoxLayout;

namespace quillbox {

// The settings window's alerts and small dialogs: a title, a message, optional longer details
// (release notes) and a row of buttons. Every button closes the alert after buttonClicked, its action.
class SettingsAlert : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(SettingsAlert)

public:
    enum class Role { cancel, normal, primary, destructive };

    explicit SettingsAlert(QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString message() const;
    void setMessage(const QString &message);
    // Plain text; none hides the details.
    QString details() const;
    void setDetails(const QString &details);

    // A control of the caller's below the texts (a list to choose from); taken over by the alert.
    void setAccessory(QWidget *accessory);

    QAbstractButton *addButton(const QString &text, Role role);
    void removeButtons();
    // The button with that text; nullptr when there is none.
    QAbstractButton *button(const QString &text) const;
    QStringList buttonTexts() const;

Q_SIGNALS:
    // The button was pressed; the alert closes once its listeners have run.
    void buttonClicked(QAbstractButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    QLabel *m_title;
    QLabel *m_message;
    QTextBrowser *m_details;
    QVBoxLayout *m_layout;
    QHBoxLayout *m_buttons;
    QList<QAbstractButton *> m_buttonList;
};

} // namespace quillbox
