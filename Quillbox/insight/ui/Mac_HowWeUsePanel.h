#pragma once

#include "Quillbox/insight/model/Mac_HowWeUseChat.h"

#include <QColor>
#include <QWidget>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace quillbox {

class AIGatewayService;
class Mac_HowWeUseBubble;
class Mac_MainViewModel;
class StyledButton;

// The Explain chat under the input card: the view model's conversation as bubbles, newest in view,
// and a field for follow-up questions ("Ask a follow-up...", sent with "Send" or Return). Each showing
// with an empty conversation asks how native speakers use the source text. Close clears the view
// model's showHowWeUsePanel; a running reply goes on writing into the view model.
class Mac_HowWeUsePanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_HowWeUsePanel)

public:
    static constexpr int maximumConversationHeight = 280;

    Mac_HowWeUsePanel(Mac_MainViewModel &viewModel, AIGatewayService &service, QColor accentColor,
                      QWidget *parent = nullptr);
    ~Mac_HowWeUsePanel() override;

    Mac_HowWeUseChat &chat() { return m_chat; }
    QList<Mac_HowWeUseBubble *> bubbles() const { return m_bubbles; }
    QLineEdit *input() const { return m_input; }
    StyledButton *sendButton() const { return m_send; }
    QScrollArea *conversation() const { return m_conversation; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void syncBubbles();
    void syncDraft();
    void scrollToNewest();

    Mac_MainViewModel &m_viewModel;
    Mac_HowWeUseChat m_chat;
    QColor m_accentColor;
    QScrollArea *m_conversation;
    QVBoxLayout *m_rows;
    QList<Mac_HowWeUseBubble *> m_bubbles;
    QLineEdit *m_input;
    StyledButton *m_send;
};

} // namespace quillbox
