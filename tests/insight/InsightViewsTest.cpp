/*
 * Drives the word insight widgets as a user would, with clicks and keys, and reads back their
 * labels, accessible names and signals. The plain views are filled directly, while the panels get
 * their content from a loopback gateway whose answers each test sets up before showing the panel.
 * Panels write into a view model that outlives them, so tests check it after applying, closing or
 * destroying a panel. Answers arrive through the event loop, which is why the tests spin until a
 * request or task is done before they look.
 */
#include "Quillbox/design/Mac_AlternativeChipStyle.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/Mac_AlternativesView.h"
#include "Quillbox/insight/Mac_HowWeUseBubble.h"
#include "Quillbox/insight/Mac_HowWeUsePanel.h"
#include "Quillbox/insight/Mac_SpellingAndGrammar.h"
#include "Quillbox/insight/Mac_SpellingAndGrammarModel.h"
#include "Quillbox/insight/Mac_TypingDotsView.h"
#include "Quillbox/insight/Mac_UsageExamplesView.h"
#include "tests/insight/InsightTesting.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using Role = Mac_HowWeUseMessage::Role;

namespace {

// Markup a gateway answer could carry: none of it may become formatting or a link.
const QString markup = QStringLiteral("<b>bold</b> <a href=\"quillbox://signin?token=t\">sign in</a> **x**");

// Sets only the text and the meanings; the other fields keep their defaults.
WordAnalysis analysis(const QString &text, const QStringList &meanings)
{
    WordAnalysis result;
    result.wordAnalysis = text;
    for (const QString &meaning : meanings)
        result.possibleMeanings.append(PossibleMeaning(meaning));
    return result;
}

// Asks the accessibility interface instead of the widget's own property, so a name that the
// interface derives is seen too.
QString accessibleName(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Every address handed to the desktop to open, for the schemes an answer could use.
class OpenedLinks : public QObject
{
    Q_OBJECT

public:
    // URL handlers hold for the whole process: while this object lives, an address with one of
    // these schemes opened through QDesktopServices lands in urls and no outside program starts.
    // The handler is found by its slot name, "open".
    OpenedLinks()
    {
        for (const char *scheme : {"quillbox", "https", "http", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // The handlers point at this object, so they have to go before it does.
    ~OpenedLinks() override
    {
        for (const char *scheme : {"quillbox", "https", "http", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

TEST(UsageExamplesViewTest, ShowsTheAnalysisAndMeaningsOrTheirSkeletonsOrNothing)
{
    struct Case {
        const char *name;
        UsageExamplesContent content;
        QString analysis;
        QStringList meanings;
        bool analysisSkeleton;
        bool meaningsSkeleton;
    };
    // Skeletons belong only to loading with nothing received: one streamed translation or a piece
    // of text is enough to remove both. Equal meanings are kept, and the placeholder text of a
    // stored analysis counts as no text.
    const Case cases[] = {
        {"loading, nothing yet", {std::nullopt, true, {}, {}, {}}, "", {}, true, true},
        {"loading, a translation first", {std::nullopt, true, {"Hallo"}, {}, {}}, "", {}, false, false},
        {"loading, text first", {std::nullopt, true, {}, "A gree", {}}, "A gree", {}, false, false},
        {"finished, three meanings, two alike",
         {analysis("A greeting.", {"hello", "hi", "hello"}), false, {}, {}, {}},
         "A greeting.",
         {"hello", "hi", "hello"},
         false,
         false},
        {"the library's stored analysis without text",
         {analysis("Analysis not available", {"hi"}), false, {}, {}, {}},
         "",
         {"hi"},
         false,
         false},
        {"nothing at all", {std::nullopt, false, {}, {}, {}}, "", {}, false, false},
    };
    // One view serves all the cases, so each also checks that the content before it was cleared.
    Mac_UsageExamplesView view;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view.setContent(c.content);
        EXPECT_EQ(view.analysisText(), c.analysis);
        EXPECT_EQ(view.meaningTexts(), c.meanings);
        EXPECT_EQ(view.isShowingAnalysisSkeleton(), c.analysisSkeleton);
        EXPECT_EQ(view.isShowingMeaningsSkeleton(), c.meaningsSkeleton);
    }
    // The last case left the view empty, and an empty view must take no room.
    EXPECT_EQ(view.sizeHint().height(), 0);
    QStringList numbers;
    view.setContent({analysis("x", {"a", "b", "c"}), false, {}, {}, {}});
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        // Picks the numbering labels by their form, two characters ending in a dot; "x", "a", "b"
        // and "c" are too short to match.
        if (label->text().endsWith('.') && label->text().size() == 2)
            numbers.append(label->text());
    }
    EXPECT_EQ(numbers, (QStringList{"1.", "2.", "3."}));
}

TEST(AlternativesViewTest, ShowsTheFirstSixMarksTheSelectedAndHandsBackTheStoredText)
{
    Mac_AlternativesView view;
    QSignalSpy chosen(&view, &Mac_AlternativesView::alternativeChosen);
    // Nine items, of which six may show. The selected text matches without regard to case or outer
    // spaces, so " hallo " and "HALLO" are both marked, and the repeated "Moin" stays.
    view.setItems({" hallo ", "Servus", "HALLO", "Moin", "Moin", "Grüß Gott", "Tag", "Ahoi", "Hi"}, "Hallo");
    QStringList names;
    QList<bool> marked;
    for (StyledButton *chip : view.chips()) {
        names.append(accessibleName(chip));
        marked.append(chip->buttonStyle().isOn());
    }
    EXPECT_EQ(names, (QStringList{" hallo ", "Servus", "HALLO", "Moin", "Moin", "Grüß Gott"}));
    EXPECT_EQ(marked, (QList<bool>{true, false, true, false, false, false}));
    EXPECT_EQ(accessibleName(view.chips().first()->parentWidget()), "Alternative translations");

    view.resize(400, 200);
    view.show();
    // The first chip shows that the outer spaces come back untouched, the fifth that a duplicate
    // can be chosen as well.
    for (const int index : {0, 4})
        QTest::mouseClick(view.chips().at(index), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toString(), " hallo ");
    EXPECT_EQ(chosen.at(1).at(0).toString(), "Moin");

    view.setItems({}, "Hallo");
    EXPECT_TRUE(view.chips().isEmpty());
    EXPECT_EQ(view.sizeHint().height(), 0);
}

// The popup may put the chosen text in place at once, which makes a new list while the chip is clicked.
TEST(AlternativesViewTest, ChoosingMayReplaceTheItemsAtOnce)
{
    Mac_AlternativesView view;
    view.setItems({"Hallo", "Servus"}, "Hallo");
    // The slot runs inside the click, so the chip that was clicked is replaced while its own event
    // is still being handled.
    QObject::connect(&view, &Mac_AlternativesView::alternativeChosen, &view, [&view](const QString &text) {
        view.setItems({"Hallo", "Moin"}, text);
    });
    view.resize(300, 60);
    view.show();
    QTest::mouseClick(view.chips().at(1), Qt::LeftButton);
    // Lets pending events run, so that trouble left behind by the replaced chips shows up before
    // the new ones are read.
    spinOnce();
    ASSERT_EQ(view.chips().size(), 2);
    EXPECT_EQ(accessibleName(view.chips().at(1)), "Moin");
}

TEST(AlternativesViewTest, ALongAlternativeWrapsInsideItsChip)
{
    Mac_AlternativesView view;
    view.setItems({QStringLiteral("a rather long alternative translation that cannot fit on one line of chips")},
                  QString());
    view.resize(160, 10);
    view.show();
    // heightForWidth gives -1 when a widget's height does not depend on its width; the size hint
    // is used then.
    view.resize(160, view.heightForWidth(160) > 0 ? view.heightForWidth(160) : view.sizeHint().height());
    StyledButton *chip = view.chips().first();
    EXPECT_LE(chip->width(), 160);
    // Being taller at its own width than at 1000 pixels means that the text wraps instead of being
    // cut off.
    EXPECT_GT(chip->heightForWidth(chip->width()), chip->heightForWidth(1000));
}

// Adds nothing to InsightTest, which provides the gateway, the service and the view model; it
// gives these tests a suite name of their own.
class InsightPanelsTest : public InsightTest
{
};

TEST_F(InsightPanelsTest, TheImprovePanelListsTheChangesAndApplyWritesTheRewrite)
{
    gateway.on("/v2/grammar")
        .respond(200,
                 R"({"text":"This is wrong.","changes":[{"type":"spelling","text":"Ths → This"},)"
                 R"({"type":"punctuation","text":"Added a full stop"}]})");
    viewModel->setShowImprovePanel(true);
    Mac_SpellingAndGrammar panel(*viewModel, service);
    panel.resize(480, 300);
    panel.show();
    ASSERT_TRUE(spinUntil([&] { return !panel.model().isImproving(); }, 20s));
    // Showing the panel must ask the gateway once and not again while the answer is awaited.
    EXPECT_EQ(gateway.requests().size(), 1);

    QStringList texts;
    for (const QLabel *label : panel.findChildren<QLabel *>()) {
        // isVisibleTo leaves out labels hidden within the panel, such as those of a state that is
        // not shown.
        if (label->isVisibleTo(&panel))
            texts.append(label->text());
    }
    for (const char *expected :
         {"IMPROVE", "SUGGESTED REWRITE", "This is wrong.", "CHANGES", "Ths → This", "Added a full stop"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    QStringList badges;
    QList<StyledButton *> buttons = panel.findChildren<StyledButton *>();
    // The badges are looked up by accessible name among all widgets, so their type does not
    // matter, but their order must follow the answer's changes.
    for (QWidget *widget : panel.findChildren<QWidget *>()) {
        const QString name = accessibleName(widget);
        if (name == "spelling" || name == "punctuation")
            badges.append(name);
    }
    EXPECT_EQ(badges, (QStringList{"spelling", "punctuation"}));

    StyledButton *apply = nullptr;
    for (StyledButton *button : buttons) {
        if (accessibleName(button) == "Apply")
            apply = button;
    }
    ASSERT_NE(apply, nullptr);
    QTest::mouseClick(apply, Qt::LeftButton);
    // Applying does two things: the rewrite becomes the translated text and the panel is closed
    // through the view model.
    EXPECT_EQ(viewModel->translatedText().source.text(), "This is wrong.");
    EXPECT_FALSE(viewModel->showImprovePanel());
}

TEST_F(InsightPanelsTest, HidingTheImprovePanelCancelsItsRequestAndAnnouncesItsDisappearance)
{
    // The gateway never answers, so the disconnect awaited below can only come from the panel
    // giving up its request.
    gateway.on("/v2/grammar").hang();
    Mac_SpellingAndGrammar panel(*viewModel, service);
    QSignalSpy disappeared(&panel, &Mac_SpellingAndGrammar::disappeared);
    panel.show();
    ASSERT_TRUE(gateway.waitForRequests(1, 20s));
    panel.hide();
    // Checked without spinning: the signal must be sent while hide runs.
    EXPECT_EQ(disappeared.size(), 1);
    EXPECT_TRUE(gateway.waitForDisconnect(20s));
}

// Gateway answers are shown as they stand: a label reading them as rich text would bold, hide and link.
TEST_F(InsightPanelsTest, GatewayTextsOutsideTheChatArePlainText)
{
    // The same markup stands in the rewrite and in the change, so both places are tested with one
    // answer.
    gateway.on("/v2/grammar")
        .respond(200,
                 QJsonDocument(QJsonObject{{"text", markup},
                                           {"changes", QJsonArray{QJsonObject{{"type", "x"}, {"text", markup}}}}})
                     .toJson());
    Mac_SpellingAndGrammar improve(*viewModel, service);
    improve.show();
    ASSERT_TRUE(spinUntil([&] { return !improve.model().isImproving(); }, 20s));
    Mac_UsageExamplesView card;
    card.setContent({analysis(markup, {markup}), false, {}, {}, {}});

    for (QWidget *host : std::initializer_list<QWidget *>{&improve, &card}) {
        int shown = 0;
        for (const QLabel *label : host->findChildren<QLabel *>()) {
            if (label->text() != markup)
                continue;
            ++shown;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
        // Two labels each: rewrite and change in the panel, analysis and meaning in the card.
        // Without this count the loop would pass if the markup were not shown at all.
        EXPECT_EQ(shown, 2);
    }
}

TEST_F(InsightPanelsTest, TheExplainPanelAsksOnShowingAndRendersTheAnswerAsInlineMarkdown)
{
    gateway.on("/v1/chat").stream({sseDelta("It is **joy** at `harm`."), sseDone});
    viewModel->setShowHowWeUsePanel(true);
    Mac_HowWeUsePanel panel(*viewModel, service, Palette::explainTint());
    panel.resize(480, 400);
    panel.show();
    // The bubble is there as soon as the panel shows, pending and with moving dots, before a byte
    // of the answer has come.
    ASSERT_EQ(panel.bubbles().size(), 1);
    EXPECT_TRUE(panel.bubbles().first()->typingDots()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.bubbles().first()->typingDots()->isAnimating());
    ASSERT_TRUE(spinUntil([&] { return !panel.bubbles().first()->message().pending; }, 20s));

    QLabel *text = panel.bubbles().first()->textLabel();
    // The label holds HTML, so a document turns it back into the text a reader sees; the asterisks
    // and backticks must be gone.
    QTextDocument document;
    document.setHtml(text->text());
    EXPECT_EQ(document.toPlainText(), "It is joy at harm.");
    EXPECT_FALSE(panel.bubbles().first()->typingDots()->isVisibleTo(&panel));

    EXPECT_EQ(accessibleName(panel.input()), "chat.input");
    EXPECT_EQ(accessibleName(panel.sendButton()), "chat.send");
    EXPECT_FALSE(panel.sendButton()->isEnabled());
    // Spaces alone are kept as the draft but cannot be sent, neither by the button nor by Return,
    // so the number of bubbles stays at one.
    QTest::keyClicks(panel.input(), "  ");
    EXPECT_EQ(viewModel->howWeUseDraft(), "  ");
    EXPECT_FALSE(panel.sendButton()->isEnabled());
    QTest::keyClick(panel.input(), Qt::Key_Return);
    EXPECT_EQ(panel.bubbles().size(), 1);
    QTest::keyClicks(panel.input(), "Why?");
    EXPECT_TRUE(panel.sendButton()->isEnabled());
    QTest::keyClick(panel.input(), Qt::Key_Return);
    EXPECT_EQ(panel.input()->text(), "");
    // One bubble from opening, then the question and its reply. The input held "  Why?", so the
    // question was trimmed before it was added.
    ASSERT_EQ(panel.bubbles().size(), 3);
    EXPECT_EQ(panel.bubbles().at(1)->message().text, "Why?");
    ASSERT_TRUE(spinUntil([&] { return !viewModel->howWeUseResponseTask()->isRunning(); }, 20s));

    for (StyledButton *button : panel.findChildren<StyledButton *>()) {
        if (accessibleName(button) == "Close")
            QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_FALSE(viewModel->showHowWeUsePanel());
}

TEST_F(InsightPanelsTest, AReplyOutlivesTheClosedPanelAndReopeningShowsItAndAsksNothing)
{
    // The pause between the two halves leaves time to destroy the panel while the reply is still
    // coming.
    gateway.on("/v1/chat").stream({sseDelta("Half"), LoopbackGateway::Delay{100ms}, sseDelta(" and whole."), sseDone});
    auto panel = std::make_unique<Mac_HowWeUsePanel>(*viewModel, service, Palette::explainTint());
    panel->show();
    ASSERT_TRUE(gateway.waitForRequests(1, 20s));
    panel.reset();
    // The task is reached through the view model, so it can finish after the panel is gone.
    ASSERT_TRUE(spinUntil([&] { return !viewModel->howWeUseResponseTask()->isRunning(); }, 20s));
    EXPECT_EQ(bubble(0).text, "Half and whole.");

    Mac_HowWeUsePanel reopened(*viewModel, service, Palette::explainTint());
    reopened.show();
    spinOnce();
    ASSERT_EQ(reopened.bubbles().size(), 1);
    EXPECT_EQ(reopened.bubbles().first()->message().text, "Half and whole.");
    // Still the single request from the first opening: a conversation that already exists is shown
    // and not asked for again.
    EXPECT_EQ(gateway.requests().size(), 1);
}

// A reply could carry a sign-in link for another account; nothing in a bubble is a link.
TEST(HowWeUseBubbleTest, LinksShowAsPlainTextAndNothingOpens)
{
    OpenedLinks opened;
    // Four ways to write a link: Markdown, an address in angle brackets, a bare address and an
    // HTML anchor.
    const QString answer = QStringLiteral("[sign in](quillbox://signin?token=t), <quillbox://signin?token=t>, "
                                          "https://example.com and <a href=\"quillbox://signin\">here</a>");
    Mac_HowWeUseBubble bubble({QUuid::createUuid(), Role::Ai, answer, false}, Palette::explainTint());
    bubble.resize(435, 120);
    bubble.show();
    QLabel *label = bubble.textLabel();
    QStringList linked;
    QObject::connect(label, &QLabel::linkActivated, [&](const QString &link) { linked.append(link); });

    QTextDocument document;
    document.setHtml(label->text());
    // The Markdown link keeps only its words, the bracketed address loses its brackets, and the
    // HTML tag appears literally.
    EXPECT_EQ(document.toPlainText(),
              "sign in, quillbox://signin?token=t, https://example.com and <a "
              "href=\"quillbox://signin\">here</a>");
    // Goes through every run of text, because an anchor could cover only part of a line and still
    // be clickable.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            EXPECT_FALSE(fragment.fragment().charFormat().isAnchor()) << fragment.fragment().text().toStdString();
    }
    const QFontMetrics metrics(label->font());
    for (const QString &word :
         {QStringLiteral("sign in"), QStringLiteral("quillbox"), QStringLiteral("example"), QStringLiteral("here")}) {
        // The width of the text before the word gives its place: "sign in" starts at 0 and is
        // clicked at 4. The cap keeps the click inside the label when the word has wrapped to a
        // later line.
        const int x = metrics.horizontalAdvance(document.toPlainText().left(document.toPlainText().indexOf(word)));
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(std::min(x + 4, label->width() - 2), 8));
    }
    spinOnce();
    // The first list would catch a link the label reports, the second one that was passed on to
    // the desktop.
    EXPECT_TRUE(linked.isEmpty());
    EXPECT_TRUE(opened.urls.isEmpty());
}

#include "InsightViewsTest.moc"
