/*
 * Drives the grammar request behind the Improve panel. runImprove() clears the last outcome and
 * starts improve(), which stores a result or an error and emits changed(), after which display()
 * gives the new view. The language is fixed at construction, while the source text is read anew by
 * each request.
 */
#include "Quillbox/insight/model/Mac_SpellingAndGrammarModel.h"

#include "Quillbox/core/AIGatewayService.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"

#include <QPointer>

namespace quillbox {

Mac_SpellingAndGrammarModel::Mac_SpellingAndGrammarModel(Mac_MainViewModel &viewModel, AIGatewayService &service,
                                                         QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_service(service)
    , m_language(viewModel.translatedText().source.languageCode().value_or(QStringLiteral("English")))
{
}

Mac_SpellingAndGrammarModel::~Mac_SpellingAndGrammarModel() = default;

QString Mac_SpellingAndGrammarModel::failureText()
{
    return tr("Could not improve text. Try again.");
}

Mac_SpellingAndGrammarModel::Display Mac_SpellingAndGrammarModel::display() const
{
    if (m_improveResult && !m_improveResult->text.isEmpty())
        return Display::Result;
    if (m_improveError)
        return Display::Error;
    // An answer with empty text also ends here as Error, and errorText() then falls back to
    // failureText().
    return m_isImproving ? Display::Loading : Display::Error;
}

QString Mac_SpellingAndGrammarModel::errorText() const
{
    return m_improveError.value_or(failureText());
}

void Mac_SpellingAndGrammarModel::requestImproveOnce()
{
    // A hiding cancels the request; showing the same panel again would otherwise leave the loader up for good.
    const bool wasCutOff = m_isImproving && m_correctionTask.isCancelled();
    // Hiding mid-request leaves m_isImproving true with a cancelled handle, so the next showing
    // asks again. After a finished request the flag is false and the outcome stays.
    if (m_didRequestCorrection && !wasCutOff)
        return;
    m_didRequestCorrection = true;
    runImprove();
}

void Mac_SpellingAndGrammarModel::runImprove()
{
    m_improveResult.reset();
    m_improveError.reset();
    m_isImproving = true;
    m_correctionTask.cancel();
    // Emitted after the resets, so listeners already see Loading.
    Q_EMIT changed();
    m_correctionTask = TaskHandle::start([this](CancellationToken token) { return improve(std::move(token)); });
}

QCoro::Task<> Mac_SpellingAndGrammarModel::improve(CancellationToken token)
{
    const QPointer<Mac_SpellingAndGrammarModel> self(this);
    const QString text = m_viewModel.translatedText().source.text();
    const QString language = m_language;
    const std::optional<GrammarResponse> answer = co_await m_service.checkGrammar(text, language, token);
    // The model may be gone after the await, so self is tested first. A cancelled request must
    // leave m_isImproving alone: requestImproveOnce() reads it, and clearing it would end a newer
    // request's loader.
    if (!self || token.isCancelled())
        co_return;
    m_improveResult = answer;
    m_isImproving = false;
    if (!answer)
        m_improveError = failureText();
    Q_EMIT changed();
}

void Mac_SpellingAndGrammarModel::applyRewrite(const QString &text)
{
    // The whole value is copied and set back with only its source text changed.
    TranslatedText edited = m_viewModel.translatedText();
    edited.source.setText(text);
    m_viewModel.setTranslatedText(edited);
    close();
}

void Mac_SpellingAndGrammarModel::cancelAndClose()
{
    m_correctionTask.cancel();
    close();
}

void Mac_SpellingAndGrammarModel::close()
{
    m_viewModel.setShowImprovePanel(false);
}

void Mac_SpellingAndGrammarModel::handleDisappear()
{
    m_correctionTask.cancel();
}

} // namespace quillbox
