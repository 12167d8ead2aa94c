/*
 * Stands in for the desktop and the gateway under a checker engine, so that a test decides what is
 * focused, what is heard and when an answer comes. The desktop is plain state that the test sets,
 * plus the handlers it was given, which the test fires. The gateway records each call and parks
 * its coroutine until an answer or a cancellation resolves it. The resume is posted to the main
 * queue, so a test has to let the queue run before it looks at the outcome.
 */
#pragma once

#include "Quillbox/checker/model/CheckerDesktop.h"
#include "Quillbox/checker/model/CheckerGateway.h"
#include "Quillbox/platform/concurrency/MainQueue.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <coroutine>
#include <functional>
#include <memory>

namespace quillbox::test {

// A desktop with one focused field that the test types into, and the permission the test grants.
class FakeCheckerDesktop final : public CheckerDesktop
{
public:
    std::optional<Mac_FocusedFieldSnapshot> field;
    // The same id and process number as textField gives its snapshots, so a default field belongs
    // to the frontmost application.
    std::optional<Application> frontmost = Application{QStringLiteral("org.example.Editor"), {}, 4242};
    std::optional<QString> ownId = QStringLiteral("quillbox");
    // The applications that tell no place on the screen for their text.
    QSet<QString> unplacedApps;
    bool trusted = true;
    bool isPolling = false;
    bool isAttached = false;
    // One entry for each attach, including those without a process; detach leaves the history
    // alone.
    QList<std::optional<qint64>> attachedPids;
    std::function<void(ChangeKind)> onChange;
    // Setting trusted tells nobody by itself; the test calls this handler to report the change.
    std::function<void(bool)> onPermission;
    std::function<void(std::optional<qint64>)> onActivate;
    // The ranges the field's own spell checker marks as misspelled.
    QList<TextRange> markedMisspelled;

    static Mac_FocusedFieldSnapshot textField(const QString &text, const QString &appId = "org.example.Editor")
    {
        Mac_FocusedFieldSnapshot snapshot;
        snapshot.appId = appId;
        snapshot.pid = 4242;
        snapshot.role = QStringLiteral("text");
        snapshot.isTextRole = true;
        snapshot.value = text;
        // The caret stands at the end with nothing selected: a text of four units gives {4, 0}.
        snapshot.selectedRange = TextRange{text.size(), 0};
        return snapshot;
    }

    // The field now holds the text with the caret at the given unit (its end by default), as heard.
    void type(const QString &text, std::optional<qsizetype> caret = std::nullopt)
    {
        // A field that is already there keeps its application, role and element; only its value
        // and caret change.
        if (!field)
            field = textField(text);
        field->value = text;
        field->selectedRange = TextRange{caret.value_or(text.size()), 0};
        report(ChangeKind::Value);
    }
    void report(ChangeKind kind)
    {
        // The handler stays stored after detach, so the flag is what silences it. A field changed
        // while detached is still seen by the next heardField.
        if (onChange && isAttached)
            onChange(kind);
    }

    std::optional<Mac_FocusedFieldSnapshot> heardField() override { return field; }
    std::optional<Application> frontmostApplication() override { return frontmost; }
    std::optional<QString> ownApplicationId() override { return ownId; }
    bool marksMisspelled(const Mac_AXElement &, const QString &, TextRange range) override
    {
        // Sharing one unit is enough, touching is not: a mark at {4, 5} covers units 4 to 8, so
        // {8, 1} counts as misspelled and {9, 4} does not.
        return std::any_of(markedMisspelled.begin(), markedMisspelled.end(), [&](TextRange marked) {
            return marked.location < range.end() && range.location < marked.end();
        });
    }
    bool placesText(const Mac_FocusedFieldSnapshot &snapshot) override
    {
        return !unplacedApps.contains(snapshot.appId.value_or(QString()));
    }
    void attach(std::optional<qint64> pid, std::function<void(ChangeKind)> handler) override
    {
        attachedPids.append(pid);
        isAttached = true;
        onChange = std::move(handler);
    }
    void detach() override { isAttached = false; }
    void watchActivations(std::function<void(std::optional<qint64>)> handler) override
    {
        onActivate = std::move(handler);
    }
    // The handler is dropped here, so a test must check it before firing an activation, whereas
    // the permission handler outlives the end of its polling.
    void stopWatchingActivations() override { onActivate = nullptr; }
    bool isProcessTrusted() override { return trusted; }
    void startPermissionPolling(std::function<void(bool)> handler) override
    {
        isPolling = true;
        onPermission = std::move(handler);
    }
    void stopPermissionPolling() override { isPolling = false; }
};

// A gateway whose every call waits until the test answers it (or answers at once through
// autoAnswer). A cancelled call ends with no answer unless ignoresCancellation is set, which
// stands for an answer already on its way.
class FakeCheckerGateway final : public CheckerGateway
{
public:
    enum class Endpoint { Grammar, Deep, Localize };

    // Shared by the recorded call, the waiting coroutine, the cancellation callback and the posted
    // resume, so it lives as long as the last of them. It has room for one waiter.
    struct Pending {
        std::optional<GrammarSpansResponse> spans;
        std::optional<QStringList> messages;
        bool answered = false;
        std::coroutine_handle<> waiter;
    };
    struct Call {
        Endpoint endpoint;
        SpansQuery query;
        QStringList messages;
        CancellationToken token;
        std::shared_ptr<Pending> pending;
    };

    QList<Call> calls;
    // Read when a call is made, so it has to be set before the call it should affect.
    bool ignoresCancellation = false;
    // Answers each new grammar or deep call on the next turn.
    std::function<std::optional<GrammarSpansResponse>(const Call &)> autoAnswer;

    // The calls are copies, but they share their Pending, so answering a copy answers the recorded
    // call.
    QList<Call> callsTo(Endpoint endpoint) const
    {
        QList<Call> matching;
        for (const Call &call : calls) {
            if (call.endpoint == endpoint)
                matching.append(call);
        }
        return matching;
    }
    int unanswered(Endpoint endpoint) const
    {
        int count = 0;
        // A cancelled call counts as answered, since cancellation goes through resolve as well,
        // unless it was told to ignore it.
        for (const Call &call : callsTo(endpoint))
            count += call.pending->answered ? 0 : 1;
        return count;
    }
    void answer(const Call &call, std::optional<GrammarSpansResponse> response)
    {
        // The answer is stored before the resolve, because the coroutine reads it when it resumes.
        // An empty optional stands for a call that failed.
        call.pending->spans = std::move(response);
        resolve(call.pending);
    }
    void answerMessages(const Call &call, std::optional<QStringList> messages)
    {
        call.pending->messages = std::move(messages);
        resolve(call.pending);
    }

    QCoro::Task<std::optional<GrammarSpansResponse>> grammarSpans(SpansQuery query, CancellationToken token) override
    {
        const auto pending = record(Endpoint::Grammar, std::move(query), {}, token);
        Wait wait{pending};
        co_await wait;
        co_return pending->spans;
    }
    QCoro::Task<std::optional<GrammarSpansResponse>> deepGrammarSpans(SpansQuery query,
                                                                      CancellationToken token) override
    {
        const auto pending = record(Endpoint::Deep, std::move(query), {}, token);
        Wait wait{pending};
        co_await wait;
        co_return pending->spans;
    }
    QCoro::Task<std::optional<QStringList>> localizeMessages(QStringList messages, QString appLanguage,
                                                             CancellationToken token) override
    {
        SpansQuery query;
        // The query carries only the language here; the messages are recorded beside it.
        query.appLanguage = appLanguage;
        const auto pending = record(Endpoint::Localize, query, messages, token);
        Wait wait{pending};
        co_await wait;
        co_return pending->messages;
    }

private:
    struct Wait {
        std::shared_ptr<Pending> pending;
        // A call resolved before it is awaited, as with autoAnswer, goes on without suspending,
        // and the resume already posted then finds no waiter.
        bool await_ready() const noexcept { return pending->answered; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiter = handle; }
        void await_resume() const noexcept { }
    };

    static void resolve(const std::shared_ptr<Pending> &pending)
    {
        // Only the first answer or cancellation posts a resume; a second one would resume a
        // coroutine that has moved on.
        if (pending->answered)
            return;
        pending->answered = true;
        // Posted and not resumed on the spot, so the engine's code does not run inside the test's
        // answer or in the middle of a cancellation.
        MainQueue::post([pending] {
            if (const std::coroutine_handle<> waiter = std::exchange(pending->waiter, nullptr))
                waiter.resume();
        });
    }

    std::shared_ptr<Pending> record(Endpoint endpoint, SpansQuery query, QStringList messages, CancellationToken token)
    {
        auto pending = std::make_shared<Pending>();
        calls.append({endpoint, std::move(query), std::move(messages), token, pending});
        if (!ignoresCancellation)
            token.onCancelled([pending] { resolve(pending); });
        // Localize calls are left for answerMessages. An empty optional from autoAnswer still
        // resolves the call, as one that got no answer.
        if (autoAnswer && endpoint != Endpoint::Localize) {
            pending->spans = autoAnswer(calls.last());
            resolve(pending);
        }
        return pending;
    }
};

} // namespace quillbox::test
