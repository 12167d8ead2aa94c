#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace quillbox {

class Mac_LibraryViewModel;
class StyledButton;

// The source or the target of the detail pane: the language label over the selectable text, with
// Speak and Copy beside it that show and take clicks only while the pointer is over the block or
// one of them has the keyboard; Tab reaches them while they are not shown.
class LibraryDetailTextBlock : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LibraryDetailTextBlock)

public:
    struct Block {
        // "source-" or "target-" and the entry's id, the view model's hover key.
        QString id;
        QString label;
        QString text;
        bool isPrimary = false;
    };

    LibraryDetailTextBlock(Mac_LibraryViewModel &viewModel, Block block, QWidget *parent = nullptr);

    QLabel *textLabel() const { return m_text; }
    StyledButton *speakButton() const { return m_speak; }
    StyledButton *copyButton() const { return m_copy; }
    bool areActionsShown() const;

Q_SIGNALS:
    // Speak or Copy was pressed (onSpeak, onCopy).
    void speakRequested();
    void copyRequested();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshHover();
    void applyColors();

    Mac_LibraryViewModel &m_viewModel;
    Block m_block;
    QLabel *m_label;
    QLabel *m_text;
    StyledButton *m_speak;
    StyledButton *m_copy;
    bool m_actionsShown = false;
};

} // namespace quillbox
