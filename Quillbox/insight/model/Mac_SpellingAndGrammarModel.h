#pragma once

#include "Quillbox/core/GrammarResponse.h"
#include "Quillbox/platform/concurrency/TaskHandle.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <optional>

namespace quillbox {

class AIGatewayService;
class Mac_MainViewModel;

// The Improve panel's state and requests: one rewrite of the view model's source text per opening,
// sent with the source language code ("English" while it is left to detection). The request runs as
// long as the panel is shown; a cancelled request's late answer is dropped. GUI thread only.
class Mac_SpellingAndGrammarModel : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_SpellingAndGrammarModel)

public:
    enum class Display { Loading, Result, Error };

    Mac_SpellingAndGrammarModel(Mac_MainViewModel &viewModel, AIGatewayService &service, QObject *parent = nullptr);
    ~Mac_SpellingAndGrammarModel() override;

    static QString failureText();

    QString language() const { return m_language; }
    const std::optional<GrammarResponse> &improveResult() const { return m_improveResult; }
    const std::optional<QString> &improveError() const { return m_improveError; }
    bool isImproving() const { return m_isImproving; }
    // What the panel shows, decided in that order: a rewrite, an error text, the loader, the failure text.
    Display display() const;
    QString errorText() const;

    // On every showing: the first request, or a new one when a hiding cancelled the request shown.
    void requestImproveOnce();
    void runImprove();
    // Writes the text into the source text, then closes the panel.
    void applyRewrite(const QString &text);
    // The loader's Cancel.
    void cancelAndClose();
    // Clears the view model's flag, which hides the panel; a running request stays until it disappears.
    void close();
    // On every hiding: cancels the running request.
    void handleDisappear();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> improve(CancellationToken token);

    Mac_MainViewModel &m_viewModel;
    AIGatewayService &m_service;
    QString m_language;
    std::optional<GrammarResponse> m_improveResult;
    std::optional<QString> m_improveError;
    bool m_isImproving = false;
    bool m_didRequestCorrection = false;
    TaskHandle m_correctionTask;
};

} // namespace quillbox
