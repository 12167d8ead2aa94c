/*
 * Tests what the insight views show, say to a screen reader and do when used. Cards and chip lists
 * are fed directly through their setters, while the two panels run against the fixture's scripted
 * gateway and write into its view model. Showing a panel is what starts its request, so those
 * tests script the gateway first, then show, then spin the event loop until the model is idle.
 * Results are read back from child widgets, grabbed pixels, accessible names, the view model and
 * the requests the gateway counted.
 */
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Mac_AlternativeChipStyle.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/model/Mac_SpellingAndGrammarModel.h"
#include "Quillbox/insight/ui/Mac_AlternativesView.h"
#include "Quillbox/insight/ui/Mac_HowWeUseBubble.h"
#include "Quillbox/insight/ui/Mac_HowWeUsePanel.h"
#include "Quillbox/insight/ui/Mac_SpellingAndGrammar.h"
#include "Quillbox/insight/ui/Mac_TypingDotsView.h"
#include "Quillbox/insight/ui/Mac_UsageExamplesView.h"
#include "Quillbox/insight/ui/SymbolLabel.h"
#include "support/DrawnText.h"
#include "support/PaletteSwitch.h"
#include "tests/insight/model/InsightTesting.h"
#include "tests/translator/ui/PopupTesting.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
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

WordAnalysis analysis(const QString &text, const QStringList &meanings)
{
    WordAnalysis result;
    result.wordAnalysis = text;
    for (const QString &meaning : meanings)
        result.possibleMeanings.append(PossibleMeaning(meaning));
    return result;
}

// Asks the accessibility layer instead of the widget's own property, so names derived from a
// button's or label's text are found too.
QString accessibleName(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Every address handed to the desktop to open, for the schemes an answer could use.
class OpenedLinks : public QObject
{
    Q_OBJECT

public:
    // The handler is called by its name, "open", so that method has to stay a slot taking a QUrl.
    // This is also why the class needs Q_OBJECT and the moc include at the end.
    OpenedLinks()
    {
        for (const char *scheme : {"quillbox", "https", "http", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Handlers are registered for the whole process, so the same four schemes must be taken back
    // before this object goes.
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

// The first row, from the top, where the image has ink within the rectangle.
int firstInkRow(const QImage &image, const QRect &area)
{
    // Ink is a pixel darker than middle grey, which presumes dark text on a light ground. Both
    // ends are included, since QRect's bottom and right are the last row and column inside it.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return y;
        }
    }
    // No ink at all; callers must rule this out before comparing two results, as two misses would
    // be equal.
    return -1;
}

TEST(UsageExamplesViewTest, MeaningRowsAlignOnTheirFirstBaselineAndTheAnalysisIsInsetOnItsLeadingSideOnly)
{
    // Dark text on a light card is what the ink search can see.
    Appearance::setForcedColorScheme(ColorScheme::light);
    Mac_UsageExamplesView view;
    const QString meaning = QStringLiteral("1 meaning that is long enough to wrap onto a second line of the card");
    view.setContent({analysis("A greeting.", {meaning}), false, {}, {}, {}});
    // Narrow enough that the meaning takes a second line, without which centring and baseline
    // alignment would look much the same.
    view.resize(320, 400);
    view.show();
    QApplication::processEvents();
    const QLabel *number = nullptr;
    const QLabel *text = nullptr;
    const QLabel *analysisText = nullptr;
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("1."))
            number = label;
        else if (label->text() == meaning)
            text = label;
        else if (label->text() == QStringLiteral("A greeting."))
            analysisText = label;
    }
    ASSERT_TRUE(number && text && analysisText);
    ASSERT_GT(text->height(), 2 * text->fontMetrics().height()) << "the meaning wraps";
    // Both rows begin with the glyph "1": on one baseline, its top lies on the same row of pixels.
    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Six pixels across keep the search to the first glyph. The text's area is also cut to about
    // one line in height, so that its second line can't supply the ink.
    const QRect numberArea(number->mapTo(&view, QPoint(0, 0)), QSize(6, number->height()));
    const QRect textArea(text->mapTo(&view, QPoint(0, 0)), QSize(6, text->fontMetrics().height() + 4));
    const int numberTop = firstInkRow(image, numberArea);
    ASSERT_GE(numberTop, 0);
    EXPECT_EQ(firstInkRow(image, textArea), numberTop);

    // The arguments are left, top, right, bottom: 12 pixels on the left and none elsewhere.
    EXPECT_EQ(analysisText->contentsMargins(), QMargins(12, 0, 0, 0));
    Appearance::setForcedColorScheme(std::nullopt);
}

TEST(UsageExamplesViewTest, ShowsTheAnalysisAndMeaningsOrTheirSkeletonsOrNothing)
{
    // The content to set and what the view must then report; the two skeletons are expected
    // separately from the texts.
    struct Case {
        const char *name;
        UsageExamplesContent content;
        QString analysis;
        QStringList meanings;
        bool analysisSkeleton;
        bool meaningsSkeleton;
    };
    // The skeletons are for loading with nothing arrived: a first translation or a first piece of
    // text removes both. Equal meanings stay separate rows, so "hello" appears twice. The stored
    // phrase "Analysis not available" counts as no text, while its meaning "hi" is still shown.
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
    // One view goes through all the cases, so each content must also clear what the previous one
    // left behind.
    Mac_UsageExamplesView view;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view.setContent(c.content);
        EXPECT_EQ(view.analysisText(), c.analysis);
        EXPECT_EQ(view.meaningTexts(), c.meanings);
        EXPECT_EQ(view.isShowingAnalysisSkeleton(), c.analysisSkeleton);
        EXPECT_EQ(view.isShowingMeaningsSkeleton(), c.meaningsSkeleton);
    }
    // Relies on the last case above being the empty one: a view with nothing to show asks for no
    // height.
    EXPECT_EQ(view.sizeHint().height(), 0);
    QStringList numbers;
    view.setContent({analysis("x", {"a", "b", "c"}), false, {}, {}, {}});
    // Picks out the row numbers as two-character texts ending in a full stop, like "1."; the
    // meanings "a" to "c" are too short to match. Number labels left under the view from earlier
    // cases would show up here as extras.
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (label->text().endsWith('.') && label->text().size() == 2)
            numbers.append(label->text());
    }
    EXPECT_EQ(numbers, (QStringList{"1.", "2.", "3."}));
}

TEST(AlternativesViewTest, ShowsTheFirstSixMarksTheSelectedAndHandsBackTheStoredText)
{
    Mac_AlternativesView view;
    QSignalSpy chosen(&view, &Mac_AlternativesView::alternativeChosen);
    // Nine items for six chips, so "Tag", "Ahoi" and "Hi" are dropped. The selection "Hallo" marks
    // both " hallo " and "HALLO", since case and outer spaces don't count when comparing, and the
    // repeated "Moin" keeps both its chips.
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
    // Index 0 shows that the text comes back with its spaces, not in the trimmed form used for
    // comparing; index 4 is the second "Moin".
    for (const int index : {0, 4})
        QTest::mouseClick(view.chips().at(index), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toString(), " hallo ");
    EXPECT_EQ(chosen.at(1).at(0).toString(), "Moin");

    // With no items the old chips must be gone at once and the view must take up no height, even
    // though a selection is still given.
    view.setItems({}, "Hallo");
    EXPECT_TRUE(view.chips().isEmpty());
    EXPECT_EQ(view.sizeHint().height(), 0);
}

// The popup may put the chosen text in place at once, which makes a new list while the chip is clicked.
TEST(AlternativesViewTest, ChoosingMayReplaceTheItemsAtOnce)
{
    Mac_AlternativesView view;
    view.setItems({"Hallo", "Servus"}, "Hallo");
    // Runs inside the click on "Servus", while that chip is still handling its mouse release.
    // Deleting the chip straight away in setItems would pull it from under its own event handler.
    QObject::connect(&view, &Mac_AlternativesView::alternativeChosen, &view, [&view](const QString &text) {
        view.setItems({"Hallo", "Moin"}, text);
    });
    view.resize(300, 60);
    view.show();
    QTest::mouseClick(view.chips().at(1), Qt::LeftButton);
    // Gives deletions put off to the event loop a chance to run before the new chips are read.
    spinOnce();
    ASSERT_EQ(view.chips().size(), 2);
    EXPECT_EQ(accessibleName(view.chips().at(1)), "Moin");
}

TEST(AlternativesViewTest, ALongAlternativeWrapsInsideItsChip)
{
    Mac_AlternativesView view;
    const QString item = QStringLiteral("a rather long alternative translation that cannot fit on one line of chips");
    view.setItems({item}, QString());
    view.resize(160, 10);
    view.show();
    // Sets the height the view needs at 160 pixels, falling back to the size hint if it reports no
    // height for a width.
    view.resize(160, view.heightForWidth(160) > 0 ? view.heightForWidth(160) : view.sizeHint().height());
    spinOnce();
    StyledButton *chip = view.chips().first();
    EXPECT_LE(chip->width(), 160);
    // Laid out as tall as its lines are at its width, which is more than one line.
    EXPECT_GE(chip->height(), chip->heightForWidth(chip->width()));
    // At 1000 pixels the text fits on one line, so being taller than that proves the chip wrapped.
    EXPECT_GT(chip->height(), chip->heightForWidth(1000));
    EXPECT_TRUE(test::textsDrawnWhole(view, view.grab().toImage(), {}, item));
}

class InsightPanelsTest : public InsightTest
{
};

TEST_F(InsightPanelsTest, TheImprovePanelListsTheChangesAndApplyWritesTheRewrite)
{
    gateway.on("/v2/grammar")
        .respond(200,
                 R"({"text":"This is wrong.","changes":[{"type":"spelling","text":"Ths → This"},)"
                 R"({"type":"punctuation","text":"Added a full stop"}]})");
    // Set first, so that finding it false at the end shows that Apply closed the panel.
    viewModel->setShowImprovePanel(true);
    Mac_SpellingAndGrammar panel(*viewModel, service);
    panel.resize(480, 300);
    panel.show();
    ASSERT_TRUE(spinUntil([&] { return !panel.model().isImproving(); }, 20s));
    // Showing the panel asks once, with no call from the test.
    EXPECT_EQ(gateway.requests().size(), 1);

    QStringList texts;
    for (const QLabel *label : panel.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&panel))
            texts.append(label->text());
    }
    for (const char *expected :
         {"IMPROVE", "SUGGESTED REWRITE", "This is wrong.", "CHANGES", "Ths → This", "Added a full stop"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    QStringList badges;
    QList<StyledButton *> buttons = panel.findChildren<StyledButton *>();
    for (QWidget *widget : panel.findChildren<QWidget *>()) {
        // A badge is recognised by its accessible name, which is the type of the change; the list
        // must follow the order of the answer.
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
    // Applying does two things: it replaces the source text with the rewrite and clears the flag
    // that shows the panel.
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(viewModel->translatedText().source.text(), "This is wrong.");
    EXPECT_FALSE(viewModel->showImprovePanel());
}

TEST_F(InsightPanelsTest, TheImprovePanelsWarningIconFollowsASwitchBetweenLightAndDark)
{
    // The failed request gives the panel its error text, and with it the warning icon whose colour
    // is examined.
    gateway.on("/v2/grammar").respond(500, "{}");
    // A guard, because a failing ASSERT returns early and would otherwise leave the scheme forced
    // for later tests.
    const auto unforce = qScopeGuard([] { Appearance::setForcedColorScheme(std::nullopt); });
    Appearance::setForcedColorScheme(ColorScheme::light);
    Mac_SpellingAndGrammar panel(*viewModel, service);
    panel.resize(480, 300);
    panel.show();
    ASSERT_TRUE(spinUntil([&] { return !panel.model().isImproving(); }, 20s));
    ASSERT_FALSE(panel.model().errorText().isEmpty());

    // Whether a symbol is drawn in that colour: its glyph's inner pixels are the colour itself.
    const auto drawnIn = [&panel](const QColor &color) {
        for (SymbolLabel *symbol : panel.findChildren<SymbolLabel *>()) {
            const QImage image = symbol->grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    // The differences of the three channels are added up and must stay below 12:
                    // off by 4, 4 and 3 still matches, off by 4, 4 and 4 doesn't. That allows for
                    // rounding but not for the blended pixels at a glyph's edge.
                    const QColor pixel = image.pixelColor(x, y);
                    if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green())
                            + std::abs(pixel.blue() - color.blue())
                        < 12)
                        return true;
                }
        }
        return false;
    };
    // Both colours are resolved for a named scheme, so they don't change with the scheme in force.
    const QColor lightDanger = Palette::danger().resolve(ColorScheme::light);
    const QColor darkDanger = Palette::danger().resolve(ColorScheme::dark);
    EXPECT_TRUE(drawnIn(lightDanger));
    showInScheme(&panel, ColorScheme::dark);
    EXPECT_TRUE(drawnIn(darkDanger)) << "the warning is drawn in the dark scheme's colour";
    // Checking that the old colour is gone as well rules out an icon that was only partly redrawn.
    EXPECT_FALSE(drawnIn(lightDanger));

    // The same through a switch of the desktop's palette, with no scheme forced.
    Appearance::setForcedColorScheme(std::nullopt);
    PaletteSwitch palette;
    // Ends on light again, so the switch is seen in both directions.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark, ColorScheme::light}) {
        palette.to(scheme);
        const bool dark = scheme == ColorScheme::dark;
        EXPECT_TRUE(drawnIn(dark ? darkDanger : lightDanger)) << (dark ? "dark" : "light");
        EXPECT_FALSE(drawnIn(dark ? lightDanger : darkDanger)) << (dark ? "dark" : "light");
    }
}

TEST_F(InsightPanelsTest, HidingTheImprovePanelCancelsItsRequestAndAnnouncesItsDisappearance)
{
    // The gateway never answers, so the disconnect awaited below can't come from a finished reply.
    gateway.on("/v2/grammar").hang();
    Mac_SpellingAndGrammar panel(*viewModel, service);
    QSignalSpy disappeared(&panel, &Mac_SpellingAndGrammar::disappeared);
    panel.show();
    // The request has to have arrived before the panel is hidden, or there would be no connection
    // to see closing.
    ASSERT_TRUE(gateway.waitForRequests(1, 20s));
    panel.hide();
    // Read without spinning the event loop: the signal must be sent during hide() itself.
    EXPECT_EQ(disappeared.size(), 1);
    EXPECT_TRUE(gateway.waitForDisconnect(20s));
}

// Gateway answers are shown as they stand: a label reading them as rich text would bold, hide and link.
TEST_F(InsightPanelsTest, GatewayTextsOutsideTheChatArePlainText)
{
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

    // Each host shows the markup in two labels: the rewrite and the change in the panel, the
    // analysis and the meaning in the card. Counting them keeps the check from passing when no
    // label was found.
    for (QWidget *host : std::initializer_list<QWidget *>{&improve, &card}) {
        int shown = 0;
        for (const QLabel *label : host->findChildren<QLabel *>()) {
            // QLabel::text() gives back the string as it was set, whatever the format, so the
            // labels are found even if they would render it as rich text.
            if (label->text() != markup)
                continue;
            ++shown;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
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
    // No event has been processed since show(), so the waiting bubble must be there before any
    // part of the reply arrives.
    ASSERT_EQ(panel.bubbles().size(), 1);
    EXPECT_TRUE(panel.bubbles().first()->typingDots()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.bubbles().first()->typingDots()->isAnimating());
    ASSERT_TRUE(spinUntil([&] { return !panel.bubbles().first()->message().pending; }, 20s));

    QLabel *text = panel.bubbles().first()->textLabel();
    // The label holds HTML, so a document turns it back into the words a reader sees: the Markdown
    // marks around "joy" and "harm" are gone.
    QTextDocument document;
    document.setHtml(text->text());
    EXPECT_EQ(document.toPlainText(), "It is joy at harm.");
    EXPECT_FALSE(panel.bubbles().first()->typingDots()->isVisibleTo(&panel));

    // A screen reader says the words; the identifiers are object names.
    EXPECT_EQ(accessibleName(panel.input()), "Ask a follow-up...");
    EXPECT_EQ(panel.input()->objectName(), "chat.input");
    EXPECT_EQ(accessibleName(panel.sendButton()), "Send");
    EXPECT_EQ(panel.sendButton()->objectName(), "chat.send");
    EXPECT_FALSE(panel.sendButton()->isEnabled());
    // Spaces reach the draft as typed but don't count as a question: the button stays disabled and
    // Return adds no bubble.
    QTest::keyClicks(panel.input(), "  ");
    EXPECT_EQ(viewModel->howWeUseDraft(), "  ");
    EXPECT_FALSE(panel.sendButton()->isEnabled());
    QTest::keyClick(panel.input(), Qt::Key_Return);
    EXPECT_EQ(panel.bubbles().size(), 1);
    // Typed after the two spaces, so the field holds "  Why?", while the message sent below is
    // "Why?" without them.
    QTest::keyClicks(panel.input(), "Why?");
    EXPECT_TRUE(panel.sendButton()->isEnabled());
    QTest::keyClick(panel.input(), Qt::Key_Return);
    EXPECT_EQ(panel.input()->text(), "");
    // The first answer, the question and the bubble for its reply, all present as soon as Return
    // is handled.
    ASSERT_EQ(panel.bubbles().size(), 3);
    EXPECT_EQ(panel.bubbles().at(1)->message().text, "Why?");
    ASSERT_TRUE(spinUntil([&] { return !viewModel->howWeUseResponseTask()->isRunning(); }, 20s));

    for (StyledButton *button : panel.findChildren<StyledButton *>()) {
        if (accessibleName(button) == "Close")
            QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_FALSE(viewModel->showHowWeUsePanel());
}

TEST_F(InsightPanelsTest, TheExplainInputRowKeepsItsHeightInATallPanel)
{
    gateway.on("/v1/chat").stream({sseDelta("Fine."), sseDone});
    viewModel->setShowHowWeUsePanel(true);
    Mac_HowWeUsePanel panel(*viewModel, service, Palette::explainTint());
    // Far taller than the one short answer needs, so there is spare height that the input row must
    // not take.
    panel.resize(480, 1200);
    panel.show();
    ASSERT_TRUE(spinUntil([&] { return !viewModel->howWeUseResponseTask()->isRunning(); }, 20s));
    QWidget *row = panel.input()->parentWidget();
    EXPECT_EQ(row->height(), row->sizeHint().height());
    // A fixed limit as well, since a row whose size hint had itself grown would pass the
    // comparison above.
    EXPECT_LT(row->height(), 60);
}

TEST_F(InsightPanelsTest, AReplyOutlivesTheClosedPanelAndReopeningShowsItAndAsksNothing)
{
    // The pause holds back the second half, so the panel can be destroyed while the reply is still
    // under way.
    gateway.on("/v1/chat").stream({sseDelta("Half"), LoopbackGateway::Delay{100ms}, sseDelta(" and whole."), sseDone});
    auto panel = std::make_unique<Mac_HowWeUsePanel>(*viewModel, service, Palette::explainTint());
    panel->show();
    ASSERT_TRUE(gateway.waitForRequests(1, 20s));
    // Destroys the panel instead of hiding it: from here on the view model alone has to carry the
    // reply to its end.
    panel.reset();
    ASSERT_TRUE(spinUntil([&] { return !viewModel->howWeUseResponseTask()->isRunning(); }, 20s));
    EXPECT_EQ(bubble(0).text, "Half and whole.");

    Mac_HowWeUsePanel reopened(*viewModel, service, Palette::explainTint());
    reopened.show();
    // Gives the reopened panel a turn of the event loop in which a mistaken second request could
    // start, before the requests are counted.
    spinOnce();
    ASSERT_EQ(reopened.bubbles().size(), 1);
    EXPECT_EQ(reopened.bubbles().first()->message().text, "Half and whole.");
    EXPECT_EQ(gateway.requests().size(), 1);
}

// A reply could carry a sign-in link for another account; nothing in a bubble is a link.
TEST(HowWeUseBubbleTest, LinksShowAsPlainTextAndNothingOpens)
{
    // Declared before the bubble and so destroyed after it; the handlers stay in place for the
    // bubble's whole life.
    OpenedLinks opened;
    // Four ways to write a link: a Markdown link, an address in angle brackets, a bare address and
    // an HTML anchor.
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
    // The Markdown link keeps just its label and the bracketed address loses its brackets, while
    // the HTML tag is shown letter for letter.
    EXPECT_EQ(document.toPlainText(),
              "sign in, quillbox://signin?token=t, https://example.com and <a "
              "href=\"quillbox://signin\">here</a>");
    // Anchors are looked for piece by piece, because a link could be present in the formatting
    // while the plain text looks right.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            EXPECT_FALSE(fragment.fragment().charFormat().isAnchor()) << fragment.fragment().text().toStdString();
    }
    const QFontMetrics metrics(label->font());
    for (const QString &word :
         {QStringLiteral("sign in"), QStringLiteral("quillbox"), QStringLiteral("example"), QStringLiteral("here")}) {
        // The width of the text before the word gives its place on the first line: "sign in"
        // starts at 0 and is clicked at 4. The limit keeps the click inside the label for words
        // further along.
        const int x = metrics.horizontalAdvance(document.toPlainText().left(document.toPlainText().indexOf(word)));
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(std::min(x + 4, label->width() - 2), 8));
    }
    spinOnce();
    // A clicked link in a QLabel either emits linkActivated or, with external links enabled, goes
    // to QDesktopServices; both ways have to stay silent.
    EXPECT_TRUE(linked.isEmpty());
    EXPECT_TRUE(opened.urls.isEmpty());
}

#include "InsightViewsTest.moc"
