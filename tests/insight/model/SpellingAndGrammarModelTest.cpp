/*
 * Follows the improve panel's model from request to answer against the loopback gateway. A model
 * is built on the fixture's view model, asked to improve the source text, and then watched through
 * its display state and the requests recorded. Asking once is guarded against repeats, running
 * anew is not, and hiding, cancelling and applying each end the panel's work in their own way,
 * with the view model receiving the rewrite and the closing of the panel.
 */
#include "Quillbox/insight/model/Mac_SpellingAndGrammarModel.h"

#include "Quillbox/core/InstallationIdentity.h"
#include "tests/insight/model/InsightTesting.h"

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using Display = Mac_SpellingAndGrammarModel::Display;

namespace {

// Decodes to a non-empty rewrite with two changes, which is what the result checks below count on.
const QByteArray twoChanges
    = R"({"text":"This is wrong.","changes":[{"type":"spelling","text":"Ths → This"},{"type":"punctuation","text":"Added a full stop"}]})";

class SpellingAndGrammarModelTest : public InsightTest
{
protected:
    bool waitUntilAnswered(const Mac_SpellingAndGrammarModel &model) const
    {
        // A request cut off by hiding leaves isImproving() true, so this is for requests that get
        // an answer; after a hiding alone it would run into the 20 s limit.
        return spinUntil([&model] { return !model.isImproving(); }, 20s);
    }
};

} // namespace

TEST_F(SpellingAndGrammarModelTest, EachOpeningSendsOneRequestWithTheTextAsTypedAndItsLanguage)
{
    struct Case {
        const char *name;
        std::optional<QString> code;
        QString language;
    };
    // A known source is sent as its code, but without one the field carries the word "English",
    // not "en".
    const Case cases[] = {{"a known source code", "de", "de"}, {"source left to detection", std::nullopt, "English"}};
    gateway.on("/v2/grammar").respond(200, twoChanges);
    const QString id = InstallationIdentity::shared().installationId();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        type(" Ths is  wrong\n", c.code);
        const int before = gateway.requests().size();
        Mac_SpellingAndGrammarModel model(*viewModel, service);
        model.requestImproveOnce();
        EXPECT_EQ(model.display(), Display::Loading);
        // Asked again while the first request runs, and once more below after its answer; neither
        // call may add to the count checked after the spin.
        model.requestImproveOnce();
        ASSERT_TRUE(waitUntilAnswered(model));
        model.requestImproveOnce();
        spinOnce();

        ASSERT_EQ(gateway.requests().size(), before + 1);
        EXPECT_EQ(gateway.requests().last().path, "/v2/grammar");
        // Comparing the whole object also catches an extra field, and the text must keep its outer
        // blanks, double blank and line break, unlike a chat draft, which is trimmed.
        EXPECT_EQ(QJsonDocument::fromJson(gateway.requests().last().body).object(),
                  (QJsonObject{{"text", " Ths is  wrong\n"}, {"language", c.language}, {"installationId", id}}));
        EXPECT_EQ(model.display(), Display::Result);
        EXPECT_EQ(model.improveResult()->text, "This is wrong.");
        EXPECT_EQ(model.improveResult()->changes.size(), 2);
    }
}

TEST_F(SpellingAndGrammarModelTest, NoUsableAnswerShowsTheFailureAndTryAgainAsksAnew)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
    };
    // A 200 is not enough for success: an empty text and a body without the expected fields must
    // end in the same error as a failed status.
    const Case cases[] = {
        {"an error status", 500, R"({"error":"busy"})"},
        {"an empty rewrite", 200, R"({"text":"","changes":[]})"},
        {"an answer that does not decode", 200, R"({"rewrite":"x"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the route so that each case starts with its own bad answer first and the good
        // one second.
        gateway.on("/v2/grammar") = {};
        gateway.on("/v2/grammar").respond(c.status, c.body).respond(200, twoChanges);
        Mac_SpellingAndGrammarModel model(*viewModel, service);
        model.requestImproveOnce();
        ASSERT_TRUE(waitUntilAnswered(model));
        EXPECT_EQ(model.display(), Display::Error);
        EXPECT_EQ(model.errorText(), "Could not improve text. Try again.");

        // Unlike requestImproveOnce(), this asks again although a request was already made, and
        // the loader must replace the error at once.
        model.runImprove();
        EXPECT_EQ(model.display(), Display::Loading);
        ASSERT_TRUE(waitUntilAnswered(model));
        EXPECT_EQ(model.display(), Display::Result);
    }
}

TEST_F(SpellingAndGrammarModelTest, HidingCancelsTheRequestWhoseLateAnswerIsDropped)
{
    gateway.on("/v2/grammar").hang();
    Mac_SpellingAndGrammarModel model(*viewModel, service);
    model.requestImproveOnce();
    ASSERT_TRUE(gateway.waitForRequests(1, 20s));
    model.handleDisappear();
    EXPECT_TRUE(gateway.waitForDisconnect(20s));
    spinOnce();
    // Hiding ends the request without settling it: the model still counts as improving, with
    // neither a result nor an error, so a cancellation is not shown as a failure.
    EXPECT_TRUE(model.isImproving());
    EXPECT_FALSE(model.improveResult().has_value());
    EXPECT_FALSE(model.improveError().has_value());
}

// Showing the same panel again after a hiding cut its request off would keep the loader up for good.
TEST_F(SpellingAndGrammarModelTest, ShowingAgainAfterAHidingCutTheRequestOffAsksAgain)
{
    gateway.on("/v2/grammar").hang().respond(200, twoChanges);
    Mac_SpellingAndGrammarModel model(*viewModel, service);
    model.requestImproveOnce();
    ASSERT_TRUE(gateway.waitForRequests(1, 20s));
    model.handleDisappear();
    // The hiding has to lift the once-only guard, or this call would do nothing and the wait below
    // would fail; the second request then gets the good answer.
    model.requestImproveOnce();
    ASSERT_TRUE(waitUntilAnswered(model));
    EXPECT_EQ(gateway.requests().size(), 2);
    EXPECT_EQ(model.display(), Display::Result);
}

TEST_F(SpellingAndGrammarModelTest, ApplyPutsTheRewriteIntoTheSourceTextClosesAndSendsNothingElse)
{
    gateway.on("/v2/grammar").respond(200, twoChanges);
    // The panel is opened first so that the check for its closing can't pass on a flag that was
    // never set.
    viewModel->setShowImprovePanel(true);
    Mac_SpellingAndGrammarModel model(*viewModel, service);
    model.requestImproveOnce();
    ASSERT_TRUE(waitUntilAnswered(model));
    model.applyRewrite(model.improveResult()->text);
    spinOnce();

    EXPECT_EQ(viewModel->translatedText().source.text(), "This is wrong.");
    // Only the text is replaced; the language code typed in by the fixture has to survive.
    EXPECT_EQ(viewModel->translatedText().source.languageCode(), "de");
    EXPECT_FALSE(viewModel->showImprovePanel());
    // Changing the source text must not set off a new check of the rewrite, so the count stays at
    // the one original request.
    EXPECT_EQ(gateway.requests().size(), 1);
}

TEST_F(SpellingAndGrammarModelTest, TheLoadersCancelStopsTheRequestAndCloses)
{
    gateway.on("/v2/grammar").hang();
    viewModel->setShowImprovePanel(true);
    Mac_SpellingAndGrammarModel model(*viewModel, service);
    model.requestImproveOnce();
    ASSERT_TRUE(gateway.waitForRequests(1, 20s));
    // Both effects are checked: the panel's flag drops as soon as the call returns, while the
    // closed connection may reach the gateway later and is waited for.
    model.cancelAndClose();
    EXPECT_FALSE(viewModel->showImprovePanel());
    EXPECT_TRUE(gateway.waitForDisconnect(20s));
}
