#pragma once

#include "Quillbox/core/ChatMessage.h"
#include "Quillbox/platform/concurrency/CancellationToken.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

class AIGatewayService;
class Mac_MainViewModel;

// The Explain chat's conversation logic over the translator's view model, which owns the bubbles, the
// draft and the running reply, so a reply outlives the panel that asked for it. The subject is the view
// model's current source text in its source language.
//
// A reply streams into its own bubble, shown at most once per ReplyThrottle interval; a newer request
// cancels it. The program's own failure texts are marked as notices and never sent back, and a
// cancelled reply that showed nothing leaves no bubble behind. GUI thread only.
class Mac_HowWeUseChat
{
    Q_DECLARE_TR_FUNCTIONS(Mac_HowWeUseChat)

public:
    Mac_HowWeUseChat(Mac_MainViewModel &viewModel, AIGatewayService &service);

    // "Explain how <language> native speakers use this phrase or word: "<text trimmed>".\nAnswer in
    // <answer language>." The answer language defaults to appLanguageDisplayName().
    static QString buildExplainPrompt(const QString &text, const QString &language,
                                      const std::optional<QString> &answerLanguage = std::nullopt);
    // The English name of the user's locale language; "English" for a locale without one.
    static QString appLanguageDisplayName();
    // The display name of a source language code; "English" for none or a code outside the table.
    static QString sourceLanguageName(const std::optional<QString> &code);
    static QString emptyAnswerText();
    static QString failureText();

    // The source text as typed, and its language's display name.
    QString text() const;
    QString language() const;

    // Each showing of the panel: starts the conversation when it is empty.
    void open();
    // The trimmed draft as a follow-up; the draft is emptied first. A blank draft does nothing.
    void submitDraft();
    // Cancels the running reply, appends the question (for a follow-up) and a pending answer bubble,
    // and streams the reply into it.
    void send(const QString &text, bool isFollowUp);
    // The prompt, then every shown turn that is not a notice, then the text when it is not the last.
    QList<ChatMessage> makeChatHistory(const QString &sending) const;

private:
    static QCoro::Task<> streamResponse(QPointer<Mac_MainViewModel> viewModel, AIGatewayService *service,
                                        QList<ChatMessage> history, QUuid bubbleId, CancellationToken token);

    Mac_MainViewModel &m_viewModel;
    AIGatewayService &m_service;
};

} // namespace quillbox
