// The popup's section actions and the insight it places: the chips and the analysis under a
// translation, the Improve and Explain panels under the text, against the loopback gateway.
#include "Quillbox/app/Mac_MenuBarPopupWindow.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/model/Mac_SpellingAndGrammarModel.h"
#include "Quillbox/insight/ui/Mac_AlternativesView.h"
#include "Quillbox/insight/ui/Mac_HowWeUseBubble.h"
#include "Quillbox/insight/ui/Mac_HowWeUsePanel.h"
#include "Quillbox/insight/ui/Mac_SpellingAndGrammar.h"
#include "Quillbox/insight/ui/Mac_UsageExamplesView.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "Quillbox/shell/AppState.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"
#include "Quillbox/translator/ui/Mac_InputCardView.h"
#include "Quillbox/translator/ui/Mac_MainView.h"
#include "Quillbox/translator/ui/Mac_ResultsSection.h"
#include "Quillbox/translator/ui/Mac_SectionActionsView.h"
#include "support/FakeSpeechEngine.h"
#include "tests/insight/model/InsightTesting.h"
#include "tests/translator/ui/PopupTesting.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;

namespace {

// The two pieces join into one JSON object. Its two entries in changes are what the Improve
// panel's result is later counted against.
const QByteArray twoChanges = R"({"text":"This is right.","changes":[{"type":"spelling","text":"Ths → This"},)"
                              R"({"type":"grammar","text":"is wrong → is right"}]})";

// The popup as the application object builds it, over the loopback gateway, translating English to
// German. Every translation answers "Bank"; its analysis offers "Ufer" and "Sitzbank".
class PopupInsightTest : public GatewayTest
{
protected:
    // The language pair and the gateway's answers are set before the view is built, so whatever
    // the view reads or asks for while it is being built already finds them. A test that needs
    // another answer replaces the route afterwards.
    PopupInsightTest()
    {
        UserDefaults::standard().setValue(QStringLiteral("sourceLangCode"), QStringLiteral("en"));
        UserDefaults::standard().setValue(QStringLiteral("targetLangCode"), QStringLiteral("de"));
        gateway.on("/v2/translate/stream").stream({sseDelta(QStringLiteral("Bank")), sseDone});
        // One answer feeds both insight views. <<<SECTION>>> cuts it in three: the dashed list
        // becomes the chips "Ufer" and "Sitzbank", the middle part is the analysis text, and the
        // numbered list becomes the meanings "bench" and "bank (money)". A change here has to be
        // followed in the chip test and in the texts the screenshots look for.
        gateway.on("/v1/word-analysis")
            .stream({sseDelta(QStringLiteral("- Ufer\n- Sitzbank<<<SECTION>>>A place to sit, or where money is "
                                             "kept.<<<SECTION>>>1. bench\n2. bank (money)")),
                     sseDone});
        gateway.on("/v2/grammar").respond(200, twoChanges);
        gateway.on("/v1/chat")
            .stream({sseDelta(QStringLiteral("Natives say **bank** for the money kind, and `Ufer` for a river's.")),
                     sseDone});
        view = new Mac_MainView({
            .appState = &state,
            .modelContext = nullptr,
            .openWindow = [](Mac_RegularWindowID) {},
            .speechSynthesizer = std::make_unique<SpeechSynthesizer>(std::make_unique<FakeSpeechEngine>()),
        });
        window = std::make_unique<Mac_MenuBarPopupWindow>(view);
        window->show();
    }
    // The forced scheme is not part of the fixture, so without this reset it would stay in force
    // for the next test in the same process.
    ~PopupInsightTest() override { Appearance::setForcedColorScheme(std::nullopt); }

    Mac_MainViewModel &vm() { return view->viewModel(); }
    Mac_InputCardView &card() { return *view->inputCard(); }
    Mac_SectionActionsView &actions() { return *card().sectionActions(); }
    // Dereferences what findChild gives, so call it only once the chips exist; the same holds for
    // analysis(). parts() looks both up itself because there either may be missing.
    Mac_AlternativesView &chips() { return *view->findChild<Mac_AlternativesView *>(); }
    Mac_UsageExamplesView &analysis() { return *view->findChild<Mac_UsageExamplesView *>(); }

    // Types the text and translates it, as the user does, until the analysis has come in.
    void translate(const QString &text)
    {
        // Goes through the editor and the button rather than the view model, so the wiring between
        // them is tested too.
        card().editor()->setPlainText(text);
        card().translateButton()->click();
        // ASSERT_TRUE needs a function that returns void, and it leaves this function only: after
        // a timeout the failure is recorded and the calling test goes on.
        ASSERT_TRUE(spinUntil(
            [&] {
                // The end of the translation alone is not enough: the analysis starts on a later
                // turn, so for a moment neither is running and no analysis is there. Asking for
                // wordAnalysis() as well closes that gap. The text must be "Bank", so a test whose
                // gateway answers something else has to do its own waiting.
                return !vm().isTranslateInProgress() && !vm().isWordAnalysisLoading() && vm().wordAnalysis()
                    && vm().translatedText().target.text() == QStringLiteral("Bank");
            },
            30s));
    }

    // Counts over everything the gateway has recorded, the requests of earlier steps included. To
    // measure one step, take the count before it and compare.
    int requestsTo(const QByteArray &path) const
    {
        int count = 0;
        // The comparison adds 1 for an exact match of the path and 0 otherwise.
        for (const LoopbackGateway::RecordedRequest &request : gateway.requests())
            count += request.path == path;
        return count;
    }

    // The explain chat's reply has come in.
    bool replyEnded()
    {
        return spinUntil(
            [&] {
                // The task is fetched anew at each look, since there may be none yet or another by
                // then. An ended task counts only if it left messages. After 30 seconds the result
                // is false, which the callers assert on.
                const auto &task = vm().howWeUseResponseTask();
                return task && !task->isRunning() && !vm().howWeUseMessages().isEmpty();
            },
            30s);
    }

    // The panels under the text, as the layout holds them.
    QList<QWidget *> panels()
    {
        QList<QWidget *> shown;
        for (int index = 0; index < card().panelSlot()->count(); ++index)
            if (QWidget *panel = card().panelSlot()->itemAt(index)->widget())
                shown.append(panel);
        return shown;
    }

    // The popup and what it shows under the text and the translation, each drawn in its scheme's colours.
    QList<const QWidget *> parts()
    {
        // The view comes first and is there even when no panel or insight is.
        QList<const QWidget *> shown{view};
        for (const QWidget *panel : panels())
            shown.append(panel);
        const QWidget *insights[]
            = {view->findChild<Mac_AlternativesView *>(), view->findChild<Mac_UsageExamplesView *>()};
        for (const QWidget *insight : insights) {
            // A view that was never made, is hidden or has no area has no pixels to judge, so it
            // is left out instead of failing the picture.
            if (insight && insight->isVisibleTo(window.get()) && !insight->size().isEmpty())
                shown.append(insight);
        }
        return shown;
    }

    // The popup over a plain desktop colour, at scales 1 and 2, light and dark, to
    // build/screenshots/popup/<name>-<scheme>[@2x].png, once an opening panel has faded in: its
    // texts whole, one saying `says`, each scheme in its own colours.
    void screenshot(const QString &name, const QString &says)
    {
        // A panel that still carries a graphics effect is still fading in, and a picture taken
        // then would show it half drawn. Each panel gets up to 20 seconds to lose its effect.
        for (QWidget *panel : panels())
            EXPECT_TRUE(spinUntil([panel] { return !panel->graphicsEffect(); }, 20s));
        // The light pictures by scale, so that a dark picture is held against the light one of the
        // same pixel size.
        std::map<int, QImage> light;
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            showInScheme(window.get(), scheme);
            // The popup takes its content's height on a later turn.
            for (int turn = 0; turn < 3; ++turn) {
                window->adjustSize();
                spinOnce();
            }
            for (const int scale : {1, 2}) {
                const auto drawnOver = [&](const QColor &desktop) {
                    // The image has scale times the pixels but keeps the window's own coordinates:
                    // a window of 300 by 400 at scale 2 gives 600 by 800 pixels and is still
                    // painted as 300 by 400. This draws the sharper picture without a second
                    // screen.
                    QImage image(window->size() * scale, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(scale);
                    image.fill(desktop);
                    QPainter painter(&image);
                    // DrawChildren without DrawWindowBackground leaves out the window's own
                    // background, so the fill stays visible wherever the popup does not paint.
                    window->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
                    return image;
                };
                const QImage shot = drawnOver(scheme == ColorScheme::dark ? QColor(40, 44, 52) : QColor(214, 220, 228));
                // The same drawing with nothing behind it. The two schemes are compared on this
                // one, because the desktop colours of the saved pictures differ and would count as
                // a difference by themselves.
                const QImage alone = drawnOver(Qt::transparent);
                expectPopupPicture(*window, parts(), shot, says, alone,
                                   scheme == ColorScheme::dark ? &light[scale] : nullptr);
                // Stored after the comparison. Stored before it, the dark picture would be
                // compared with itself.
                light[scale] = alone;
                const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/popup");
                QDir().mkpath(folder);
                const QString file = folder + QLatin1Char('/') + name
                    + (scheme == ColorScheme::dark ? QStringLiteral("-dark") : QStringLiteral("-light"))
                    + (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
                EXPECT_TRUE(shot.save(file)) << file.toStdString();
            }
        }
    }

    AppState state;
    Mac_MainView *view = nullptr;
    // Declared after state, so it is destroyed first: the view keeps a pointer to state, which has
    // to live as long as the window does.
    std::unique_ptr<Mac_MenuBarPopupWindow> window;
};

// Each case puts the two panels into a starting state, presses one pill and checks the flags, the
// panels in the layout and the look of the pills together, so the model and what is shown cannot
// drift apart unnoticed.
TEST_F(PopupInsightTest, ThePillsOpenOnePanelAtATimeAndOnlyImproveScrollsBackToTheTop)
{
    struct Case {
        const char *name;
        QString text;
        bool improveOpen;
        bool explainOpen;
        // Which pill is pressed: "improve" or "explain".
        const char *press;
        bool improveAfter;
        bool explainAfter;
        // Whether the first value written to scrollToTop during the press is false. Later writes
        // do not count.
        bool scrollToTopCleared;
    };
    const Case cases[] = {
        {"Improve opens", "Hello", false, false, "improve", true, false, true},
        {"Improve closes Explain and opens", "Hello", false, true, "improve", true, false, true},
        {"Improve again closes", "Hello", true, false, "improve", false, false, true},
        {"Explain opens", "Hello", false, false, "explain", false, true, false},
        {"Explain closes Improve and opens", "Hello", true, false, "explain", false, true, false},
        {"Explain again closes", "Hello", false, true, "explain", false, false, false},
        {"spaces only are text", "   ", false, false, "improve", true, false, true},
    };
    // Assigning an empty route drops the answer set in the constructor before the new one is
    // given. The requests are then left open, so no reply comes in while the panels are being
    // compared.
    gateway.on("/v2/grammar") = {};
    gateway.on("/v2/grammar").hang();
    gateway.on("/v1/chat") = {};
    gateway.on("/v1/chat").stream({LoopbackGateway::Stall{}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both panels are closed before the text changes and opened after it, so that nothing of
        // the last case is left and a panel opens on this case's text.
        vm().setShowImprovePanel(false);
        vm().setShowHowWeUsePanel(false);
        TranslatedText text = vm().translatedText();
        text.source.setText(c.text);
        vm().setTranslatedText(text);
        vm().setShowImprovePanel(c.improveOpen);
        vm().setShowHowWeUsePanel(c.explainOpen);
        // click() does nothing on a disabled button, so a disabled pill would otherwise show up as
        // a puzzling failure of the flags below.
        ASSERT_TRUE(actions().improvePill()->isEnabled());
        ASSERT_TRUE(actions().explainPill()->isEnabled());
        // Filled from here on, after the starting state is set up, so the writes made by the setup
        // are not taken for the press's own.
        QList<bool> scrollToTopWrites;
        const auto connection = QObject::connect(&state, &AppState::scrollToTopChanged,
                                                 [&](bool value) { scrollToTopWrites.append(value); });
        (QByteArray(c.press) == "improve" ? actions().improvePill() : actions().explainPill())->click();
        // The lambda refers to this round's list, so the connection must end before the list does.
        QObject::disconnect(connection);
        EXPECT_EQ(vm().showImprovePanel(), c.improveAfter);
        EXPECT_EQ(vm().showHowWeUsePanel(), c.explainAfter);
        // Closing the Improve panel sets scrollToTop to true again, so the last value says little.
        // When Improve closes itself the first write is false; when Explain closes Improve no
        // false comes first, and the case expects no clearing.
        EXPECT_EQ(!scrollToTopWrites.isEmpty() && !scrollToTopWrites.first(), c.scrollToTopCleared)
            << "only Improve's pill clears scrollToTop, first of all";
        // Never two panels: one if either flag is set, none if both are clear.
        EXPECT_EQ(panels().size(), (c.improveAfter || c.explainAfter) ? 1 : 0);
        EXPECT_EQ(card().improvePanel() != nullptr, c.improveAfter);
        EXPECT_EQ(card().howWeUsePanel() != nullptr, c.explainAfter);
        EXPECT_EQ(actions().improvePill()->buttonStyle().isOn(), c.improveAfter) << "the pill shows its panel open";
        EXPECT_EQ(actions().explainPill()->buttonStyle().isOn(), c.explainAfter);
    }

    vm().setShowImprovePanel(false);
    vm().setShowHowWeUsePanel(false);
    // The spaces above left both pills enabled; an empty text is what disables them.
    TranslatedText empty = vm().translatedText();
    empty.source.setText(QString());
    vm().setTranslatedText(empty);
    EXPECT_FALSE(actions().improvePill()->isEnabled());
    EXPECT_FALSE(actions().explainPill()->isEnabled());
    EXPECT_TRUE(actions().cameraButton()->isEnabled()) << "the camera works whatever the text";
}

TEST_F(PopupInsightTest, ATranslationShowsItsChipsAndAnalysisAndAChosenChipReplacesItWithoutTranslating)
{
    translate(QStringLiteral("bank"));
    ASSERT_TRUE(chips().isVisibleTo(window.get()));
    QStringList labels;
    for (const StyledButton *chip : chips().chips())
        labels.append(chip->accessibleName());
    EXPECT_EQ(labels, (QStringList{"Ufer", "Sitzbank"}));
    ASSERT_TRUE(analysis().isVisibleTo(window.get()));
    EXPECT_EQ(analysis().analysisText(), QStringLiteral("A place to sit, or where money is kept."));
    EXPECT_EQ(analysis().meaningTexts(), (QStringList{"bench", "bank (money)"}));

    // Taken after the first translation has ended, so that the comparison below covers the choice
    // of the chip alone.
    const int translations = requestsTo("/v2/translate/stream");
    chips().chips().first()->click();
    ASSERT_TRUE(spinUntil([&] { return vm().translatedText().target.text() == QStringLiteral("Ufer"); }, 20s));
    // The model has changed by now; this checks that the label on the screen followed it.
    EXPECT_EQ(view->resultsSection()->translationLabel()->text(), QStringLiteral("Ufer"));
    EXPECT_EQ(requestsTo("/v2/translate/stream"), translations) << "choosing sends nothing";
    EXPECT_FALSE(vm().isTranslateInProgress());
}

// Notes whether a label has painted a text.
class PaintWatch : public QObject
{
public:
    // Watches from outside as an event filter, so the label under test needs no change. It looks
    // at events from now on; earlier paints are not known to it.
    PaintWatch(QLabel *label, QString text)
        : m_label(label)
        , m_text(std::move(text))
    {
        label->installEventFilter(this);
    }

    // Once true it stays true, whatever the label shows later.
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The text is compared as well, because the label may be painted earlier while it is empty
        // or holds something else.
        if (watched == m_label && event->type() == QEvent::Paint && m_label->text() == m_text)
            painted = true;
        // False lets the event go on to the label, which then really paints.
        return false;
    }

private:
    QLabel *m_label;
    QString m_text;
};

// Two signals each take a note of whether the answer was painted yet: the end of the translation
// must come before the paint, the start of the analysis after it.
TEST_F(PopupInsightTest, AFinishedTranslationIsPaintedBeforeItsLookupsStartAndTheyStillCome)
{
    // The answer and its end in one write, so that they are read in one turn however busy the machine
    // is: two writes can reach the client in two reads, with a repaint between them.
    gateway.on("/v2/translate/stream") = {};
    gateway.on("/v2/translate/stream")
        .stream({LoopbackGateway::Chunk(sseDelta(QStringLiteral("Bank")).bytes + sseDone.bytes)});
    PaintWatch watch(view->resultsSection()->translationLabel(), QStringLiteral("Bank"));
    // Empty means that the signal never came, which is a different failure from coming too early.
    // The first note is kept.
    std::optional<bool> paintedWhenTheAnalysisStarted;
    QObject::connect(&vm(), &Mac_MainViewModel::isWordAnalysisLoadingChanged, window.get(), [&] {
        if (vm().isWordAnalysisLoading() && !paintedWhenTheAnalysisStarted)
            paintedWhenTheAnalysisStarted = watch.painted;
    });
    std::optional<bool> paintedWhenItEnded;
    QObject::connect(&vm(), &Mac_MainViewModel::isTranslateInProgressChanged, window.get(), [&] {
        // The signal also comes when the translation starts; the note is taken at its end.
        if (!vm().isTranslateInProgress() && !paintedWhenItEnded)
            paintedWhenItEnded = watch.painted;
    });
    translate(QStringLiteral("bank"));
    ASSERT_TRUE(paintedWhenItEnded.has_value());
    // This checks the setup itself. Had the label been painted before the end, the expectation on
    // the analysis would hold without proving that anything waited for the paint.
    EXPECT_FALSE(*paintedWhenItEnded) << "the answer and its end come in one turn";
    ASSERT_TRUE(paintedWhenTheAnalysisStarted.has_value()) << "the analysis started";
    EXPECT_TRUE(*paintedWhenTheAnalysisStarted) << "the answer was on the screen before";
    // Waiting for the paint neither loses the lookup nor sends it twice.
    EXPECT_EQ(requestsTo("/v1/word-analysis"), 1);
    EXPECT_EQ(chips().chips().size(), 2);
}

TEST_F(PopupInsightTest, ATranslationStartedAsTheLastOneEndsLeavesTheLastOnesRecordToItsOwnPair)
{
    // The next translation starts in the same turn as the last one's end, before anything was painted.
    const QString first = QStringLiteral("a bank to sit on"), second = QStringLiteral("the bank of a river");
    // Stops the chain after one restart: the end of the second translation raises the same signal
    // and would otherwise start a third.
    bool startedAgain = false;
    QObject::connect(&vm(), &Mac_MainViewModel::isTranslateInProgressChanged, window.get(), [&] {
        // The first test skips the signal's other meaning, a translation that has just started.
        if (vm().isTranslateInProgress() || startedAgain)
            return;
        // Set before translate(), which changes the same state and can bring this handler in
        // again.
        startedAgain = true;
        TranslatedText next = vm().translatedText();
        next.source.setText(second);
        vm().setTranslatedText(next);
        vm().translate(QStringLiteral("Friendly"));
    });
    card().editor()->setPlainText(first);
    card().translateButton()->click();
    // The newest entries as "source = target". mid() gives fewer when the list is shorter, so a
    // missing entry shows up as a difference rather than a read past the end.
    const auto newest = [&](int count) {
        QStringList pairs;
        for (const Mac_MainViewModel::RecentTranslation &entry : vm().recentTranslations().mid(0, count))
            pairs.append(entry.sourceText + QStringLiteral(" = ") + entry.targetText);
        return pairs;
    };
    // EXPECT rather than ASSERT, so that after a timeout the comparisons below still print what
    // was kept.
    EXPECT_TRUE(spinUntil(
        [&] {
            return startedAgain && !vm().isTranslateInProgress() && !vm().isWordAnalysisLoading()
                && newest(1) == QStringList{second + QStringLiteral(" = Bank")};
        },
        30s));
    // Both answers are "Bank", so the source text is what tells the records apart. A record of the
    // first translation made from the text current at that later moment would carry the second
    // source.
    EXPECT_EQ(newest(2), (QStringList{second + QStringLiteral(" = Bank"), first + QStringLiteral(" = Bank")}))
        << "each translation is kept with its own answer";
    EXPECT_EQ(vm().translatedText().source.text(), second);
}

TEST_F(PopupInsightTest, ImproveThenTheChatLeavesOnlyTheChatAndClosingImproveScrollsBackNextTime)
{
    translate(QStringLiteral("Ths is wrong"));
    actions().improvePill()->click();
    ASSERT_NE(card().improvePanel(), nullptr);
    // Becomes null by itself when the panel is deleted, so the test can ask about the panel later
    // without touching a dead object.
    const QPointer<Mac_SpellingAndGrammar> improve = card().improvePanel();
    EXPECT_FALSE(state.scrollToTop());
    ASSERT_TRUE(spinUntil([&] { return improve->model().improveResult().has_value(); }, 30s));
    EXPECT_EQ(improve->model().improveResult()->changes.size(), 2);
    EXPECT_EQ(view->resultsSection()->content(), Mac_ResultsSection::Content::none)
        << "the results make room for the panel";

    actions().explainPill()->click();
    // Checked before the deferred deletes are run below, so it is closing the panel that sets the
    // value, not its destruction.
    EXPECT_TRUE(state.scrollToTop()) << "the Improve panel disappeared";
    ASSERT_NE(card().howWeUsePanel(), nullptr);
    EXPECT_EQ(panels(), (QList<QWidget *>{card().howWeUsePanel()}));
    // A widget given to deleteLater() stays until its DeferredDelete event is handled. Sending
    // those events here makes the check below independent of when the event loop would get to
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(improve.isNull()) << "the closed panel is let go";
    ASSERT_TRUE(replyEnded());
    // One bubble stands for each message, so none is missing or drawn twice.
    EXPECT_EQ(card().howWeUsePanel()->bubbles().size(), vm().howWeUseMessages().size());
    EXPECT_EQ(requestsTo("/v1/chat"), 1);
    // Still one: opening the chat did not send the text for correction again.
    EXPECT_EQ(requestsTo("/v2/grammar"), 1);
}

TEST_F(PopupInsightTest, ATranslationThatStopsAfterSomeTextKeepsItAndSaysWhyUnderIt)
{
    // A whole event, so in the second case the client has "Hallo" in hand before the unfinished
    // "event: chu" is cut off.
    const QByteArray first = sseDelta(QStringLiteral("Hallo")).bytes;
    struct Case {
        const char *name;
        LoopbackGateway::Route answer;
        QString reason;
    };
    // The routes start empty and are filled in below, because their answers are set by calls.
    Case cases[] = {
        {"the gateway's error event", {}, QStringLiteral("The AI gateway stopped the answer: quota")},
        {"an answer cut in its second event", {}, QStringLiteral("The network connection was lost.")},
    };
    cases[0].answer.stream(
        {sseDelta(QStringLiteral("Hallo")), LoopbackGateway::Chunk("event: error\ndata: {\"message\":\"quota\"}\n\n")});
    // Qt may take a close inside a chunked answer as its end: the connection goes before the stated length.
    cases[1].answer.cutShort({LoopbackGateway::Chunk(first + "event: chu")});
    Mac_ResultsSection &results = *view->resultsSection();
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole route, so nothing of the last case's answer is left.
        gateway.on("/v2/translate/stream") = c.answer;
        card().editor()->setPlainText(QStringLiteral("Hello world"));
        card().translateButton()->click();
        // Waits for the end alone: translate() would wait for "Bank" and an analysis, and neither
        // comes here.
        ASSERT_TRUE(spinUntil([&] { return !vm().isTranslateInProgress(); }, 30s));

        EXPECT_EQ(results.content(), Mac_ResultsSection::Content::resultCard);
        EXPECT_EQ(results.translationLabel()->text(), QStringLiteral("Hallo"));
        EXPECT_TRUE(results.stoppedLabel()->isVisible());
        EXPECT_EQ(results.stoppedLabel()->text(), QStringLiteral("The translation stopped: ") + c.reason);
        EXPECT_TRUE(results.bookmarkButton()->isHidden()) << "a part of a translation is never saved";
        // The count runs over both cases, so an analysis sent in either would show.
        EXPECT_EQ(requestsTo("/v1/word-analysis"), 0) << "nor analysed";
    }
    // Taken after the loop, so it shows the last case, the lost connection. The text looked for is
    // the part that both reasons share.
    screenshot(QStringLiteral("stopped-after-text"), QStringLiteral("The translation stopped: "));

    // The next translation that ends well shows no such line.
    gateway.on("/v2/translate/stream") = {};
    // The full answer again, so that the line has to go away after having been shown.
    gateway.on("/v2/translate/stream").stream({sseDelta(QStringLiteral("Bank")), sseDone});
    translate(QStringLiteral("bank"));
    EXPECT_FALSE(results.stoppedLabel()->isVisible());
}

TEST_F(PopupInsightTest, Screenshots)
{
    translate(QStringLiteral("bank"));
    screenshot(QStringLiteral("insight-chips-analysis"), QStringLiteral("A place to sit, or where money is kept."));
    // Changes the source in the model without translating, so Improve gets a text with mistakes in
    // it and no new translation runs.
    TranslatedText text = vm().translatedText();
    text.source.setText(QStringLiteral("Ths is wrong"));
    vm().setTranslatedText(text);
    actions().improvePill()->click();
    ASSERT_TRUE(spinUntil([&] { return card().improvePanel()->model().improveResult().has_value(); }, 30s));
    screenshot(QStringLiteral("insight-improve"), QStringLiteral("Apply"));
    // Improve is still open here; this press closes it, so the last picture holds the chat alone.
    actions().explainPill()->click();
    ASSERT_TRUE(replyEnded());
    screenshot(QStringLiteral("insight-chat"), QStringLiteral("Natives say"));
}

} // namespace
