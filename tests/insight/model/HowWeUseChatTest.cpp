/*
 * Drives the chat about how a phrase is used against a loopback gateway, checking both the
 * messages sent and the bubbles shown. A test queues the gateway's streams, opens the chat or
 * submits a draft, spins the event loop until the reply task ends, then compares the recorded
 * request with the view model's messages. The prompt comes from the source text and the default
 * locale, both of which the fixtures fix. Separate tests cover the prompt's wording and the
 * throttle that spaces out the display of deltas.
 */
#include "Quillbox/insight/model/Mac_HowWeUseChat.h"

#include "Quillbox/insight/model/ReplyThrottle.h"
#include "Quillbox/platform/concurrency/ManualScheduler.h"
#include "tests/insight/model/InsightTesting.h"

#include <QLocale>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using Gateway = LoopbackGateway;
using Role = Mac_HowWeUseMessage::Role;

namespace {

// Has to match, letter by letter, what the chat builds from the source text typed in by
// InsightTest and the English locale set below.
const QString prompt = QStringLiteral(
    "Explain how German native speakers use this phrase or word: \"Schadenfreude\".\nAnswer in English.");

class HowWeUseChatTest : public InsightTest
{
protected:
    // The default locale belongs to the whole process and decides the prompt's last line, so it is
    // pinned here and put back in the destructor; otherwise the expected "Answer in English."
    // would depend on the machine.
    HowWeUseChatTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~HowWeUseChatTest() override { QLocale::setDefault(QLocale::system()); }

    bool waitForReplyEnd() const
    {
        // No task counts as not ended, so waiting when nothing was sent runs into the 20 s limit.
        // After a second submission the view model must already hold the new task, or the finished
        // old one would end the wait at once.
        return spinUntil(
            [this] {
                const auto &task = viewModel->howWeUseResponseTask();
                return task && !task->isRunning();
            },
            20s);
    }

    // The view model and the service belong to the base class, so they exist before the chat is
    // built and outlive it.
    Mac_HowWeUseChat chat{*viewModel, service};
};

// Each read of the time is 10 ms after the one before, as if every delta came 10 ms after the last.
class SteppingClock : public ManualScheduler
{
public:
    SteppingClock() { Scheduler::setShared(this); }
    // The shared pointer leads to an object on the test's stack, so it must be cleared before that
    // object is gone.
    ~SteppingClock() override { Scheduler::setShared(nullptr); }
    // The n-th read lies 10 * n ms after the base time, so any additional read of the clock in the
    // chat would shift the arrival times a test counts on.
    QDateTime now() const override { return ManualScheduler::now().addMSecs(10 * ++m_reads); }

private:
    mutable qint64 m_reads = 0;
};

} // namespace

TEST(ExplainPrompt, NamesTheLanguageQuotesTheTrimmedTextAndAsksForTheUsersLanguage)
{
    struct Case {
        const char *name;
        QLocale locale;
        QString text;
        std::optional<QString> sourceCode;
        QString expected;
    };
    // Trimming touches the ends only, so the two blanks inside "a  b" survive. A missing code, an
    // unknown code and the C locale each fall back to English.
    const Case cases[] = {
        {"blanks and line breaks around the text", QLocale(QLocale::French), " \n Schadenfreude\t\n", "de",
         "Explain how German native speakers use this phrase or word: \"Schadenfreude\".\nAnswer in French."},
        {"no source code, a locale without a language", QLocale::c(), "a  b", std::nullopt,
         "Explain how English native speakers use this phrase or word: \"a  b\".\nAnswer in English."},
        {"a code outside the table", QLocale(QLocale::German), "x", "zz",
         "Explain how English native speakers use this phrase or word: \"x\".\nAnswer in German."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLocale::setDefault(c.locale);
        EXPECT_EQ(Mac_HowWeUseChat::buildExplainPrompt(c.text, Mac_HowWeUseChat::sourceLanguageName(c.sourceCode)),
                  c.expected);
    }
    // The checks in the loop are EXPECTs, which don't leave the test, so a failing case still gets
    // here and no later test inherits its locale.
    QLocale::setDefault(QLocale::system());
}

TEST(ReplyThrottleTest, ShowsTheFirstDeltaAtOnceThenAtMostOncePerInterval)
{
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    struct Arrival {
        int ms;
        bool shown;
        bool unshownAfter;
    };
    // The 80 ms count from the last delta shown, not from the last one that arrived: 79 is held
    // back, 80 is shown, 100 is only 20 ms after that, and 400 is 320 ms after it.
    const Arrival arrivals[] = {
        {0, true, false},  {50, false, true},  {79, false, true},
        {80, true, false}, {100, false, true}, {400, true, false},
    };
    ReplyThrottle throttle;
    for (const Arrival &arrival : arrivals) {
        SCOPED_TRACE(arrival.ms);
        // Asking is also what records the arrival, so hasUnshownText() has to be read afterwards.
        EXPECT_EQ(throttle.shouldShow(start.addMSecs(arrival.ms)), arrival.shown);
        EXPECT_EQ(throttle.hasUnshownText(), arrival.unshownAfter);
    }
}

TEST_F(HowWeUseChatTest, OpeningAnEmptyConversationSendsOnlyThePromptAndStreamsTheAnswerIntoOneBubble)
{
    gateway.on("/v1/chat").stream({sseDelta("It is **joy**"), sseDone});
    chat.open();
    // The event loop hasn't run since open(), so the waiting bubble must have been added by the
    // call itself, not by the first delta.
    ASSERT_EQ(viewModel->howWeUseMessages().size(), 1);
    EXPECT_EQ(bubble(0).role, Role::Ai);
    EXPECT_TRUE(bubble(0).pending);
    ASSERT_TRUE(waitForReplyEnd());

    ASSERT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(sentMessages(gateway.requests().first()), (QList<QStringList>{{"user", prompt}}));
    EXPECT_EQ(QJsonDocument::fromJson(gateway.requests().first().body)["mode"].toString(), "howWeUse");
    ASSERT_EQ(viewModel->howWeUseMessages().size(), 1);
    EXPECT_EQ(bubble(0).text, "It is **joy**");
    EXPECT_FALSE(bubble(0).pending);

    // The conversation now has an answer, so opening again must not ask a second time; one spin
    // gives a wrongly started request the chance to show up.
    chat.open();
    spinOnce();
    EXPECT_EQ(gateway.requests().size(), 1);
}

TEST_F(HowWeUseChatTest, AFollowUpIsSentTrimmedAfterThePromptAndEveryShownTurnInOrder)
{
    // The reply made of one blank counts as a turn and is sent, while the empty one and the
    // pending one are left out of the request.
    viewModel->setHowWeUseMessages({
        {QUuid::createUuid(), Role::Ai, "First answer", false},
        {QUuid::createUuid(), Role::User, "Why?", false},
        {QUuid::createUuid(), Role::Ai, " ", false},
        {QUuid::createUuid(), Role::Ai, "", false},
        {QUuid::createUuid(), Role::Ai, "", true},
    });
    gateway.on("/v1/chat").stream({sseDelta("Because."), sseDone});
    viewModel->setHowWeUseDraft(" \n And then? \t");
    chat.submitDraft();
    EXPECT_EQ(viewModel->howWeUseDraft(), "");
    ASSERT_TRUE(waitForReplyEnd());

    ASSERT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(sentMessages(gateway.requests().first()),
              (QList<QStringList>{{"user", prompt},
                                  {"assistant", "First answer"},
                                  {"user", "Why?"},
                                  {"assistant", " "},
                                  {"user", "And then?"}}));
    const QList<Mac_HowWeUseMessage> messages = viewModel->howWeUseMessages();
    // The 5 messages set above stay, and the question and its answer follow at 5 and 6; what is
    // skipped in the request is not removed from the view.
    ASSERT_EQ(messages.size(), 7);
    EXPECT_EQ(messages.at(5).role, Role::User);
    EXPECT_EQ(messages.at(5).text, "And then?");
    EXPECT_EQ(messages.at(6).text, "Because.");
}

TEST_F(HowWeUseChatTest, ABlankDraftSendsNothingAndStaysAsItIs)
{
    viewModel->setHowWeUseDraft(" \n ");
    chat.submitDraft();
    EXPECT_EQ(viewModel->howWeUseDraft(), " \n ");
    EXPECT_TRUE(viewModel->howWeUseMessages().isEmpty());
    // No task may exist at all, which is why nothing is waited for here.
    EXPECT_FALSE(viewModel->howWeUseResponseTask().has_value());
}

TEST_F(HowWeUseChatTest, AFollowUpWhileAReplyStreamsCancelsItAndKeepsWhatItShowed)
{
    gateway.on("/v1/chat").stream({sseDelta("Half an"), Gateway::Stall{}}).stream({sseDelta("Whole."), sseDone});
    chat.open();
    // The follow-up has to come after this text is on show, or there would be nothing for the
    // cancelled reply to keep.
    ASSERT_TRUE(spinUntil([this] { return bubble(0).text == "Half an"; }, 20s));
    viewModel->setHowWeUseDraft("Go on");
    chat.submitDraft();
    // The first stream never finishes by itself, so a closed connection shows that the request was
    // really cancelled and not just ignored.
    EXPECT_TRUE(gateway.waitForDisconnect(20s));
    ASSERT_TRUE(waitForReplyEnd());

    ASSERT_EQ(gateway.requests().size(), 2);
    // The cut-off text goes back as an ordinary assistant turn, since the user saw it.
    EXPECT_EQ(sentMessages(gateway.requests().at(1)),
              (QList<QStringList>{{"user", prompt}, {"assistant", "Half an"}, {"user", "Go on"}}));
    QStringList texts;
    for (const Mac_HowWeUseMessage &message : viewModel->howWeUseMessages())
        texts.append(message.text + (message.pending ? " (pending)" : ""));
    EXPECT_EQ(texts, (QStringList{"Half an", "Go on", "Whole."}));
}

// A reply cut off before any text showed would otherwise keep its typing dots for good.
TEST_F(HowWeUseChatTest, AReplyCancelledBeforeItsFirstTextLeavesNoTypingIndicator)
{
    gateway.on("/v1/chat").stream({Gateway::Stall{}}).stream({sseDelta("Whole."), sseDone});
    chat.open();
    // The request must have reached the gateway before the follow-up, so that a running reply is
    // cancelled and the first stream is used up by it.
    ASSERT_TRUE(gateway.waitForRequests(1, 20s));
    viewModel->setHowWeUseDraft("Go on");
    chat.submitDraft();
    EXPECT_TRUE(gateway.waitForDisconnect(20s));
    ASSERT_TRUE(waitForReplyEnd());
    // The count is waited for, so the abandoned bubble may also disappear a little after the
    // second reply has ended.
    ASSERT_TRUE(spinUntil([this] { return viewModel->howWeUseMessages().size() == 2; }, 20s));
    EXPECT_EQ(bubble(0).text, "Go on");
    EXPECT_EQ(bubble(1).text, "Whole.");
    for (const Mac_HowWeUseMessage &message : viewModel->howWeUseMessages())
        EXPECT_FALSE(message.pending);
}

// The model must never read the program's own excuses as something it said.
TEST_F(HowWeUseChatTest, AFailedOrEmptyReplyShowsItsNoticeWhichIsNeverSentBack)
{
    struct Case {
        const char *name;
        QList<Gateway::Step> steps;
        int status;
        QString notice;
    };
    // In the first two cases text arrives before the failure, and the notice must replace "Partly"
    // instead of following it.
    const Case cases[] = {
        {"error status after some text", {sseDelta("Partly")}, 500, Mac_HowWeUseChat::failureText()},
        {"an error event after some text",
         {sseDelta("Partly"), "event: error\ndata: {\"message\":\"overloaded\"}\n\n"},
         200,
         Mac_HowWeUseChat::failureText()},
        {"a stream without any delta", {sseDone}, 200, Mac_HowWeUseChat::emptyAnswerText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        viewModel->clearAdditionalHelp();
        // The cases share one gateway and one view model: clearing the help empties the
        // conversation so that open() asks again, and the empty route drops answers queued by the
        // case before.
        gateway.on("/v1/chat") = {};
        gateway.on("/v1/chat").stream(c.steps, c.status).stream({sseDone});
        // Recorded requests pile up over the cases, so the count is taken relative to this one.
        const int before = gateway.requests().size();
        chat.open();
        ASSERT_TRUE(waitForReplyEnd());
        EXPECT_EQ(bubble(0).text, c.notice);
        EXPECT_FALSE(bubble(0).pending);

        viewModel->setHowWeUseDraft("Again?");
        chat.submitDraft();
        ASSERT_TRUE(waitForReplyEnd());
        ASSERT_EQ(gateway.requests().size(), before + 2);
        // Neither "Partly" nor the notice may appear between the two user messages, although the
        // notice is still on show as a bubble.
        EXPECT_EQ(sentMessages(gateway.requests().last()), (QList<QStringList>{{"user", prompt}, {"user", "Again?"}}));
    }
}

TEST_F(HowWeUseChatTest, AStreamWhoseOnlyDeltaIsASpaceShowsTheSpace)
{
    // A blank is text, so the reply must not be taken for an empty one and replaced by the notice.
    gateway.on("/v1/chat").stream({sseDelta(" "), sseDone});
    chat.open();
    ASSERT_TRUE(waitForReplyEnd());
    EXPECT_EQ(bubble(0).text, " ");
}

TEST_F(HowWeUseChatTest, DeltasTenMillisecondsApartAreShownEveryEightiethAndTheRestAtTheEnd)
{
    // Has to be in place before the chat opens, since the throttle's decisions depend on the times
    // read during the reply.
    SteppingClock clock;
    QList<Gateway::Step> steps;
    QString whole;
    for (int index = 1; index <= 20; ++index) {
        // Each delta is exactly 4 characters, such as "d01 ", which the cuts at 4 * count below
        // rely on.
        const QString delta = QStringLiteral("d%1 ").arg(index, 2, 10, QLatin1Char('0'));
        steps.append(sseDelta(delta));
        whole += delta;
    }
    steps.append(sseDone);
    gateway.on("/v1/chat").stream(steps);
    QStringList shown;
    QObject::connect(viewModel.get(), &Mac_MainViewModel::howWeUseMessagesChanged, [&] {
        const Mac_HowWeUseMessage answer = bubble(0);
        // The message list can change without new text, so the pending state and repeats are
        // skipped and only distinct displayed texts are recorded.
        if (!answer.pending && (shown.isEmpty() || shown.last() != answer.text))
            shown.append(answer.text);
    });
    chat.open();
    ASSERT_TRUE(waitForReplyEnd());

    // Arrivals at 0, 10, ... ms: shown with the 1st, 9th and 17th delta, the last three once at the end.
    QStringList expected;
    // Delta n arrives at 10 * (n - 1) ms, so 80 ms is the 9th and 160 ms the 17th. The 18th to
    // 20th fall short of 240 ms and appear when the stream ends.
    for (const int count : {1, 9, 17, 20})
        expected.append(whole.left(4 * count));
    EXPECT_EQ(shown, expected);
}

TEST_F(HowWeUseChatTest, ClearingTheConversationMidReplyLeavesItEmptyAndTheNextStartsAfresh)
{
    gateway.on("/v1/chat").stream({sseDelta("Old"), Gateway::Stall{}}).stream({sseDelta("New"), sseDone});
    chat.open();
    ASSERT_TRUE(spinUntil([this] { return bubble(0).text == "Old"; }, 20s));
    type(QStringLiteral("Weltschmerz"), QStringLiteral("de"));
    viewModel->clearAdditionalHelp();
    EXPECT_TRUE(gateway.waitForDisconnect(20s));
    // Gives whatever the cancelled reply still has queued a chance to run, which must not bring
    // its bubble back.
    spinOnce();
    EXPECT_TRUE(viewModel->howWeUseMessages().isEmpty());

    viewModel->setHowWeUseDraft("And this?");
    chat.submitDraft();
    ASSERT_TRUE(waitForReplyEnd());
    // The prompt is built from the source text at the time of sending, hence the new word, and
    // nothing of the cleared "Old" reply is sent along.
    EXPECT_EQ(
        sentMessages(gateway.requests().last()),
        (QList<QStringList>{{"user", QString(prompt).replace("Schadenfreude", "Weltschmerz")}, {"user", "And this?"}}));
}
