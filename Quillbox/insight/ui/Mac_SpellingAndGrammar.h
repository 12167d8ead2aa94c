#pragma once

#include <QWidget>

class QHBoxLayout;

namespace quillbox {

class AIGatewayService;
class Mac_MainViewModel;
class Mac_SpellingAndGrammarModel;

// The Improve panel under the input card: asks once per opening for a rewrite of the source text and
// shows it with its changes (Apply writes it into the source text), or the failure with Try Again, or
// the loader while it waits. Every way out clears the view model's showImprovePanel; the popup removes
// the panel then. Hiding it cancels the request and announces disappeared().
class Mac_SpellingAndGrammar : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SpellingAndGrammar)

public:
    Mac_SpellingAndGrammar(Mac_MainViewModel &viewModel, AIGatewayService &service, QWidget *parent = nullptr);
    ~Mac_SpellingAndGrammar() override;

    Mac_SpellingAndGrammarModel &model() const { return *m_model; }

Q_SIGNALS:
    // The popup scrolls to the top at its next showing after this.
    void disappeared();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    QWidget *makeHeader(QWidget *parent);
    QWidget *makeResult(QWidget *parent);
    QWidget *makeError(QWidget *parent);
    QHBoxLayout *buttonRow(QWidget *primary, QWidget *parent);

    Mac_SpellingAndGrammarModel *m_model;
    QWidget *m_content = nullptr;
};

} // namespace quillbox
