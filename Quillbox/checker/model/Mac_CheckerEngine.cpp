/*
 * Drives the checking of the focused field from the first event to what is shown. The constructor
 * listens to nothing; wire() has to be called, and from then on the setting, the user and the
 * desktop permission decide whether the engine runs. Desktop changes either redraw from the cache
 * or schedule a delayed runCheck(), which answers from the cache or starts a TextCheck task.
 * m_lastCheckedText prevents repeated checks of one text, and m_generation tells the current check
 * from earlier ones.
 */
#include "Quillbox/checker/model/Mac_CheckerEngine.h"

#include "Quillbox/checker/model/CheckerGateway.h"
#include "Quillbox/checker/model/CheckerLanguageDetection.h"
#include "Quillbox/checker/model/CheckerLog.h"
#include "Quillbox/checker/model/CheckerTextFolding.h"
#include "Quillbox/checker/model/LooksLikeURL.h"
#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerOnboardingCoordinator.h"
#include "Quillbox/checker/model/Mac_CheckerSessionDismissStore.h"
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/checker/model/MessageLocalization.h"
#include "Quillbox/checker/model/TextCheck.h"
#include "Quillbox/checker/model/WordCompletion.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/concurrency/MainQueue.h"

#include <QCoreApplication>
#include <QPointer>

namespace quillbox {

Mac_CheckerEngine::Mac_CheckerEngine(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

// stop() is only for a running engine. Permission polling and the authentication listener can
// exist without one, since they are set up before it runs, so they are ended here in either case.
Mac_CheckerEngine::~Mac_CheckerEngine()
{
    if (m_isRunning)
        stop();
    m_localizeTask.cancel();
    m_services.desktop.stopPermissionPolling();
    if (m_authHandle != 0)
        m_services.auth.removeStateListener(m_authHandle);
}

Mac_CheckerEngine &Mac_CheckerEngine::shared()
{
    // Kept for the whole process and never destroyed at exit: by then the services it listens to (the
    // authentication backend the delegate installed, say) may already be gone. Made again once a
    // test deleted it.
    static QPointer<Mac_CheckerEngine> engine;
    if (!engine)
        engine = new Mac_CheckerEngine({CheckerDesktop::standard(), CheckerGateway::standard(), CloudAuth::shared(),
                                        Mac_CheckerSettingsStore::shared(), Mac_CheckerCustomRulesStore::shared(),
                                        Mac_CheckerIgnoreWordsStore::shared(), Mac_CheckerSessionDismissStore::shared(),
                                        Mac_CheckerOnboardingCoordinator::shared()});
    return *engine;
}

void Mac_CheckerEngine::wire()
{
    // A second call must do nothing, or each signal would be connected and handled twice.
    if (m_wired)
        return;
    m_wired = true;
    connect(&m_services.settings, &CheckerCloudStore::changed, this, &Mac_CheckerEngine::settingsDidChange);
    connect(&m_services.customRules, &CheckerCloudStore::changed, this, &Mac_CheckerEngine::customRulesDidChange);
    connect(&m_services.ignoreWords, &CheckerCloudStore::changed, this, &Mac_CheckerEngine::filtersDidChange);
    connect(&m_services.sessionDismiss, &Mac_CheckerSessionDismissStore::changed, this,
            &Mac_CheckerEngine::filtersDidChange);
    const QPointer<Mac_CheckerEngine> self(this);
    // The listener's user is not used: the decision reads the current one when it runs.
    m_authHandle = m_services.auth.addStateListener([self](CloudAuth &, const std::optional<CloudUser> &) {
        // Posted, so that the engine is not started or stopped from inside the authentication
        // service's own notification.
        MainQueue::post([self] {
            if (self)
                self->applyRunCondition();
        });
    });
    applyRunCondition();
}

bool Mac_CheckerEngine::isEnabledAndSignedIn() const
{
    return m_services.settings.isEnabled() && m_services.auth.currentUser().has_value();
}

void Mac_CheckerEngine::applyRunCondition()
{
    if (isEnabledAndSignedIn())
        start();
    else if (m_isRunning)
        stop();
}

void Mac_CheckerEngine::settingsDidChange()
{
    applyRunCondition();
    if (m_isRunning) {
        // Without the reset runCheck() would return early for an unchanged text, and the findings
        // that scheduleCheck() clears would not come back. If applyRunCondition() has just started
        // the engine, its pending check is merely replaced by this one.
        m_lastCheckedText.reset();
        scheduleCheck(false, false);
    }
}

// Results cached under the old rules are dropped even while the engine is stopped, so a later
// start cannot show them. m_spellingCache is kept.
void Mac_CheckerEngine::customRulesDidChange()
{
    m_cache.clear();
    m_sentenceCache.clear();
    m_deepCache.clear();
    m_lastCheckedText.reset();
    if (m_isRunning)
        scheduleCheck(false, false);
}

// m_cache can stay, because its spans are filtered each time they are read; a text found there is
// only filtered again, not checked again.
void Mac_CheckerEngine::filtersDidChange()
{
    m_lastCheckedText.reset();
    if (m_isRunning)
        scheduleCheck(false, false);
}

void Mac_CheckerEngine::start()
{
    if (m_isRunning)
        return;
    if (m_services.desktop.isProcessTrusted()) {
        startRunning();
        return;
    }
    // The engine stays stopped for now: polling reports to permissionDidChange(), the second way
    // into startRunning().
    m_services.onboarding.setShouldPresent(true);
    const QPointer<Mac_CheckerEngine> self(this);
    m_services.desktop.startPermissionPolling([self](bool trusted) {
        if (self)
            self->permissionDidChange(trusted);
    });
}

// The setting may have been turned off while polling went on. The user and the permission are
// looked at again by startRunning().
void Mac_CheckerEngine::permissionDidChange(bool trusted)
{
    if (trusted && m_services.settings.isEnabled())
        startRunning();
}

void Mac_CheckerEngine::startRunning()
{
    if (m_isRunning || !m_services.auth.currentUser() || !m_services.desktop.isProcessTrusted())
        return;
    // Set before the handlers are attached, since applicationDidActivate() and redrawFromCache()
    // do nothing while it is false.
    m_isRunning = true;
    m_services.desktop.stopPermissionPolling();
    const QPointer<Mac_CheckerEngine> self(this);
    const std::optional<CheckerDesktop::Application> frontmost = m_services.desktop.frontmostApplication();
    m_services.desktop.attach(frontmost ? std::optional(frontmost->pid) : std::nullopt,
                              [self](CheckerDesktop::ChangeKind kind) {
                                  if (self)
                                      self->handleChange(kind);
                              });
    m_services.desktop.watchActivations([self](std::optional<qint64> pid) {
        if (self)
            self->applicationDidActivate(pid);
    });
    // Checks the field already in focus, which may send no change of its own.
    scheduleCheck(false, false);
    qCDebug(checkerLog) << "checker started";
    Q_EMIT isRunningChanged(true);
}

void Mac_CheckerEngine::stop()
{
    // Lowered first, so that an activation still in the queue, or a redraw asked for by a slot of
    // findingsCleared, finds the engine stopped. The old value decides whether isRunningChanged is
    // sent.
    const bool wasRunning = std::exchange(m_isRunning, false);
    m_services.desktop.detach();
    m_debouncer.cancel();
    m_checkTask.cancel();
    // A translation of messages started for the last result would otherwise still draw it.
    m_localizeTask.cancel();
    clearFindings();
    m_lastCheckedText.reset();
    m_services.desktop.stopWatchingActivations();
    if (wasRunning)
        Q_EMIT isRunningChanged(false);
}

void Mac_CheckerEngine::applicationDidActivate(std::optional<qint64> pid)
{
    // The engine may stop before the queue gets to this, hence the second look at m_isRunning. The
    // findings are cleared before attaching, as they belong to the application that was left.
    MainQueue::post([self = QPointer<Mac_CheckerEngine>(this), pid] {
        if (!self || !self->m_isRunning)
            return;
        self->clearFindings();
        self->m_lastCheckedText.reset();
        const QPointer<Mac_CheckerEngine> engine = self;
        self->m_services.desktop.attach(pid, [engine](CheckerDesktop::ChangeKind kind) {
            if (engine)
                engine->handleChange(kind);
        });
        self->scheduleCheck(false, false);
    });
}

// A selection change only redraws and a geometry change only asks for new positions; focus and
// value changes can lead to a check.
void Mac_CheckerEngine::handleChange(CheckerDesktop::ChangeKind kind)
{
    using Kind = CheckerDesktop::ChangeKind;
    switch (kind) {
    case Kind::Selection:
        redrawFromCache();
        return;
    case Kind::Geometry:
        Q_EMIT repositionRequested();
        return;
    case Kind::Focus: {
        m_checkTask.cancel();
        m_lastCheckedText.reset();
        const std::optional<Mac_FocusedFieldSnapshot> snapshot = m_services.desktop.heardField();
        // Taken from the newly focused field, so that the first edit there is compared with its
        // own earlier text and not with that of the field left behind.
        m_previousValue = snapshot ? std::optional(snapshot->value) : std::nullopt;
        scheduleCheck(false, false);
        return;
    }
    case Kind::Value: {
        const std::optional<Mac_FocusedFieldSnapshot> snapshot = m_services.desktop.heardField();
        const std::optional<QString> newText = snapshot ? std::optional(snapshot->value) : std::nullopt;
        // A value equal to the last one checked, or missing both times, needs no new check.
        if ((newText && m_lastCheckedText && *newText == *m_lastCheckedText) || (!newText && !m_lastCheckedText)) {
            redrawFromCache();
            return;
        }
        // Only a word just finished is checked sooner; deleting never is.
        const bool quick
            = m_previousValue && WordCompletion::closesAWord(*m_previousValue, newText.value_or(QString()));
        m_previousValue = newText;
        scheduleCheck(quick, true);
        return;
    }
    }
}

// Each call restarts the wait, so only the last of a burst reaches runCheck(): after quickDelay
// when a word was just finished, otherwise after the debouncer's 500 ms. With showChecking and a
// field that may be checked, the status turns to checking at once; in other cases the findings are
// cleared. A check already running is not cancelled here.
void Mac_CheckerEngine::scheduleCheck(bool quick, bool showChecking)
{
    std::optional<CurrentField> field = showChecking ? currentField() : std::nullopt;
    if (field)
        beginChecking(field->snapshot.element);
    else
        clearFindings();
    // The messages being translated belong to findings that were just taken down.
    m_localizeTask.cancel();
    m_debouncer.schedule(quick ? std::optional(quickDelay) : std::nullopt, [self = QPointer<Mac_CheckerEngine>(this)] {
        if (self)
            self->runCheck();
    });
}

// Shows again what is cached for the current text and does nothing on a miss. It also does nothing
// while m_isStatusVisible answers true; an unset callback counts as not visible.
void Mac_CheckerEngine::redrawFromCache()
{
    if (!m_isRunning || (m_isStatusVisible && m_isStatusVisible()))
        return;
    const std::optional<CurrentField> field = currentField();
    if (!field)
        return;
    const std::optional<QList<ResolvedGrammarSpan>> cached = m_cache.lookup(field->text);
    if (!cached)
        return;
    // Marks the text as checked, so a check still pending for it returns early in runCheck().
    m_lastCheckedText = field->text;
    const QList<ResolvedGrammarSpan> spans = spansToShow(*cached, field->snapshot.element, field->text);
    if (!spans.isEmpty()) {
        showFindings({field->snapshot.element, field->text, spans, false});
        publishStatus(Mac_CheckerStatus::issues(int(spans.size())), field->snapshot.element);
    } else {
        // What is drawn stays: only the glyph says the field is clean.
        publishStatus(Mac_CheckerStatus::clean(), field->snapshot.element);
    }
}

void Mac_CheckerEngine::runCheck()
{
    std::optional<CurrentField> field = currentField();
    if (!field) {
        // Nothing may be shown over this field any more, the running check's findings included.
        m_checkTask.cancel();
        clearFindings();
        m_lastCheckedText.reset();
        return;
    }
    if (m_lastCheckedText == field->text)
        return;
    const Mac_AXElement &element = field->snapshot.element;
    // A hit needs no new check. If its text or field differs from those of the last check started,
    // the raised generation makes isStillCurrent() turn down that check; for the same text and
    // field the number stays.
    if (const std::optional<QList<ResolvedGrammarSpan>> cached = m_cache.lookup(field->text)) {
        // The check of this very text and field runs on into its deep pass.
        if (field->text != m_checkText || !(element == m_checkElement))
            ++m_generation;
        m_lastCheckedText = field->text;
        const QList<ResolvedGrammarSpan> spans = spansToShow(*cached, element, field->text);
        if (!spans.isEmpty()) {
            showFindings({element, field->text, spans, false});
            publishStatus(Mac_CheckerStatus::issues(int(spans.size())), element);
        } else {
            // This has to come before publishStatus(), because clearing the findings also resets
            // the status.
            clearFindings();
            publishStatus(Mac_CheckerStatus::clean(), element);
        }
        return;
    }
    // Recorded before any answer arrives, so another run for the same text does not start a second
    // check.
    m_lastCheckedText = field->text;
    m_field = element;
    setChecking(true);
    setStatus(Mac_CheckerStatus::checking());

    TextCheck::Inputs inputs;
    inputs.text = field->text;
    inputs.element = element;
    inputs.language = detectLanguage(inputs.text);
    inputs.languageName = englishLanguageName(inputs.language);
    inputs.appLanguageName = englishLanguageName(appLanguageCode());
    inputs.userLanguages = keyboardLanguageCodes();
    inputs.userLanguages.insert(preferredLanguageCode());
    inputs.keyboardLanguage = keyboardLanguageCode();
    if (field->snapshot.selectedRange)
        inputs.caret = field->snapshot.selectedRange->location;
    // Each started check gets its own number: once check 8 begins, isStillCurrent() answers false
    // for 7.
    inputs.generation = ++m_generation;
    m_checkText = inputs.text;
    m_checkElement = element;
    qCDebug(checkerLog) << "check of" << inputs.text.size() << "units in" << inputs.language;
    // The inputs are moved away here, so m_checkText and the log line have to read them first.
    auto check = std::make_shared<TextCheck>(
        QPointer<Mac_CheckerEngine>(this), m_services.gateway, m_services.customRules,
        TextCheck::Caches{m_cache, m_sentenceCache, m_deepCache, m_spellingCache}, std::move(inputs));
    m_checkTask = TaskHandle::start(
        [check](CancellationToken token) { return TextCheck::performCheck(check, std::move(token)); });
}

// Gives a field only if it passes each test in turn; the desktop is asked about placement last,
// once the other tests have passed. No field makes runCheck() cancel the check and clear the
// display.
std::optional<Mac_CheckerEngine::CurrentField> Mac_CheckerEngine::currentField()
{
    const QSet<QString> &excluded = Mac_FocusedFieldSnapshot::excludedCheckerApps();
    std::optional<Mac_FocusedFieldSnapshot> snapshot = m_services.desktop.heardField();
    if (!snapshot || !Mac_FocusedFieldSnapshot::classify(*snapshot) || looksLikeURL(snapshot->value))
        return std::nullopt;
    // The program never checks its own windows.
    if (snapshot->appId == m_services.desktop.ownApplicationId())
        return std::nullopt;
    if (excluded.contains(snapshot->appId.value_or(QString())) || !m_services.settings.isAllowed(snapshot->appId))
        return std::nullopt;
    if (trimmedWhiteSpaceAndLineBreaks(snapshot->value).isEmpty())
        return std::nullopt;
    // Nothing could be drawn over it.
    if (!m_services.desktop.placesText(*snapshot))
        return std::nullopt;
    // Copied out first, because the snapshot is moved into the result.
    QString text = snapshot->value;
    return CurrentField{std::move(*snapshot), std::move(text)};
}

bool Mac_CheckerEngine::fieldStillHolds(const QString &text)
{
    const std::optional<Mac_FocusedFieldSnapshot> snapshot = m_services.desktop.heardField();
    return snapshot && snapshot->value == text;
}

// The generation rules out a check that was superseded, and the text comparison rules out a field
// edited since the check began.
bool Mac_CheckerEngine::isStillCurrent(quint64 generation, const QString &text)
{
    return generation == m_generation && fieldStillHolds(text);
}

// A span goes if its key was dismissed in this session or its folded original is an ignored word.
// The lookup is exact, so an ignored word matches only if it is held in the same folded form.
QList<ResolvedGrammarSpan> Mac_CheckerEngine::filterSpans(const QList<ResolvedGrammarSpan> &spans) const
{
    const QStringList words = m_services.ignoreWords.words();
    const QSet<QString> library(words.begin(), words.end());
    const QSet<QString> &dismissed = m_services.sessionDismiss.keys();
    // A long field has thousands of spans: their keys are folded only for a set that holds any.
    if (library.isEmpty() && dismissed.isEmpty())
        return spans;
    QList<ResolvedGrammarSpan> kept;
    kept.reserve(spans.size());
    for (const ResolvedGrammarSpan &span : spans) {
        if ((!dismissed.isEmpty() && dismissed.contains(Mac_CheckerSessionDismissStore::key(span)))
            || (!library.isEmpty() && library.contains(checkerFoldedText(span.original))))
            continue;
        kept.append(span);
    }
    return kept;
}

QList<ResolvedGrammarSpan> Mac_CheckerEngine::spansToShow(const QList<ResolvedGrammarSpan> &spans,
                                                          const Mac_AXElement &element, const QString &text) const
{
    QList<ResolvedGrammarSpan> shown = filterSpans(spans);
    // The field is asked only about the spelling findings' own ranges, never about all of its text.
    shown.removeIf([&](const ResolvedGrammarSpan &span) {
        // Other types fail the first test, so they are kept without asking the desktop.
        return (span.type == u"Spelling" || span.type == u"Suggestion")
            && m_services.desktop.marksMisspelled(element, text, span.range);
    });
    return shown;
}

void Mac_CheckerEngine::publishStatus(const Mac_CheckerStatus &status, const Mac_AXElement &element)
{
    m_field = element;
    setChecking(false);
    setStatus(status);
}

void Mac_CheckerEngine::clearFindings()
{
    setChecking(false);
    // The glyph of a clean field is shown too, and goes with the findings.
    const bool shown = m_findings || m_status;
    // Both are reset before the signal, so its slots find nothing left, and a repeated call sends
    // no second signal.
    m_findings.reset();
    m_status.reset();
    if (shown)
        Q_EMIT findingsCleared();
}

void Mac_CheckerEngine::beginChecking(const Mac_AXElement &element)
{
    if (m_findings) {
        m_findings.reset();
        Q_EMIT findingsCleared();
    }
    m_field = element;
    setChecking(true);
    setStatus(Mac_CheckerStatus::checking());
}

void Mac_CheckerEngine::showFindings(Findings findings)
{
    // Nothing to draw is drawn as nothing.
    if (findings.spans.isEmpty()) {
        clearFindings();
        return;
    }
    m_field = findings.element;
    m_findings = std::move(findings);
    Q_EMIT findingsShown(*m_findings);
}

// Signals only a real change, whereas setStatus() sends each status, even an equal one.
void Mac_CheckerEngine::setChecking(bool isChecking)
{
    if (m_isChecking == isChecking)
        return;
    m_isChecking = isChecking;
    Q_EMIT isCheckingChanged(isChecking);
}

void Mac_CheckerEngine::setStatus(const Mac_CheckerStatus &status)
{
    m_status = status;
    Q_EMIT statusChanged(status);
}

void Mac_CheckerEngine::startLocalization(const QString &text, const Mac_AXElement &element)
{
    // The task refers to m_cache, a member of this engine, which is why the destructor cancels it.
    // The generation is copied at the start, so a later check's number does not replace the one
    // this translation was started under.
    m_localizeTask = TaskHandle::start([self = QPointer<Mac_CheckerEngine>(this), &gateway = m_services.gateway,
                                        &cache = m_cache, text, element,
                                        generation = m_generation](CancellationToken token) {
        return MessageLocalization::localizeMessages(self, gateway, cache, text, element, generation, std::move(token));
    });
}

} // namespace quillbox
