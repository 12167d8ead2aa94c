#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace quillbox {

// The text inputs of the writing-assistant pages: a single line (a QLineEdit) or several (a
// QPlainTextEdit), borderless on a rounded window-coloured field outlined by a hairline. The text
// never holds more than maximumLength user-perceived characters: typing past it does nothing and a
// pasted text keeps its beginning.
class SettingsTextField : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SettingsTextField)

public:
    struct Options {
        QString placeholder;
        qsizetype maximumLength = 0;
        bool multiLine = false;
    };

    explicit SettingsTextField(Options options, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // The input inside: exactly one of the two is set.
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_editor; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString &text);
    // Return in a single-line field.
    void returnPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void enforceLimit();
    void applyColors();

    Options m_options;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_editor = nullptr;
};

} // namespace quillbox
