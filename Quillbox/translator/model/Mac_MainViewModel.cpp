/*
 * Takes a translation from request to bookkeeping and holds the results for the views to read. A
 * request clears the old results, streams text into the pair and, on success, posts an event whose
 * handling records the languages and the translation and starts the dictionary lookup, the word
 * analysis and the saved-state check. Those steps read the current pair, so code about to change
 * the pair or clear the results first runs any bookkeeping still waiting. After each wait a
 * coroutine checks that the object still exists; the streams and the lookup also check that they
 * have not been cancelled or overtaken.
 */
#include "Quillbox/translator/model/Mac_MainViewModel.h"

#include "Quillbox/core/AIGatewayError.h"
#include "Quillbox/core/AnalysisParser.h"
#include "Quillbox/core/Language.h"
#include "Quillbox/core/Logger.h"
#include "Quillbox/core/MergeAlternatives.h"
#include "Quillbox/core/SharedDefaults.h"
#include "Quillbox/core/TranslationWorkflowService.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/concurrency/CancellationLink.h"
#include "Quillbox/platform/concurrency/CancelledError.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/network/URLError.h"
#include "Quillbox/store/CoreDataController.h"
#include "Quillbox/store/RecentLanguageStore.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/RecentWordController.h"
#include "Quillbox/store/TranslationActivityController.h"
#include "Quillbox/store/WordController.h"

#include <QCoreApplication>
#include <QEvent>

#include <exception>
#include <utility>

namespace quillbox {

namespace {

// Posted at low priority behind the repaint the finished text asked for, which Qt posts at the same
// priority: the bookkeeping comes after the answer is on the screen.
const QEvent::Type bookkeepingEvent = QEvent::Type(QEvent::registerEventType());

QString displayName(const std::optional<QString> &code)
{
    // The word analysis goes ahead without a known language and passes "Unknown" on instead.
    // translate() is stricter: without a name for the target it starts nothing.
    return Language(code).localizedName().value_or(QStringLiteral("Unknown"));
}

// An empty code counts as absent, because a recent translation stored without a code is reopened
// with an empty string.
bool isMissingOrEmpty(const std::optional<QString> &code)
{
    return !code || code->isEmpty();
}

// What the user reads about a failed translation: the gateway's case in words, or the transport's
// (and every other failure's) own description.
QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AIGatewayError &error) {
        return error.readableText();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

// A stopped analysis and a transport failure end quietly; every other failure is logged and reported.
void reportAnalysisFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
    } catch (const URLError &) {
    } catch (const std::exception &error) {
        static const Logger logger(QStringLiteral("WordAnalysis"));
        logger.logAndReport(QStringLiteral("word-analysis stream failed: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace

Mac_MainViewModel::RecentTranslation Mac_MainViewModel::RecentTranslation::fromRecentWord(const RecentWord &word,
                                                                                          const QDateTime &now)
{
    return {word.id.value_or(QUuid()),           word.sourceWord.value_or(QString()),
            word.targetWord.value_or(QString()), word.sourceCode.value_or(QString()),
            word.targetCode.value_or(QString()), word.createdAt.value_or(now)};
}

Mac_MainViewModel::Mac_MainViewModel(QObject *parent)
    : Mac_MainViewModel(WordController::shared(), RecentWordController::shared(), parent)
{
}

// Both texts start empty. Without a remembered source language the code stays absent, and the
// first translation fills in the detected one. The target needs a language before anything can be
// translated, so it falls back to "en".
Mac_MainViewModel::Mac_MainViewModel(WordController &wordController, RecentWordController &recentWordController,
                                     QObject *parent)
    : QObject(parent)
    , m_translatedText(
          TranslatedText::SourceWord(QString(),
                                     readSharedString(QString::fromLatin1(translatedtext::SourceSide::defaultsKey))),
          TranslatedText::TargetWord(QString(),
                                     readSharedString(QString::fromLatin1(translatedtext::TargetSide::defaultsKey))
                                         .value_or(QStringLiteral("en"))))
    , m_wordController(&wordController)
    , m_recentWordController(&recentWordController)
{
}

// The task handles cancel their tasks, which then find the view model gone; so does bookkeeping that
// had not had its turn yet (Qt drops the object's posted events).
Mac_MainViewModel::~Mac_MainViewModel() = default;

bool Mac_MainViewModel::event(QEvent *event)
{
    if (event->type() != bookkeepingEvent)
        return QObject::event(event);
    runPendingBookkeeping();
    return true;
}

void Mac_MainViewModel::runPendingBookkeeping()
{
    // The flag is lowered before the work starts, because the work can come back here:
    // refreshSavedState() may call saveToLibrary(), which runs pending bookkeeping itself. With
    // the flag still up that would recurse without end.
    if (std::exchange(m_bookkeepingPending, false))
        recordFinishedTranslation();
}

TranslatedText Mac_MainViewModel::translatedText() const
{
    return m_translatedText;
}

void Mac_MainViewModel::setTranslatedText(const TranslatedText &translatedText)
{
    // Must come before the assignment, as the bookkeeping reads m_translatedText. If "Hund" /
    // "dog" has just finished and the user types another letter, "dog" is still recorded with
    // "Hund" and not with the edited source.
    runPendingBookkeeping();
    m_translatedText = translatedText;
    Q_EMIT translatedTextChanged();
}

bool Mac_MainViewModel::isTranslateInProgress() const
{
    return m_isTranslateInProgress;
}

void Mac_MainViewModel::setIsTranslateInProgress(bool isTranslateInProgress)
{
    m_isTranslateInProgress = isTranslateInProgress;
    Q_EMIT isTranslateInProgressChanged();
}

QString Mac_MainViewModel::translateError() const
{
    return m_translateError;
}

void Mac_MainViewModel::setTranslateError(const QString &translateError)
{
    m_translateError = translateError;
    Q_EMIT translateErrorChanged();
}

bool Mac_MainViewModel::isWordExists() const
{
    return m_isWordExists;
}

void Mac_MainViewModel::setIsWordExists(bool isWordExists)
{
    m_isWordExists = isWordExists;
    Q_EMIT isWordExistsChanged();
}

QList<MsftAlternative> Mac_MainViewModel::alternatives() const
{
    return m_alternatives;
}

void Mac_MainViewModel::setAlternatives(const QList<MsftAlternative> &alternatives)
{
    m_alternatives = alternatives;
    Q_EMIT alternativesChanged();
}

QList<Mac_MainViewModel::RecentTranslation> Mac_MainViewModel::recentTranslations() const
{
    // Fills the cache on the first read without a signal, since nothing that was read before has
    // changed. Later reads use the cache until setRecentTranslations() replaces it.
    if (!m_recentTranslations)
        m_recentTranslations = storedRecentTranslations();
    return *m_recentTranslations;
}

void Mac_MainViewModel::setRecentTranslations(const QList<RecentTranslation> &recentTranslations)
{
    m_recentTranslations = recentTranslations;
    Q_EMIT recentTranslationsChanged();
}

bool Mac_MainViewModel::showImprovePanel() const
{
    return m_showImprovePanel;
}

void Mac_MainViewModel::setShowImprovePanel(bool showImprovePanel)
{
    m_showImprovePanel = showImprovePanel;
    Q_EMIT showImprovePanelChanged();
}

bool Mac_MainViewModel::showHowWeUsePanel() const
{
    return m_showHowWeUsePanel;
}

void Mac_MainViewModel::setShowHowWeUsePanel(bool showHowWeUsePanel)
{
    m_showHowWeUsePanel = showHowWeUsePanel;
    Q_EMIT showHowWeUsePanelChanged();
}

QList<Mac_HowWeUseMessage> Mac_MainViewModel::howWeUseMessages() const
{
    return m_howWeUseMessages;
}

void Mac_MainViewModel::setHowWeUseMessages(const QList<Mac_HowWeUseMessage> &howWeUseMessages)
{
    m_howWeUseMessages = howWeUseMessages;
    Q_EMIT howWeUseMessagesChanged();
}

QString Mac_MainViewModel::howWeUseDraft() const
{
    return m_howWeUseDraft;
}

void Mac_MainViewModel::setHowWeUseDraft(const QString &howWeUseDraft)
{
    m_howWeUseDraft = howWeUseDraft;
    Q_EMIT howWeUseDraftChanged();
}

const std::optional<TaskHandle> &Mac_MainViewModel::howWeUseResponseTask() const
{
    return m_howWeUseResponseTask;
}

void Mac_MainViewModel::setHowWeUseResponseTask(std::optional<TaskHandle> howWeUseResponseTask)
{
    m_howWeUseResponseTask = std::move(howWeUseResponseTask);
    Q_EMIT howWeUseResponseTaskChanged();
}

std::optional<WordAnalysis> Mac_MainViewModel::wordAnalysis() const
{
    return m_wordAnalysis;
}

void Mac_MainViewModel::setWordAnalysis(const std::optional<WordAnalysis> &wordAnalysis)
{
    m_wordAnalysis = wordAnalysis;
    Q_EMIT wordAnalysisChanged();
}

bool Mac_MainViewModel::isWordAnalysisLoading() const
{
    return m_isWordAnalysisLoading;
}

void Mac_MainViewModel::setIsWordAnalysisLoading(bool isWordAnalysisLoading)
{
    m_isWordAnalysisLoading = isWordAnalysisLoading;
    Q_EMIT isWordAnalysisLoadingChanged();
}

QStringList Mac_MainViewModel::streamingTranslations() const
{
    return m_streamingTranslations;
}

void Mac_MainViewModel::setStreamingTranslations(const QStringList &streamingTranslations)
{
    m_streamingTranslations = streamingTranslations;
    Q_EMIT streamingTranslationsChanged();
}

QString Mac_MainViewModel::streamingAnalysis() const
{
    return m_streamingAnalysis;
}

void Mac_MainViewModel::setStreamingAnalysis(const QString &streamingAnalysis)
{
    m_streamingAnalysis = streamingAnalysis;
    Q_EMIT streamingAnalysisChanged();
}

QStringList Mac_MainViewModel::streamingMeanings() const
{
    return m_streamingMeanings;
}

void Mac_MainViewModel::setStreamingMeanings(const QStringList &streamingMeanings)
{
    m_streamingMeanings = streamingMeanings;
    Q_EMIT streamingMeaningsChanged();
}

RecentLanguageStore *Mac_MainViewModel::modelContext() const
{
    return m_modelContext;
}

void Mac_MainViewModel::setModelContext(RecentLanguageStore *modelContext)
{
    m_modelContext = modelContext;
}

WordController &Mac_MainViewModel::wordController() const
{
    return *m_wordController;
}

RecentWordController &Mac_MainViewModel::recentWordController() const
{
    return *m_recentWordController;
}

// Pending bookkeeping runs first, so the previous translation is recorded before its panels and
// results go. The target's name is what the request is given; its code only serves to look the
// name up.
void Mac_MainViewModel::translate(const QString &tone)
{
    runPendingBookkeeping();
    setShowImprovePanel(false);
    setShowHowWeUsePanel(false);
    resetResults();
    const std::optional<QString> targetCode = m_translatedText.target.languageCode();
    const std::optional<QString> targetName = Language(targetCode).localizedName();
    // A blank source would only be sent to come back as an invalid answer.
    const QString text = trimmedWhiteSpaceAndLineBreaks(m_translatedText.source.text());
    // Up to here the panels and results have been cleared but the pair is untouched, so a blank
    // source such as " \n" stays as typed and no progress is shown.
    if (!targetName || text.isEmpty())
        return;

    // Progress goes up before the target is emptied, so a listener that sees the empty target can
    // already tell that a translation is running.
    setIsTranslateInProgress(true);
    setTranslateError(QString());
    TranslatedText started = m_translatedText;
    started.source.setText(text);
    setTranslatedText(started);
    started.target.setText(QString());
    setTranslatedText(started);
    // Replacing the handle cancels a translation that is still streaming.
    m_translationTask = TaskHandle::start([this, text, name = *targetName, tone](CancellationToken token) {
        return consumeTranslationStream(text, name, tone, std::move(token));
    });
}

// The strings are taken by value so that the coroutine owns them: it goes on after the lambda that
// called it has returned. Members are read freely only until the first co_await; after that the
// object may be gone.
QCoro::Task<> Mac_MainViewModel::consumeTranslationStream(QString text, QString targetName, QString tone,
                                                          CancellationToken token)
{
    const QPointer<Mac_MainViewModel> self(this);
    AsyncStream<TranslationWorkflowService::TranslationStreamUpdate> stream
        = TranslationWorkflowService::shared().translationStream(text, m_translatedText.source.languageCode(),
                                                                 targetName, tone);
    // A cancelled translation stops waiting for its stream, which stops the request.
    const CancellationLink link(token, [&stream] { stream.cancel(); });
    QString lastText;
    std::optional<QString> lastDetectedLanguage;
    std::exception_ptr failure;
    try {
        while (true) {
            auto next = stream.next();
            const std::optional<TranslationWorkflowService::TranslationStreamUpdate> update = co_await next;
            // The pointer is tested before any member is touched. A cancelled run also leaves the
            // progress flag alone, because that now belongs to whatever cancelled it.
            if (!self || token.isCancelled())
                co_return;
            if (!update)
                break;
            // Each update carries the whole text so far and replaces the last one. Updates of
            // "Gu", "Guten" and "Guten Tag" show in turn, and lastText ends as "Guten Tag";
            // appending them would repeat the beginning.
            lastText = update->translatedText;
            lastDetectedLanguage = update->detectedSourceLanguage;
            // The pair is copied afresh for each update, so a change made to it during the wait is
            // kept. The detected language only fills a gap and does not replace a source language
            // that is already set.
            TranslatedText grown = m_translatedText;
            if (isMissingOrEmpty(grown.source.languageCode()))
                grown.source.setLanguageCode(update->detectedSourceLanguage);
            grown.target.setText(update->translatedText);
            setTranslatedText(grown);
        }
    } catch (...) {
        // The failure is kept rather than reported here, so that the check below comes first and
        // an exception raised by a cancelled run does not reach the user as an error.
        failure = std::current_exception();
    }
    if (!self || token.isCancelled())
        co_return;
    // A stream that ends normally but brought nothing except white space is treated as a failure
    // too; otherwise an empty answer would be recorded as a translation.
    if (!failure && trimmedWhiteSpaceAndLineBreaks(lastText).isEmpty())
        failure = std::make_exception_ptr(AIGatewayError::invalidResponse());
    if (failure) {
        // The reason only: the text, whole or in part, is the user's and stays out of the log.
        static const Logger logger(QStringLiteral("Translation"));
        const QString reason = failureText(failure);
        logger.warning(QStringLiteral("translation failed:"), reason);
        // The part of the translation that did arrive stays in the target. No bookkeeping is
        // posted, so a failed translation enters neither the recent ones nor the library.
        setTranslateError(reason);
        setIsTranslateInProgress(false);
        co_return;
    }
    // The loop has already filled the code from the updates. It can be missing here only if the
    // last update named no language or the code was cleared since.
    if (isMissingOrEmpty(m_translatedText.source.languageCode())) {
        TranslatedText detected = m_translatedText;
        detected.source.setLanguageCode(lastDetectedLanguage);
        setTranslatedText(detected);
    }
    finishTranslation(lastText);
}

void Mac_MainViewModel::finishTranslation(const QString &finalText)
{
    // The final text goes in before the bookkeeping is marked as pending. The other way round,
    // setTranslatedText() would run the bookkeeping at once, ahead of the repaint and on the pair
    // as it stood before this assignment.
    TranslatedText finished = m_translatedText;
    finished.target.setText(finalText);
    setTranslatedText(finished);
    setTranslateError(QString());
    // Nothing of the bookkeeping changes the answer; it waits until the answer is painted, unless
    // something that would see it comes first, from the end's own signal on.
    m_bookkeepingPending = true;
    // Qt owns the posted event and deletes it after delivery. If something else runs the
    // bookkeeping sooner, the event finds the flag lowered and does nothing.
    QCoreApplication::postEvent(this, new QEvent(bookkeepingEvent), Qt::LowEventPriority);
    setIsTranslateInProgress(false);
}

// The recent-translation save and the lookup are QCoro coroutines, which start at once and go on
// although their returned tasks are dropped. The saved-state check may store the word before the
// lookup and the analysis have answered; their results then reach it through updateWordDetails().
void Mac_MainViewModel::recordFinishedTranslation()
{
    recordRecentLanguages();
    saveRecentTranslation();
    TranslationActivityController::shared().recordActivity(Scheduler::shared().now());
    fetchAlternatives();
    startWordAnalysis();
    refreshSavedState();
}

void Mac_MainViewModel::recordRecentLanguages()
{
    if (!m_modelContext)
        return;
    // Only a language with a localized name is recorded. Reading *code relies on Language giving
    // no name for an absent code.
    for (const std::optional<QString> &code :
         {m_translatedText.source.languageCode(), m_translatedText.target.languageCode()}) {
        if (const std::optional<QString> name = Language(code).localizedName())
            m_modelContext->recordUse(*name, *code);
    }
}

// The list is read again only after the save has been awaited, so that the new entry can be in it.
// If the view model is gone by then, the list is left alone.
QCoro::Task<> Mac_MainViewModel::saveRecentTranslation()
{
    const QPointer<Mac_MainViewModel> self(this);
    auto adding = m_recentWordController->addRecentTranslation(m_translatedText);
    co_await adding;
    if (self)
        loadRecentTranslations();
}

void Mac_MainViewModel::loadRecentTranslations()
{
    setRecentTranslations(storedRecentTranslations());
}

QList<Mac_MainViewModel::RecentTranslation> Mac_MainViewModel::storedRecentTranslations() const
{
    // One time is taken for the whole list, so records without a date all get the same one.
    const QDateTime now = Scheduler::shared().now();
    QList<RecentTranslation> entries;
    for (const RecentWord &word : RecentWordController::newestRecentWords(CoreDataController::shared().cacheContext(),
                                                                          m_wordController->logger()))
        entries.append(RecentTranslation::fromRecentWord(word, now));
    return entries;
}

QCoro::Task<> Mac_MainViewModel::fetchAlternatives()
{
    setAlternatives({});
    const QPointer<Mac_MainViewModel> self(this);
    // A lookup has no task handle to cancel, so it is told apart by number. If this one takes 5,
    // the reset of the next translation raises the counter to 6 and the next lookup takes 7; an
    // answer for 5 that arrives late no longer matches and is dropped.
    const quint64 generation = ++m_alternativesGeneration;
    // The copy keeps the answer tied to the pair that was looked up, even if the shown pair is
    // edited during the wait.
    const TranslatedText pair = m_translatedText;
    auto looking = WordService::shared().lookupAlternatives(pair);
    const WordService::Lookup lookup = co_await looking;
    if (self && m_alternativesGeneration == generation)
        applyAlternatives(pair, lookup);
}

void Mac_MainViewModel::applyAlternatives(const TranslatedText &pair, const WordService::Lookup &lookup)
{
    // Runs for a failed lookup as well, so the view then shows whatever alternatives came with it.
    setAlternatives(lookup.alternatives);
    // A lookup that brought no answer says nothing about the alternatives kept with the saved word.
    if (!lookup.failed)
        m_wordController->updateWordDetails(pair, std::nullopt, lookup.alternatives);
}

// Looks the pair up by its key and, if it is not saved yet and the setting is on, saves a short
// translation. It also runs when a recent translation is reopened, so reopening one can save it.
void Mac_MainViewModel::refreshSavedState()
{
    const TranslatedText pair = m_translatedText;
    const bool saved = m_wordController->fetchWord(QStringLiteral("pkey"), pair.key()).has_value();
    setIsWordExists(saved);
    if (saved || !UserDefaults::standard().boolValue(QString::fromLatin1(saveAfterSearchKey)))
        return;
    // Empty parts count, because the split keeps them: "good morning to you" has 4 parts and is
    // saved, "good morning to you all" has 5 and is not, and "a  b" with two spaces has 3.
    if (pair.target.text().split(QLatin1Char(' ')).size() <= autoSaveMaximumParts)
        saveToLibrary();
}

void Mac_MainViewModel::saveToLibrary()
{
    runPendingBookkeeping();
    const QString key = m_translatedText.key();
    // Guards against being entered again for the same key while saveWord() is still running.
    // Another pair has another key and may be saved meanwhile.
    if (m_keysBeingSaved.contains(key))
        return;
    m_keysBeingSaved.insert(key);
    const bool saved = m_wordController->saveWord(m_translatedText, m_wordAnalysis, m_alternatives, {});
    m_keysBeingSaved.remove(key);
    // The shown pair may have changed during the save, and the flag speaks only for the shown
    // pair, so the key is compared again.
    if (saved && m_translatedText.key() == key)
        setIsWordExists(true);
}

void Mac_MainViewModel::removeFromLibrary()
{
    runPendingBookkeeping();
    const std::optional<Word> word = m_wordController->fetchWord(QStringLiteral("pkey"), m_translatedText.key());
    // A word that is not in the library counts as removed. If the removal fails, the flag keeps
    // its value.
    if (!word || m_wordController->removeWord(*word))
        setIsWordExists(false);
}

void Mac_MainViewModel::selectRecentTranslation(const RecentTranslation &entry)
{
    // Comes before the cancel and the reset, so that a translation that has finished is still
    // recorded under its own pair.
    runPendingBookkeeping();
    // The translation that may still stream belongs to the pair being replaced.
    m_translationTask.cancel();
    resetResults();
    TranslatedText reopened = m_translatedText;
    reopened.source.setText(entry.sourceText);
    reopened.source.setLanguageCode(entry.sourceCode);
    reopened.target.setText(entry.targetText);
    reopened.target.setLanguageCode(entry.targetCode);
    setTranslatedText(reopened);
    setTranslateError(QString());
    // The cancelled stream returns without lowering this flag, so it has to be done here.
    setIsTranslateInProgress(false);
    refreshSavedState();
    fetchAlternatives();
    startWordAnalysis();
}

// Bookkeeping runs first because it starts a lookup and an analysis of its own. Started before the
// reset, they are stopped by the lines below; started after it, they would fill the cleared
// results again with those of the old pair.
void Mac_MainViewModel::resetResults()
{
    runPendingBookkeeping();
    m_wordAnalysisTask.cancel();
    // Makes a lookup still on its way stale, so that its answer cannot refill the list emptied
    // next.
    ++m_alternativesGeneration;
    setAlternatives({});
    setWordAnalysis(std::nullopt);
    // A cancelled analysis leaves without lowering the flag, so the reset lowers it.
    setIsWordAnalysisLoading(false);
    setStreamingTranslations({});
    setStreamingAnalysis(QString());
    setStreamingMeanings({});
}

void Mac_MainViewModel::clearAdditionalHelp()
{
    // The setters signal even when the value stays the same, so a conversation that is already
    // clear is left alone to spare the listeners.
    if (!m_howWeUseResponseTask && m_howWeUseMessages.isEmpty() && m_howWeUseDraft.isEmpty())
        return;
    if (m_howWeUseResponseTask)
        m_howWeUseResponseTask->cancel();
    setHowWeUseResponseTask(std::nullopt);
    setHowWeUseMessages({});
    setHowWeUseDraft(QString());
}

QStringList Mac_MainViewModel::combinedAlternatives() const
{
    return mergeAlternatives(m_translatedText.target.text(), m_streamingTranslations, m_wordAnalysis, m_alternatives);
}

// Works on a copy of the pair, so the result is stored with the pair that was analysed. Assigning
// the new handle cancels an analysis that is still running.
void Mac_MainViewModel::startWordAnalysis()
{
    const TranslatedText pair = m_translatedText;
    const QString sourceName = displayName(pair.source.languageCode());
    const QString targetName = displayName(pair.target.languageCode());
    // Raised before the task starts, so that a run that ends at once lowers it afterwards and not
    // before.
    setIsWordAnalysisLoading(true);
    m_wordAnalysisTask = TaskHandle::start([this, pair, sourceName, targetName](CancellationToken token) {
        return runWordAnalysis(pair, sourceName, targetName, std::move(token));
    });
}

QCoro::Task<> Mac_MainViewModel::runWordAnalysis(TranslatedText pair, QString sourceName, QString targetName,
                                                 CancellationToken token)
{
    const QPointer<Mac_MainViewModel> self(this);
    AsyncStream<TranslationWorkflowService::AnalysisStreamUpdate> stream
        = TranslationWorkflowService::shared().analysisStream(pair.source.text(), pair.target.text(), sourceName,
                                                              targetName);
    // Declared after the stream, so it is destroyed before it: the callback holds a reference to
    // the stream and must not outlive it.
    const CancellationLink link(token, [&stream] { stream.cancel(); });
    QString lastRawText;
    std::exception_ptr failure;
    try {
        while (true) {
            auto next = stream.next();
            const std::optional<TranslationWorkflowService::AnalysisStreamUpdate> update = co_await next;
            // A cancelled analysis leaves everything to what replaced it: the reset cleared its state.
            if (!self || token.isCancelled())
                co_return;
            if (!update)
                break;
            // Each update replaces the three partial results as a whole. The raw text is kept
            // besides, because the final analysis is parsed from it and not from these parts.
            setStreamingTranslations(update->response.translations);
            setStreamingAnalysis(update->response.analysis);
            setStreamingMeanings(update->response.meanings);
            lastRawText = update->rawText;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || token.isCancelled())
        co_return;
    if (failure)
        reportAnalysisFailure(failure);
    // Without any text the analysis stays as the reset left it, and only the loading flag falls.
    // With some text the parser is tried even after a failure, and it may still give no analysis.
    if (!lastRawText.isEmpty()) {
        setWordAnalysis(makeWordAnalysis(lastRawText, pair.source.text()));
        // Only a whole analysis is kept with the saved word; a cut-off one is shown, not stored.
        if (m_wordAnalysis && !failure)
            m_wordController->updateWordDetails(pair, m_wordAnalysis, std::nullopt);
    }
    // Reached after success and after failure alike, but not after a cancellation, where the flag
    // may already belong to a newer analysis.
    setIsWordAnalysisLoading(false);
}

} // namespace quillbox
