#pragma once

#include "Quillbox/checker/model/CheckerDesktop.h"
#include "Quillbox/checker/model/DeepSpanCache.h"
#include "Quillbox/checker/model/Mac_CheckCache.h"
#include "Quillbox/checker/model/Mac_CheckDebouncer.h"
#include "Quillbox/checker/model/Mac_CheckerStatus.h"
#include "Quillbox/checker/model/Mac_SentenceSpanCache.h"
#include "Quillbox/checker/model/ResolvedGrammarSpan.h"
#include "Quillbox/checker/model/SpellingSpanCache.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/concurrency/TaskHandle.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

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
// of the frontmost application, debounces its changes, and hands each text to check to a TextCheck,
// which checks its sentences on the device and at the gateway, nearest the caret first. The engine
// keeps the caches the checks fill, filters what they find and publishes the findings with their
// UTF-16 ranges and the status beside the field. It never logs what the user typed: only counts and
// ranges. GUI thread only.
class Mac_CheckerEngine : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerEngine)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)

public:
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

    // The spans that may be shown: none the word library holds or the session dismissed.
    QList<ResolvedGrammarSpan> filterSpans(const QList<ResolvedGrammarSpan> &spans) const;
    // The spans to draw over the field's text: those filterSpans keeps, less the spelling findings on
    // words the field's own spell checker marks, which the field underlines itself.
    QList<ResolvedGrammarSpan> spansToShow(const QList<ResolvedGrammarSpan> &spans, const Mac_AXElement &element,
                                           const QString &text) const;

    // What a check started by runCheck does with what it finds. Whether its text is still the newest
    // check's and still in the focused field, as last heard.
    bool isStillCurrent(quint64 generation, const QString &text);
    // The overlay's verbs, kept as the engine's own state until an overlay draws them.
    void clearFindings();
    void showFindings(Findings findings);
    void publishStatus(const Mac_CheckerStatus &status, const Mac_AXElement &element);
    // Translates the messages of the text's cached result that are not in the program's language.
    void startLocalization(const QString &text, const Mac_AXElement &element);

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

    // Shows the cached result of an unchanged text, or starts a TextCheck of it.
    void runCheck();

    void beginChecking(const Mac_AXElement &element);
    void setChecking(bool isChecking);
    void setStatus(const Mac_CheckerStatus &status);

    Services m_services;
    Mac_CheckDebouncer m_debouncer;
    Mac_CheckCache m_cache;
    Mac_SentenceSpanCache m_sentenceCache;
    DeepSpanCache m_deepCache;
    // Shared with the spelling worker, which alone touches it.
    std::shared_ptr<SpellingSpanCache> m_spellingCache = std::make_shared<SpellingSpanCache>();
    CloudAuth::ListenerHandle m_authHandle = 0;
    bool m_wired = false;
    bool m_isRunning = false;
    std::optional<QString> m_lastCheckedText;
    std::optional<QString> m_previousValue;
    // The running TextCheck.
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
