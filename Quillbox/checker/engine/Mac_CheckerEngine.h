#pragma once

#include "Quillbox/checker/engine/CheckerDesktop.h"
#include "Quillbox/checker/engine/Mac_CheckCache.h"
#include "Quillbox/checker/engine/Mac_CheckDebouncer.h"
#include "Quillbox/checker/engine/Mac_CheckerStatus.h"
#include "Quillbox/checker/engine/Mac_SentenceSegmenter.h"
#include "Quillbox/checker/engine/Mac_SentenceSpanCache.h"
#include "Quillbox/checker/engine/ResolvedGrammarSpan.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/concurrency/TaskHandle.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quillbox {

class CheckerGateway;
class Mac_CheckerCustomRulesStore;
class Mac_CheckerIgnoreWordsStore;
class Mac_CheckerOnboardingCoordinator;
class Mac_CheckerSessionDismissStore;
class Mac_CheckerSettingsStore;

// The system-wide writing checker. It runs while checking is enabled, someone is signed in (an
// anonymous account counts) and other applications can be read; it then follows the focused field
// of the frontmost application, checks its sentences on the device and at the gateway, nearest the
// caret first, and publishes the findings with their UTF-16 ranges. It never logs what the user
// typed: only counts and ranges. GUI thread only.
class Mac_CheckerEngine : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerEngine)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)

public:
    // What one sentence check gives back: its spans, and whether the gateway answered.
    struct SentenceOutcome {
        QList<ResolvedGrammarSpan> spans;
        bool ok = false;

        bool operator==(const SentenceOutcome &other) const = default;
    };

    // What the engine works through; the shared instance uses the shared ones.
    struct Services {
        CheckerDesktop &desktop;
        CheckerGateway &gateway;
        CloudAuth &auth;
        Mac_CheckerSettingsStore &settings;
        Mac_CheckerCustomRulesStore &customRules;
        Mac_CheckerIgnoreWordsStore &ignoreWords;
        Mac_CheckerSessionDismissStore &sessionDismiss;
        Mac_CheckerOnboardingCoordinator &onboarding;
    };

    // The findings drawn over one field.
    struct Findings {
        // The field, for the geometry of the ranges.
        Mac_AXElement element;
        // The field text the ranges count in.
        QString text;
        QList<ResolvedGrammarSpan> spans;
        // Shown before the gateway's answer (local spelling and cached sentences only).
        bool provisional = false;
    };

    static constexpr std::chrono::milliseconds quickDelay{150};
    static constexpr std::chrono::milliseconds deepPassDelay{800};
    static constexpr qsizetype firstBatchSize = 5;
    static constexpr int sentenceChecksInFlight = 5;
    static constexpr int deepChecksInFlight = 4;
    static constexpr qsizetype deepContextLength = 1500;

    explicit Mac_CheckerEngine(Services services, QObject *parent = nullptr);
    ~Mac_CheckerEngine() override;

    // Creates the checker's stores on first use: call it only once the cloud client is configured.
    static Mac_CheckerEngine &shared();

    // Takes the stores' change callbacks and the sign-in listener, then starts when it may. Once.
    void wire();
    bool isRunning() const { return m_isRunning; }

    // What is shown now: the findings (none when cleared), the field they belong to, whether a check
    // of it runs, and its status.
    const std::optional<Findings> &findings() const { return m_findings; }
    const Mac_AXElement &field() const { return m_field; }
    bool isChecking() const { return m_isChecking; }
    std::optional<Mac_CheckerStatus> status() const { return m_status; }
    // Tells whether the glyph beside the field is on screen: whoever draws it answers. While it is, a
    // move of the caret redraws nothing.
    void setStatusVisibility(std::function<bool()> isStatusVisible) { m_isStatusVisible = std::move(isStatusVisible); }

    // The characters after which a word counts as finished: closing punctuation and quotes of
    // Western and CJK text, and every space and line break.
    static bool isWordTerminator(char32_t character);
    // How many words of the text a terminator has already closed.
    static int completedWordCount(QStringView text);
    // Whether after has more completed words than before; reads only around where they differ.
    static bool closesAWord(const QString &before, const QString &after);
    // The spans with their locations moved by offset.
    static QList<ResolvedGrammarSpan> offsetSpans(const QList<ResolvedGrammarSpan> &spans, qsizetype offset);
    // The first span of each location, in order.
    static QList<ResolvedGrammarSpan> dedupeSpans(const QList<ResolvedGrammarSpan> &spans);
    // The sentence holding the caret first, then its neighbours alternately after and before it.
    static QList<Mac_SentenceSegmenter::Segment> orderByCaret(const QList<Mac_SentenceSegmenter::Segment> &segments,
                                                              std::optional<qsizetype> caret);
    // The cached spans of every segment, in field coordinates; each hit becomes most recent.
    static QList<ResolvedGrammarSpan> cachedSpans(const QList<Mac_SentenceSegmenter::Segment> &segments,
                                                  Mac_SentenceSpanCache &sentenceCache);
    // The sentences the deep pass sends: all but the last, and the last when it ends a sentence.
    static QList<Mac_SentenceSegmenter::Segment>
    completeSentences(const QList<Mac_SentenceSegmenter::Segment> &segments);
    // Up to deepContextLength UTF-16 units of the text before location.
    static QString deepContext(const QString &text, qsizetype location);
    // The deep cache's key of a sentence after its context.
    static QString deepKey(const QString &context, const QString &sentence);

    // Runs check over the segments with at most limit (at least 1) in flight, starting them in
    // order; gives the results in the order the checks finished.
    template<typename Result>
    using SegmentCheck = std::function<QCoro::Task<Result>(Mac_SentenceSegmenter::Segment)>;
    static QCoro::Task<QList<SentenceOutcome>> runSentenceChecks(QList<Mac_SentenceSegmenter::Segment> segments,
                                                                 int limit, SegmentCheck<SentenceOutcome> check);
    static QCoro::Task<QList<QList<ResolvedGrammarSpan>>> runDeepChecks(QList<Mac_SentenceSegmenter::Segment> segments,
                                                                        int limit,
                                                                        SegmentCheck<QList<ResolvedGrammarSpan>> check);

    // The spans that may be shown: none the word library holds or the session dismissed.
    QList<ResolvedGrammarSpan> filterSpans(const QList<ResolvedGrammarSpan> &spans) const;

Q_SIGNALS:
    void isRunningChanged(bool isRunning);
    void isCheckingChanged(bool isChecking);
    // Findings drawn over a field, provisional or final.
    void findingsShown(const quillbox::Mac_CheckerEngine::Findings &findings);
    // Nothing is drawn any more, neither findings nor the glyph.
    void findingsCleared();
    // The glyph beside the field changed.
    void statusChanged(const quillbox::Mac_CheckerStatus &status);
    // The field's window moved or changed size: whatever is drawn needs placing again.
    void repositionRequested();

private:
    // A field that may be checked, with its text as heard.
    struct CurrentField {
        Mac_FocusedFieldSnapshot snapshot;
        QString text;
    };
    // What one check fixes before its task starts.
    struct CheckInputs {
        QString text;
        Mac_AXElement element;
        QString language;
        QString languageName;
        QString appLanguageName;
        QSet<QString> userLanguages;
        QString keyboardLanguage;
        std::optional<qsizetype> caret;
        quint64 generation = 0;
    };
    // What the deep pass takes over from the first pass.
    struct FirstPass {
        QList<Mac_SentenceSegmenter::Segment> segments;
        QStringList customRules;
        QList<ResolvedGrammarSpan> gatewaySpans;
        QList<ResolvedGrammarSpan> leftovers;
    };

    void start();
    void startRunning();
    void stop();
    bool isEnabledAndSignedIn() const;
    void applyRunCondition();
    void settingsDidChange();
    void customRulesDidChange();
    void filtersDidChange();
    void permissionDidChange(bool trusted);
    void applicationDidActivate(std::optional<qint64> pid);
    void handleChange(CheckerDesktop::ChangeKind kind);
    void scheduleCheck(bool quick, bool showChecking);
    void redrawFromCache();
    std::optional<CurrentField> currentField();
    // Whether the focused field, as last heard, still holds the text.
    bool fieldStillHolds(const QString &text);
    // A check's checkpoint: not cancelled, no newer check started, and its text still in the field.
    bool isStillCurrent(const CheckInputs &inputs, const CancellationToken &token);
    void publishStatus(const Mac_CheckerStatus &status, const Mac_AXElement &element);

    void runCheck();
    static QCoro::Task<> performCheck(QPointer<Mac_CheckerEngine> self, CheckInputs inputs, CancellationToken token);
    // The outcome of a sentence known without asking: a blank one, or one in the sentence cache.
    std::optional<SentenceOutcome> knownOutcome(const Mac_SentenceSegmenter::Segment &segment);
    static QCoro::Task<SentenceOutcome> checkSentence(QPointer<Mac_CheckerEngine> self,
                                                      Mac_SentenceSegmenter::Segment segment, CheckInputs inputs,
                                                      QSet<QString> hintWords, QStringList customRules,
                                                      CancellationToken token);
    static QCoro::Task<> deepPass(QPointer<Mac_CheckerEngine> self, CheckInputs inputs, FirstPass firstPass,
                                  CancellationToken token);
    static QCoro::Task<QList<ResolvedGrammarSpan>> deepCheckSentence(QPointer<Mac_CheckerEngine> self,
                                                                     Mac_SentenceSegmenter::Segment segment,
                                                                     CheckInputs inputs, QStringList customRules,
                                                                     CancellationToken token);
    void startLocalization(const QString &text, const Mac_AXElement &element);
    static QCoro::Task<> localizeMessages(QPointer<Mac_CheckerEngine> self, QString text, Mac_AXElement element,
                                          CancellationToken token);

    // The overlay's verbs, kept as the engine's own state until an overlay draws them.
    void clearFindings();
    void beginChecking(const Mac_AXElement &element);
    void showFindings(Findings findings);
    void setChecking(bool isChecking);
    void setStatus(const Mac_CheckerStatus &status);

    Services m_services;
    Mac_CheckDebouncer m_debouncer;
    Mac_CheckCache m_cache;
    Mac_SentenceSpanCache m_sentenceCache;
    Mac_SentenceSpanCache m_deepCache;
    // The local spelling findings of recent pieces of text; only the spelling worker touches it.
    std::shared_ptr<Mac_SentenceSpanCache> m_spellingCache = std::make_shared<Mac_SentenceSpanCache>();
    CloudAuth::ListenerHandle m_authHandle = 0;
    bool m_wired = false;
    bool m_isRunning = false;
    std::optional<QString> m_lastCheckedText;
    std::optional<QString> m_previousValue;
    TaskHandle m_checkTask;
    // The text and field the last check started for.
    QString m_checkText;
    Mac_AXElement m_checkElement;
    TaskHandle m_localizeTask;
    // Bumped by every check that starts and every result served from the cache for another text or
    // field: a check shows its result only while it is still the newest.
    quint64 m_generation = 0;
    std::function<bool()> m_isStatusVisible;

    std::optional<Findings> m_findings;
    Mac_AXElement m_field;
    bool m_isChecking = false;
    std::optional<Mac_CheckerStatus> m_status;
};

} // namespace quillbox
