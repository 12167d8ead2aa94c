#pragma once

#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;

namespace quillbox {

class BXTranslatingLoader;
class Mac_MainViewModel;
class SpeechSynthesizer;
class StyledButton;

// The popup's third row: nothing while a panel is open, the loader until the first streamed text,
// then the result card (the translation with Copy, Speak and Bookmark, and the places of the
// alternatives and the word analysis; a translation that stopped part way says why under its text,
// with no Bookmark), else what went wrong or a short hint. Gateway texts are
// shown as plain text, never as markup.
class Mac_ResultsSection : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_ResultsSection)

public:
    enum class Content { none, loader, resultCard, error, emptyState };
    static constexpr int resultHorizontalInset = 24;
    static constexpr int fadeMilliseconds = 120;

    // hasCurrentUser decides at every refresh whether the Bookmark button is shown.
    Mac_ResultsSection(Mac_MainViewModel &viewModel, SpeechSynthesizer &speechSynthesizer,
                       std::function<bool()> hasCurrentUser, QWidget *parent = nullptr);
    ~Mac_ResultsSection() override;

    // The first rule that holds: a panel is open; translating with no text yet; a text; an error; else the hint.
    static Content chooseContent(const Mac_MainViewModel &viewModel);
    Content content() const { return m_content; }

    void copyTranslation();
    void speakTranslation();
    void toggleSaved();
    // Fades the translation out, replaces it with the chosen text and fades it back in.
    void applyAlternative(const QString &text);
    // Draws the area again from the view model; a sign-in or sign-out calls it too, as it decides the Bookmark button.
    void refresh();

    QLabel *translationLabel() const { return m_translation; }
    QLabel *errorLabel() const { return m_error; }
    // Under a translation that failed after some text arrived, what stopped it.
    QLabel *stoppedLabel() const { return m_stopped; }
    StyledButton *copyButton() const { return m_copyButton; }
    StyledButton *speakButton() const { return m_speakButton; }
    StyledButton *bookmarkButton() const { return m_bookmarkButton; }
    // Where the alternative chips and the word-analysis card go, in that order, under the translation.
    QVBoxLayout *insightSlot() const { return m_insightSlot; }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeResultCard();
    QWidget *makeErrorState();
    QWidget *makeEmptyState();
    void applyColors();
    void fadeTranslation(qreal to);
    void holdLoaderPaint();
    void releaseLoaderPaint();

    Mac_MainViewModel &m_viewModel;
    SpeechSynthesizer &m_speechSynthesizer;
    std::function<bool()> m_hasCurrentUser;
    Content m_content = Content::none;
    // While set, the loader has not stood for a frame yet and the popup holds its next paint.
    Scheduler::TimerId m_loaderPaint = 0;
    bool m_heldPaint = false;
    QWidget *m_none;
    BXTranslatingLoader *m_loader;
    QWidget *m_loaderPage;
    QWidget *m_resultCard;
    QWidget *m_errorState;
    QWidget *m_emptyState;
    QLabel *m_translation;
    QGraphicsOpacityEffect *m_translationOpacity;
    QLabel *m_error;
    QLabel *m_stopped;
    QLabel *m_emptyTitle;
    QLabel *m_emptyHint;
    StyledButton *m_copyButton;
    StyledButton *m_speakButton;
    StyledButton *m_bookmarkButton;
    QVBoxLayout *m_insightSlot;
};

} // namespace quillbox
