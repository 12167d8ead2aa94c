#pragma once

#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/shell/Mac_RegularWindowID.h"
#include "Quillbox/translator/model/FocusFieldEnum.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QTextEdit;

namespace quillbox {

class AppState;
class AuthenticationViewModel;
class Mac_InputCardView;
class Mac_LanguageSelectorRow;
class Mac_MainViewModel;
class Mac_PopupOverlayLayer;
class Mac_ResultsSection;
class Mac_ToneDropdown;
class RecentLanguageStore;
class SpeechSynthesizer;

// The translator popup's root: the language row, the input card and the results in one scrolling
// column on the translator surface, 560 wide and as tall as its content between 360 and 700. It
// owns the view model, and it is the only place a translation starts: the input card's Translate
// and a language dropdown closing with a changed language.
class Mac_MainView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_MainView)

public:
    static constexpr int popupWidth = 560;
    static constexpr int minimumPopupHeight = 360;
    static constexpr int maximumPopupHeight = 700;

    // What the application object hands its popup.
    struct Environment {
        AppState *appState = nullptr;
        // Where the recently used languages are weighed.
        RecentLanguageStore *modelContext = nullptr;
        // Opens a regular window by its identity and fronts it.
        std::function<void(Mac_RegularWindowID)> openWindow;
        // The speech service; the system's unless given another.
        std::unique_ptr<SpeechSynthesizer> speechSynthesizer;
    };

    explicit Mac_MainView(Environment environment, QWidget *parent = nullptr);
    ~Mac_MainView() override;

    // The popup's height for a column of that natural height.
    static int popupHeight(int contentHeight);

    void translateWithStyle();
    void syncImageTargetLanguage();
    // Runs each time the popup is shown: the image language, the focus in the editor and, while
    // the application state asks for it, the column back at its top. Never translates.
    void refreshOnShow();
    void openSettings();
    void openLibrary();
    void quitApp();
    // The popup's focus state: the text field that has the keyboard focus, none when no field has it.
    std::optional<FocusFieldEnum> focusedField() const { return m_focusedField; }
    void setFocusedField(std::optional<FocusFieldEnum> field);

    Mac_MainViewModel &viewModel() const;
    Mac_LanguageSelectorRow *languageSelectorRow() const { return m_languageRow; }
    Mac_InputCardView *inputCard() const { return m_inputCard; }
    Mac_ResultsSection *resultsSection() const { return m_results; }
    Mac_PopupOverlayLayer *overlayLayer() const { return m_overlayLayer; }
    // Shown while the input card's tone flag is on.
    Mac_ToneDropdown *toneDropdown() const;
    QScrollArea *scrollArea() const { return m_scrollArea; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Each time the popup is shown: hands the view model its model context and refreshes on the next turn.
    void setUpOnAppear();
    void viewModelTextChanged();
    void measureContent();
    void syncToneDropdown(bool open);

    Environment m_environment;
    std::unique_ptr<Mac_MainViewModel> m_viewModel;
    std::unique_ptr<AuthenticationViewModel> m_authViewModel;
    std::unique_ptr<SpeechSynthesizer> m_speechSynthesizer;
    QWidget *m_surface;
    QScrollArea *m_scrollArea;
    QWidget *m_column;
    Mac_LanguageSelectorRow *m_languageRow;
    Mac_InputCardView *m_inputCard;
    // The input card's editor, whose focus the focus state follows.
    QTextEdit *m_editor = nullptr;
    Mac_ResultsSection *m_results;
    QPointer<CloudAuth> m_auth;
    CloudAuth::ListenerHandle m_authListener = 0;
    Mac_PopupOverlayLayer *m_overlayLayer;
    QPointer<Mac_ToneDropdown> m_toneDropdown;
    // Where the keyboard was when the tone dropdown opened: it goes back there when the dropdown closes with it.
    QPointer<QWidget> m_focusBeforeToneDropdown;
    std::optional<FocusFieldEnum> m_focusedField;
    int m_contentHeight = 0;
    bool m_measurePending = false;
    QString m_sourceText;
    std::optional<QString> m_sourceCode;
    std::optional<QString> m_targetCode;
};

} // namespace quillbox
