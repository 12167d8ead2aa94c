#pragma once

#include <QWidget>

namespace quillbox {

class AppState;
class Mac_MainViewModel;
class StyledButton;

// The input card's panel pills: Improve and Explain, each opening its panel under the text and
// closing the other. Both are disabled while the source text is empty (spaces count as text).
class Mac_SectionActionsView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SectionActionsView)

public:
    Mac_SectionActionsView(Mac_MainViewModel &viewModel, AppState &appState, QWidget *parent = nullptr);
    ~Mac_SectionActionsView() override;

    void toggleImprovePanel();
    void toggleHowWeUsePanel();

    StyledButton *improvePill() const { return m_improvePill; }
    StyledButton *explainPill() const { return m_explainPill; }

private:
    void refresh();

    Mac_MainViewModel &m_viewModel;
    AppState &m_appState;
    StyledButton *m_improvePill;
    StyledButton *m_explainPill;
};

} // namespace quillbox
