#pragma once

#include "Quillbox/shell/Mac_RegularWindowID.h"

#include <QWidget>

#include <functional>

class QTextEdit;
class QVBoxLayout;

namespace quillbox {

class AppState;
class Mac_HowWeUsePanel;
class Mac_MainViewModel;
class Mac_SectionActionsView;
class Mac_SpellingAndGrammar;
class StyledButton;

// Where the user enters the text to translate: the editor with its placeholder and clear button on
// a glass chip, then the Translate button (also Ctrl+Return), Paste, the tone pill and the panel
// pills, a divider, and below it the place of the Improve and Explain panels. Nothing here
// translates by itself: Translate calls onTranslate.
class Mac_InputCardView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_InputCardView)

public:
    static constexpr auto translationStyleKey = "translationStyle";
    static constexpr auto defaultTranslationStyle = "Friendly";
    // How long an opening panel takes to fade in.
    static constexpr int panelFadeMilliseconds = 180;

    struct Actions {
        // Opens a regular window by its identity and fronts it (the camera's image window).
        std::function<void(Mac_RegularWindowID)> openWindow;
    };

    Mac_InputCardView(Mac_MainViewModel &viewModel, AppState &appState, Actions actions, QWidget *parent = nullptr);
    ~Mac_InputCardView() override;

    // The stored tone of the next translation, "Friendly" unless the user chose another.
    static QString translationStyle();

    void clearInput();
    void pasteFromClipboard();
    void toggleTonePopover();
    bool showTonePopover() const { return m_showTonePopover; }
    void setShowTonePopover(bool show);
    // The tone pill's frame in the popup's coordinates.
    QRectF tonePillFrame() const;

    QTextEdit *editor() const { return m_editor; }
    StyledButton *translateButton() const { return m_translateButton; }
    StyledButton *pasteButton() const { return m_pasteButton; }
    StyledButton *clearButton() const { return m_clearButton; }
    StyledButton *tonePill() const { return m_tonePill; }
    Mac_SectionActionsView *sectionActions() const { return m_sectionActions; }
    // Where the Improve and Explain panels go, under the divider: the one the view model's flags ask
    // for, made when it opens and let go when it closes.
    QVBoxLayout *panelSlot() const { return m_panelSlot; }
    Mac_SpellingAndGrammar *improvePanel() const { return m_improvePanel; }
    Mac_HowWeUsePanel *howWeUsePanel() const { return m_howWeUsePanel; }

Q_SIGNALS:
    // The tone dropdown's open flag changed; the popup's overlay follows.
    void tonePopoverChanged(bool open);
    // Clearing the input asks for the alternatives and the analysis to go, before the text goes
    // (onClearAdditionalHelp: the view model's resetResults).
    void clearAdditionalHelpRequested();
    // The translate button or its shortcut, while there is text (onTranslate).
    void translateRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();
    void editorTextChanged();
    void sourceTextChanged(const QString &text);
    void refresh();
    void fitEditorHeight();
    void translate();
    void syncPanels();
    void removePanel(QWidget *panel);

    Mac_MainViewModel &m_viewModel;
    AppState &m_appState;
    Actions m_actions;
    bool m_showTonePopover = false;
    QString m_sourceText;
    QTextEdit *m_editor;
    StyledButton *m_clearButton;
    StyledButton *m_translateButton;
    StyledButton *m_pasteButton;
    StyledButton *m_tonePill;
    Mac_SectionActionsView *m_sectionActions;
    QWidget *m_divider;
    QVBoxLayout *m_panelSlot;
    // The open panel's; null once it closed (it is deleted later).
    Mac_SpellingAndGrammar *m_improvePanel = nullptr;
    Mac_HowWeUsePanel *m_howWeUsePanel = nullptr;
};

} // namespace quillbox
