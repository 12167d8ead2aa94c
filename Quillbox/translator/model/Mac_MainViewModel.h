#pragma once

#include "Quillbox/core/MsftAlternative.h"
#include "Quillbox/core/TranslateOutcomeReceiver.h"
#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/core/WordAnalysis.h"
#include "Quillbox/core/WordService.h"
#include "Quillbox/platform/concurrency/TaskHandle.h"
#include "Quillbox/translator/model/Mac_HowWeUseMessage.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace quillbox {

class RecentLanguageStore;
class RecentWordController;
class WordController;
struct RecentWord;

// The translator popup's one view model: the pair being edited and shown, the streamed translation
// with its progress and error, the bookkeeping after each translation (recent languages, recent
// translations, activity, dictionary alternatives, word analysis, the library), and the state of the
// Improve and Explain panels. Every property announces each assignment, also of an equal value.
//
// GUI thread only. A translation, a dictionary lookup or an analysis that a newer one replaced, and
// every task that outlives the view model, never write into it.
class Mac_MainViewModel : public QObject, public TranslateOutcomeReceiver
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_MainViewModel)
    Q_PROPERTY(quillbox::TranslatedText translatedText READ translatedText WRITE setTranslatedText NOTIFY
                   translatedTextChanged)
    Q_PROPERTY(bool isTranslateInProgress READ isTranslateInProgress WRITE setIsTranslateInProgress NOTIFY
                   isTranslateInProgressChanged)
    Q_PROPERTY(QString translateError READ translateError WRITE setTranslateError NOTIFY translateErrorChanged)
    Q_PROPERTY(bool isWordExists READ isWordExists WRITE setIsWordExists NOTIFY isWordExistsChanged)
    Q_PROPERTY(QList<quillbox::MsftAlternative> alternatives READ alternatives WRITE setAlternatives NOTIFY
                   alternativesChanged)
    Q_PROPERTY(QList<quillbox::Mac_MainViewModel::RecentTranslation> recentTranslations READ recentTranslations WRITE
                   setRecentTranslations NOTIFY recentTranslationsChanged)
    Q_PROPERTY(bool showImprovePanel READ showImprovePanel WRITE setShowImprovePanel NOTIFY showImprovePanelChanged)
    Q_PROPERTY(bool showHowWeUsePanel READ showHowWeUsePanel WRITE setShowHowWeUsePanel NOTIFY showHowWeUsePanelChanged)
    Q_PROPERTY(QList<quillbox::Mac_HowWeUseMessage> howWeUseMessages READ howWeUseMessages WRITE setHowWeUseMessages
                   NOTIFY howWeUseMessagesChanged)
    Q_PROPERTY(QString howWeUseDraft READ howWeUseDraft WRITE setHowWeUseDraft NOTIFY howWeUseDraftChanged)
    Q_PROPERTY(std::optional<quillbox::WordAnalysis> wordAnalysis READ wordAnalysis WRITE setWordAnalysis NOTIFY
                   wordAnalysisChanged)
    Q_PROPERTY(bool isWordAnalysisLoading READ isWordAnalysisLoading WRITE setIsWordAnalysisLoading NOTIFY
                   isWordAnalysisLoadingChanged)
    Q_PROPERTY(QStringList streamingTranslations READ streamingTranslations WRITE setStreamingTranslations NOTIFY
                   streamingTranslationsChanged)
    Q_PROPERTY(
        QString streamingAnalysis READ streamingAnalysis WRITE setStreamingAnalysis NOTIFY streamingAnalysisChanged)
    Q_PROPERTY(
        QStringList streamingMeanings READ streamingMeanings WRITE setStreamingMeanings NOTIFY streamingMeaningsChanged)

public:
    // One entry of the recent-translations menu.
    struct RecentTranslation {
        QUuid id;
        QString sourceText;
        QString targetText;
        QString sourceCode;
        QString targetCode;
        QDateTime createdAt;

        // Of a complete record (RecentWordController::newestRecentWords gives only those); a record
        // without a date is dated now.
        static RecentTranslation fromRecentWord(const RecentWord &word, const QDateTime &now);

        bool operator==(const RecentTranslation &other) const = default;
    };

    // The user setting that saves short translations to the library on their own.
    static constexpr auto saveAfterSearchKey = "saveAfterSearch";
    // A translation of at most this many parts between single spaces is saved on its own.
    static constexpr int autoSaveMaximumParts = 4;

    // Over WordController::shared() and RecentWordController::shared().
    explicit Mac_MainViewModel(QObject *parent = nullptr);
    // Reads the remembered languages; the recent translations are read from the store when first
    // asked for, so the popup opens without it.
    Mac_MainViewModel(WordController &wordController, RecentWordController &recentWordController,
                      QObject *parent = nullptr);
    ~Mac_MainViewModel() override;

    TranslatedText translatedText() const override;
    void setTranslatedText(const TranslatedText &translatedText) override;
    bool isTranslateInProgress() const override;
    void setIsTranslateInProgress(bool isTranslateInProgress) override;
    QString translateError() const override;
    void setTranslateError(const QString &translateError) override;
    bool isWordExists() const;
    void setIsWordExists(bool isWordExists);
    QList<MsftAlternative> alternatives() const;
    void setAlternatives(const QList<MsftAlternative> &alternatives);
    QList<RecentTranslation> recentTranslations() const;
    void setRecentTranslations(const QList<RecentTranslation> &recentTranslations);
    bool showImprovePanel() const;
    void setShowImprovePanel(bool showImprovePanel);
    bool showHowWeUsePanel() const;
    void setShowHowWeUsePanel(bool showHowWeUsePanel);
    QList<Mac_HowWeUseMessage> howWeUseMessages() const;
    void setHowWeUseMessages(const QList<Mac_HowWeUseMessage> &howWeUseMessages);
    QString howWeUseDraft() const;
    void setHowWeUseDraft(const QString &howWeUseDraft);
    // The Explain panel's running reply; the view model only cancels and empties it.
    const std::optional<TaskHandle> &howWeUseResponseTask() const;
    void setHowWeUseResponseTask(std::optional<TaskHandle> howWeUseResponseTask);
    std::optional<WordAnalysis> wordAnalysis() const override;
    void setWordAnalysis(const std::optional<WordAnalysis> &wordAnalysis) override;
    bool isWordAnalysisLoading() const override;
    void setIsWordAnalysisLoading(bool isWordAnalysisLoading) override;
    QStringList streamingTranslations() const override;
    void setStreamingTranslations(const QStringList &streamingTranslations) override;
    QString streamingAnalysis() const override;
    void setStreamingAnalysis(const QString &streamingAnalysis) override;
    QStringList streamingMeanings() const override;
    void setStreamingMeanings(const QStringList &streamingMeanings) override;

    // Where the recently used languages are weighed; none until the popup is shown.
    RecentLanguageStore *modelContext() const;
    void setModelContext(RecentLanguageStore *modelContext);
    WordController &wordController() const;
    RecentWordController &recentWordController() const;

    // Closes both panels and clears the results, then, for a source that is not blank and a target
    // in the language table, trims the source, empties the target and streams the translation in
    // the tone ("Friendly" or "Official"). A translation still streaming is cancelled.
    void translate(const QString &tone);
    // Cancels the word analysis and clears the alternatives and the analysis.
    void resetResults();
    // Cancels and empties the Explain panel's conversation; assigns nothing when it is clear.
    void clearAdditionalHelp();
    // The analysis' translations, then the dictionary's, without blanks, repeats or the translation.
    QStringList combinedAlternatives() const;
    // Saves the pair with its analysis and alternatives; isWordExists turns true once it is stored.
    // A second save of a pair whose save is still running stores nothing.
    void saveToLibrary();
    // Deletes the saved word of the pair; isWordExists turns false once it is gone.
    void removeFromLibrary();
    // Shows a recent translation with its saved state, alternatives and analysis; translates nothing.
    void selectRecentTranslation(const RecentTranslation &entry);

Q_SIGNALS:
    void translatedTextChanged();
    void isTranslateInProgressChanged();
    void translateErrorChanged();
    void isWordExistsChanged();
    void alternativesChanged();
    void recentTranslationsChanged();
    void showImprovePanelChanged();
    void showHowWeUsePanelChanged();
    void howWeUseMessagesChanged();
    void howWeUseDraftChanged();
    void howWeUseResponseTaskChanged();
    void wordAnalysisChanged();
    void isWordAnalysisLoadingChanged();
    void streamingTranslationsChanged();
    void streamingAnalysisChanged();
    void streamingMeaningsChanged();

protected:
    bool event(QEvent *event) override;

private:
    QCoro::Task<> consumeTranslationStream(QString text, QString targetName, QString tone, CancellationToken token);
    void finishTranslation(const QString &finalText);
    // The bookkeeping after a finished translation: recent languages and translations, activity,
    // the lookups and the saved state.
    void recordFinishedTranslation();
    // Runs the bookkeeping still waiting for its turn, so that whatever comes next finds it done.
    void runPendingBookkeeping();
    void recordRecentLanguages();
    QCoro::Task<> saveRecentTranslation();
    void loadRecentTranslations();
    // The newest recent translations of the store; a failed fetch is logged and gives none.
    QList<RecentTranslation> storedRecentTranslations() const;
    QCoro::Task<> fetchAlternatives();
    void applyAlternatives(const TranslatedText &pair, const WordService::Lookup &lookup);
    void refreshSavedState();
    void startWordAnalysis();
    QCoro::Task<> runWordAnalysis(TranslatedText pair, QString sourceName, QString targetName, CancellationToken token);

    TranslatedText m_translatedText;
    bool m_isTranslateInProgress = false;
    QString m_translateError;
    bool m_isWordExists = false;
    QList<MsftAlternative> m_alternatives;
    // None until first read or loaded.
    mutable std::optional<QList<RecentTranslation>> m_recentTranslations;
    bool m_showImprovePanel = false;
    bool m_showHowWeUsePanel = false;
    QList<Mac_HowWeUseMessage> m_howWeUseMessages;
    QString m_howWeUseDraft;
    std::optional<TaskHandle> m_howWeUseResponseTask;
    std::optional<WordAnalysis> m_wordAnalysis;
    bool m_isWordAnalysisLoading = false;
    TaskHandle m_wordAnalysisTask;
    QStringList m_streamingTranslations;
    QString m_streamingAnalysis;
    QStringList m_streamingMeanings;
    QPointer<RecentLanguageStore> m_modelContext;
    WordController *m_wordController;
    RecentWordController *m_recentWordController;

    TaskHandle m_translationTask;
    // A finished translation whose bookkeeping waits until the answer has been painted.
    bool m_bookkeepingPending = false;
    // Raised by every lookup and reset, so only the newest lookup's answer is applied.
    quint64 m_alternativesGeneration = 0;
    // Keys of the pairs whose save is running.
    QSet<QString> m_keysBeingSaved;
};

} // namespace quillbox
