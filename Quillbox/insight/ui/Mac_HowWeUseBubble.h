#pragma once

#include "Quillbox/translator/model/Mac_HowWeUseMessage.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace quillbox {

class Mac_TypingDotsView;

// One bubble of the Explain chat: the typing dots while its answer is pending, else its text as inline
// Markdown. Links show as their plain text and nothing in a bubble can be opened.
class Mac_HowWeUseBubble : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_HowWeUseBubble)

public:
    static constexpr qreal maximumWidth = 435.2;

    Mac_HowWeUseBubble(const Mac_HowWeUseMessage &message, QColor accentColor, QWidget *parent = nullptr);

    void setMessage(const Mac_HowWeUseMessage &message);
    const Mac_HowWeUseMessage &message() const { return m_message; }
    QLabel *textLabel() const { return m_text; }
    Mac_TypingDotsView *typingDots() const { return m_dots; }

    // The bubble's rich text: the Markdown's runs, every character escaped, so no markup or link of
    // the answer's own survives.
    static QString richText(const QString &markdown);

    // As wide as the text's longest line needs, up to the maximum width.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    Mac_HowWeUseMessage m_message;
    QColor m_accentColor;
    QLabel *m_text;
    Mac_TypingDotsView *m_dots;
};

} // namespace quillbox
