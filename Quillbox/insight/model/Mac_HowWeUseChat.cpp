/*
 * Runs the Explain chat: builds the prompt, updates the bubble list and streams the reply into it.
 * open() and submitDraft() both go through send(), which publishes the new bubbles, builds the
 * history from them and starts streamResponse() as a task held by the view model. Bubbles are
 * found by id, not by position, because the list can change while a reply is awaited. The pending
 * flag marks an answer bubble that has no text yet: updateMessage() clears it and
 * removeIfPending() relies on it.
 */
#include "Quillbox/insight/model/Mac_HowWeUseChat.h"

#include "Quillbox/core/AIGatewayService.h"
#include "Quillbox/core/Language.h"
#include "Quillbox/insight/model/ReplyThrottle.h"
#include "Quillbox/platform/concurrency/Cancellation.h"
#include "Quillbox/platform/concurrency/CancellationLink.h"
#include "Quillbox/platform/concurrency/Scheduler.h"
#include "Quillbox/platform/concurrency/TaskHandle.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"

#include <QLocale>

#include <exception>

namespace quillbox {

namespace {

// The bubble's text and flags, written back through the view model; a bubble no longer listed stays gone.
void updateMessage(Mac_MainViewModel &viewModel, const QUuid &id, const QString &text, bool isNotice = false)
{
    QList<Mac_HowWeUseMessage> messages = viewModel.howWeUseMessages();
    for (Mac_HowWeUseMessage &message : messages) {
        if (message.id != id)
            continue;
        message.text = text;
        // The first text ends the waiting state, so a later cancellation keeps this bubble.
        message.pending = false;
        message.isNotice = isNotice;
        viewModel.setHowWeUseMessages(messages);
        return;
    }
}

void removeIfPending(Mac_MainViewModel &viewModel, const QUuid &id)
{
    QList<Mac_HowWeUseMessage> messages = viewModel.howWeUseMessages();
    // Only a bubble still pending goes; one that has shown part of an answer keeps that part.
    const auto removed = messages.removeIf([&id](const Mac_HowWeUseMessage &m) { return m.id == id && m.pending; });
    if (removed > 0)
        viewModel.setHowWeUseMessages(messages);
}

} // namespace

Mac_HowWeUseChat::Mac_HowWeUseChat(Mac_MainViewModel &viewModel, AIGatewayService &service)
    : m_viewModel(viewModel)
    , m_service(service)
{
}

QString Mac_HowWeUseChat::buildExplainPrompt(const QString &text, const QString &language,
                                             const std::optional<QString> &answerLanguage)
{
    // " bonjour " with French and German gives: Explain how French native speakers use this phrase
    // or word: "bonjour". The second line is: Answer in German.
    return QStringLiteral("Explain how ") + language + QStringLiteral(" native speakers use this phrase or word: \"")
        + text.trimmed() + QStringLiteral("\".\nAnswer in ") + answerLanguage.value_or(appLanguageDisplayName())
        + QLatin1Char('.');
}

QString Mac_HowWeUseChat::appLanguageDisplayName()
{
    const QLocale::Language language = QLocale().language();
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return QStringLiteral("English");
    const QString name = QLocale::languageToString(language);
    return name.isEmpty() ? QStringLiteral("English") : name;
}

QString Mac_HowWeUseChat::sourceLanguageName(const std::optional<QString> &code)
{
    return Language(code).localizedName().value_or(QStringLiteral("English"));
}

QString Mac_HowWeUseChat::emptyAnswerText()
{
    return tr("I couldn't generate an explanation. Please try again.");
}

QString Mac_HowWeUseChat::failureText()
{
    return tr("Sorry, something went wrong. Please try again.");
}

QString Mac_HowWeUseChat::text() const
{
    return m_viewModel.translatedText().source.text();
}

QString Mac_HowWeUseChat::language() const
{
    return sourceLanguageName(m_viewModel.translatedText().source.languageCode());
}

void Mac_HowWeUseChat::open()
{
    // A conversation already in the view model is kept, so reopening the panel asks nothing again.
    // The prompt is not a follow-up and so gets no user bubble.
    if (m_viewModel.howWeUseMessages().isEmpty())
        send(buildExplainPrompt(text(), language()), false);
}

void Mac_HowWeUseChat::submitDraft()
{
    const QString question = m_viewModel.howWeUseDraft().trimmed();
    if (question.isEmpty())
        return;
    m_viewModel.setHowWeUseDraft(QString());
    send(question, true);
}

void Mac_HowWeUseChat::send(const QString &text, bool isFollowUp)
{
    QList<Mac_HowWeUseMessage> messages = m_viewModel.howWeUseMessages();
    if (isFollowUp)
        messages.append({QUuid::createUuid(), Mac_HowWeUseMessage::Role::User, text, false});
    const QUuid bubbleId = QUuid::createUuid();
    messages.append({bubbleId, Mac_HowWeUseMessage::Role::Ai, QString(), true});
    m_viewModel.setHowWeUseMessages(messages);

    // Built after the bubbles are published: a follow-up is then already the last turn, and the
    // pending answer is skipped.
    const QList<ChatMessage> history = makeChatHistory(text);
    // The task captures the view model through a QPointer and does not capture this object, so it
    // can go on after the chat object is gone.
    QPointer<Mac_MainViewModel> viewModel(&m_viewModel);
    AIGatewayService *service = &m_service;
    // Replacing the handle cancels the reply still running; it resumes only after this returns.
    m_viewModel.setHowWeUseResponseTask(
        TaskHandle::start([viewModel, service, history, bubbleId](CancellationToken token) {
            return streamResponse(viewModel, service, history, bubbleId, std::move(token));
        }));
}

QList<ChatMessage> Mac_HowWeUseChat::makeChatHistory(const QString &sending) const
{
    QList<ChatMessage> history{
        {QUuid::createUuid(), ChatMessage::RoleType::User, buildExplainPrompt(text(), language())}};
    for (const Mac_HowWeUseMessage &message : m_viewModel.howWeUseMessages()) {
        if (message.pending || message.text.isEmpty() || message.isNotice)
            continue;
        history.append({QUuid::createUuid(),
                        message.role == Mac_HowWeUseMessage::Role::User ? ChatMessage::RoleType::User
                                                                        : ChatMessage::RoleType::Assistant,
                        message.text});
    }
    // On a first request the prompt is already the only turn, so it is not added twice. A
    // follow-up "Why?" after one answer gives the prompt, the answer, then "Why?" once.
    if (history.last().content != sending)
        history.append({QUuid::createUuid(), ChatMessage::RoleType::User, sending});
    return history;
}

QCoro::Task<> Mac_HowWeUseChat::streamResponse(QPointer<Mac_MainViewModel> viewModel, AIGatewayService *service,
                                               QList<ChatMessage> history, QUuid bubbleId, CancellationToken token)
{
    AsyncStream<QString> stream = service->chatStream(history, ChatMode::HowWeUse);
    // Declared after the stream its callback refers to, so it is destroyed before the stream.
    const CancellationLink link(token, [&stream] { stream.cancel(); });
    QString answer;
    ReplyThrottle throttle;
    std::exception_ptr failure;
    try {
        while (const std::optional<QString> delta = co_await stream.next()) {
            // Both can change during the await, so they are checked before the text is added or
            // shown.
            if (!viewModel || token.isCancelled())
                break;
            answer += *delta;
            // The throttle limits only how often the bubble list is rewritten; the answer still
            // collects the text in between.
            if (throttle.shouldShow(Scheduler::shared().now()))
                updateMessage(*viewModel, bubbleId, answer);
        }
    } catch (...) {
        // Kept so that the code after the loop can tell a cancellation from a real failure.
        failure = std::current_exception();
    }
    if (!viewModel)
        co_return;
    if (failure && !isCancellation(failure)) {
        // The failure text replaces any part of the answer already shown, and the notice flag
        // keeps it out of later histories.
        updateMessage(*viewModel, bubbleId, failureText(), true);
        co_return;
    }
    const QString finalAnswer = failure ? QString() : answer;
    // Text held back by the throttle is shown here; otherwise the bubble would end short of the
    // full answer.
    if (!failure && throttle.hasUnshownText())
        updateMessage(*viewModel, bubbleId, answer);
    if (token.isCancelled()) {
        // A reply cut off before its first text has nothing to show: no typing indicator stays.
        removeIfPending(*viewModel, bubbleId);
        co_return;
    }
    // A stream that ends without any text would otherwise leave the bubble pending.
    if (finalAnswer.isEmpty())
        updateMessage(*viewModel, bubbleId, emptyAnswerText(), true);
}

} // namespace quillbox
