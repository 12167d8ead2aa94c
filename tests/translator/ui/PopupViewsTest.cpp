/*
 * Drives the translator popup through its real widget tree and checks what comes out: the page on
 * view, its texts, focus, speech, clipboard, accessibility names and painted pixels. The fixture
 * builds a window around a Mac_MainView, and its accessors lead from there to the view model and
 * the parts of the view. A typical test sets the view model or sends mouse and key input, then
 * looks at the widgets. Time comes either from a ManualClock the test advances by hand or from
 * spinUntil, which waits for work left to the event loop. Tests about focus, keys or painting show
 * the window first and, where it matters, wait until it is active or exposed. Two event filters
 * count page shows and paints, and have to be installed after the setup whose events should not
 * count.
 */
#include "Quillbox/app/Mac_MenuBarPopupWindow.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/BXTranslatingLoader.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/platform/pasteboard/Pasteboard.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "Quillbox/shell/AppState.h"
#include "Quillbox/store/RecentLanguageStore.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"
#include "Quillbox/translator/ui/Mac_InputCardView.h"
#include "Quillbox/translator/ui/Mac_LanguageSelectorRow.h"
#include "Quillbox/translator/ui/Mac_MainView.h"
#include "Quillbox/translator/ui/Mac_PopupOverlayLayer.h"
#include "Quillbox/translator/ui/Mac_ResultsSection.h"
#include "Quillbox/translator/ui/Mac_SectionActionsView.h"
#include "Quillbox/translator/ui/TranslationLabel.h"
#include "support/FakeCloudAuth.h"
#include "support/FakeSpeechEngine.h"
#include "support/ManualClock.h"
#include "support/MessageRecorder.h"
#include "support/SpinUntil.h"
#include "tests/translator/ui/PopupTesting.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QtMath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

using namespace quillbox;
using namespace quillbox::test;
using Content = Mac_ResultsSection::Content;
using namespace std::chrono_literals;

namespace {

// Leaving the codes out gives an English to German pair. Passing std::nullopt as the source code
// stands for a source whose language is detected, as the language row's test does.
TranslatedText pair(const QString &source, const QString &target,
                    std::optional<QString> sourceCode = QStringLiteral("en"),
                    std::optional<QString> targetCode = QStringLiteral("de"))
{
    return TranslatedText(TranslatedText::SourceWord(source, std::move(sourceCode)),
                          TranslatedText::TargetWord(target, std::move(targetCode)));
}

// The popup as the application object builds it, with a speech service that only records.
class PopupViewsTest : public testing::Test
{
protected:
    // The body runs after the members are initialised, so makePopup() can hand the address of
    // state to the view.
    PopupViewsTest() { makePopup(); }
    // The forced scheme is set through a static call and outlives the window, so a test that went
    // through showInScheme() would otherwise leave its colours to the tests after it.
    ~PopupViewsTest() override { Appearance::setForcedColorScheme(std::nullopt); }

    // The popup as it is built when it opens: it follows the authentication service installed then.
    void makePopup()
    {
        // The former popup goes before its replacement is built, so two of them are not alive over
        // the same state at once.
        window.reset();
        auto engine = std::make_unique<FakeSpeechEngine>();
        // The engine is moved into the synthesizer below, so this raw pointer is the way left to
        // reach it. It holds no ownership and is good for as long as that synthesizer lives.
        speech = engine.get();
        view = new Mac_MainView({
            .appState = &state,
            .modelContext = nullptr,
            .openWindow = [this](Mac_RegularWindowID id) { opened.append(id); },
            .speechSynthesizer = std::make_unique<SpeechSynthesizer>(std::move(engine)),
        });
        window = std::make_unique<Mac_MenuBarPopupWindow>(view);
        // Fixes the starting point at two empty texts with the codes en and de, whatever the view
        // model began with.
        vm().setTranslatedText(pair(QString(), QString()));
    }

    // These accessors look the object up through view at each call. A reference kept across
    // makePopup() would refer to the popup that call destroyed, so tests that rebuild the popup
    // have to ask again.
    Mac_MainViewModel &vm() { return view->viewModel(); }
    Mac_InputCardView &card() { return *view->inputCard(); }
    Mac_LanguageSelectorRow &row() { return *view->languageSelectorRow(); }
    Mac_ResultsSection &results() { return *view->resultsSection(); }

    // A wrapped text takes its height over a few layout passes: lays out until the size holds.
    bool layOutUntilTheSizeHolds()
    {
        // Starts as an invalid size, which no window has, so the first pass cannot succeed and two
        // passes in a row must agree. With heights of 400, 430 and 430 the third pass returns
        // true: exchange() hands back the earlier 430 while storing the new one.
        QSize laidOut;
        return spinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            window->adjustSize();
            return std::exchange(laidOut, window->size()) == window->size();
        });
    }

    // The popup over a plain desktop colour, as the user sees it, with its texts whole, one of them
    // saying `says`, in each scheme's colours.
    void screenshot(const QString &name, const QString &says)
    {
        // Filled by the light pass and read by the dark one, which is why light comes first in the
        // list.
        QImage light;
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            showInScheme(window.get(), scheme);
            // A failed ASSERT leaves this function but not the test that called it, which goes on
            // to its next picture.
            ASSERT_TRUE(layOutUntilTheSizeHolds());
            const QImage popup = window->grab().toImage();
            // Has as many device pixels as the grab, and takes over its pixel ratio before the
            // painter starts. At a ratio of 2, a grab 1000 pixels wide is drawn 500 units wide and
            // so covers the picture exactly.
            QImage shot(popup.size(), QImage::Format_ARGB32_Premultiplied);
            shot.setDevicePixelRatio(popup.devicePixelRatio());
            shot.fill(scheme == ColorScheme::dark ? QColor(40, 44, 52) : QColor(214, 220, 228));
            QPainter painter(&shot);
            painter.drawImage(0, 0, popup);
            painter.end();
            const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/popup");
            QDir().mkpath(folder);
            const QString file = folder + QLatin1Char('/') + name
                + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
            // Saved ahead of the checks on the picture, so that one that fails them can be looked
            // at on disk.
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
            // The texts are checked on the picture with the desktop colour, but the schemes are
            // compared on the bare grab. The two desktop colours differ, so comparing the composed
            // pictures would count the backdrop as a change of the popup's.
            expectPopupPicture(*window, {view}, shot, says, popup, scheme == ColorScheme::dark ? &light : nullptr);
            light = popup;
        }
    }

    // Declared before window and therefore destroyed after it: the view inside was given this
    // object's address.
    AppState state;
    // Set by makePopup() together with view and window; a copy of either pointer taken earlier
    // belongs to the former popup.
    FakeSpeechEngine *speech = nullptr;
    Mac_MainView *view = nullptr;
    std::unique_ptr<Mac_MenuBarPopupWindow> window;
    // Receives the ids the view asks to open, in order, in place of real windows being opened.
    QList<Mac_RegularWindowID> opened;
};

// The cases spell out an order of precedence. An open panel hides the area whatever else holds;
// otherwise any translated text wins over both the loader and an error; without text, progress
// gives the loader, a failure gives the error and neither gives the hint. All the cases run on one
// popup, so each also starts from the state the case before it left.
TEST_F(PopupViewsTest, TheResultsAreaFollowsTheViewModelsState)
{
    struct Case {
        const char *name;
        bool panelOpen;
        bool inProgress;
        QString target;
        QString error;
        Content expected;
    };
    const Case cases[] = {
        {"nothing yet", false, false, {}, {}, Content::emptyState},
        {"translating, no text", false, true, {}, {}, Content::loader},
        {"the first streamed text", false, true, "Hallo", {}, Content::resultCard},
        {"finished", false, false, "Hallo Welt", {}, Content::resultCard},
        {"failed before any text", false, false, {}, "The gateway did not answer.", Content::error},
        {"failed after some text keeps it", false, false, "Hallo", "The gateway did not answer.", Content::resultCard},
        {"a panel is open over a result", true, false, "Hallo Welt", {}, Content::none},
        {"a panel is open while translating", true, true, {}, {}, Content::none},
    };
    for (const Case &c : cases) {
        // Names the case in the message of a failure within this round of the loop, which the line
        // number alone would not tell.
        SCOPED_TRACE(c.name);
        vm().setShowHowWeUsePanel(c.panelOpen);
        vm().setIsTranslateInProgress(c.inProgress);
        vm().setTranslateError(c.error);
        vm().setTranslatedText(pair(QStringLiteral("Hello"), c.target));
        EXPECT_EQ(results().content(), c.expected);
    }
}

// Counts the times one of the results area's pages was shown while another was still visible.
class PageOverlaps : public QObject
{
public:
    // Takes the direct children once, as the pages: a widget added to the area later is not
    // watched, and widgets nested inside a page are not mistaken for one. Qt drops an event filter
    // when its object is destroyed, so nothing has to be removed by hand.
    explicit PageOverlaps(const QWidget &results)
        : m_pages(results.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    {
        for (QWidget *page : m_pages)
            page->installEventFilter(this);
    }

    // Tells a clean run from an idle one: overlaps would also be 0 if no page had been shown.
    int shown = 0;
    int overlaps = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        ++shown;
        // Adds one for each other page still visible, so a page shown over two others counts 2.
        // The page being shown is left out, because it may already report itself as visible when
        // its Show event arrives.
        for (const QWidget *page : m_pages)
            overlaps += page != watched && page->isVisible();
        // The event is merely observed; returning true would keep it from the page.
        return false;
    }

private:
    QList<QWidget *> m_pages;
};

// Counts the paints of the widgets it filters the events of.
struct PaintCounts : QObject {
    // Keyed by the widget, so one object can filter several. A widget that was never painted has
    // no entry, and value() then gives 0.
    QHash<QObject *, int> counts;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts[watched];
        return false;
    }
};

// Walks through five replacements of one page by another, each starting from the page the case
// before it ended on, with a long answer on either side of the loader so that the popup's height
// has to change.
TEST_F(PopupViewsTest, APageIsShownOnlyOnceThePageBeforeItIsHidden)
{
    // Showing a page lays out the whole popup at once: the one it replaces must be out of it by then.
    struct Case {
        const char *name;
        bool inProgress;
        QString target;
        QString error;
        Content expected;
    };
    const QString longAnswer = QStringLiteral("Ein langer Satz. ").repeated(60);
    const Case cases[] = {
        {"a long result gives way to the loader", true, {}, {}, Content::loader},
        {"the loader gives way to the first text", true, longAnswer, {}, Content::resultCard},
        {"a result gives way to the hint", false, {}, {}, Content::emptyState},
        {"the hint gives way to an error", false, {}, "The gateway did not answer.", Content::error},
        {"an error gives way to a result", false, longAnswer, "", Content::resultCard},
    };
    // In a hidden window a child's isVisible() is false and no Show event reaches it, so the
    // counters would have nothing to see.
    window->show();
    vm().setTranslatedText(pair(QStringLiteral("Hello"), longAnswer));
    ASSERT_EQ(results().content(), Content::resultCard);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, after the starting page is in place, so its counts cover just
        // this one change.
        const PageOverlaps pages(results());
        vm().setTranslateError(c.error);
        vm().setIsTranslateInProgress(c.inProgress);
        vm().setTranslatedText(pair(QStringLiteral("Hello"), c.target));
        ASSERT_EQ(results().content(), c.expected);
        // At least one rather than exactly one, since the three setters run one after another and
        // may pass through a page in between. In the last case the error is cleared while there is
        // still no text, which calls for the hint before the result arrives.
        EXPECT_GE(pages.shown, 1);
        EXPECT_EQ(pages.overlaps, 0);
    }
}

// The loader counts as the area's content at once but is painted only after a wait, and that is
// what is told apart here. With 0 ms the answer arrives while the loader is still unpainted, so
// its count stays 0; with 100 ms the wait is over and the next flush paints it.
TEST_F(PopupViewsTest, TheLoaderIsPaintedOnlyOnceItHasStoodForAFrame)
{
    // An answer that replaces the loader within a display frame is painted alone; one that takes
    // longer finds the loader painted first.
    struct Case {
        const char *name;
        std::chrono::milliseconds answerAfter;
        bool loaderPainted;
    };
    const Case cases[] = {
        {"an answer within the frame", 0ms, false},
        {"an answer after the frame", 100ms, true},
    };
    // Lets the wait pass at a chosen moment in the test, so neither case depends on how fast the
    // machine is.
    ManualClock clock;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget *loader = results().findChild<BXTranslatingLoader *>();
    ASSERT_NE(loader, nullptr);
    QWidget *translation = results().translationLabel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings back a visible, finished translation, so both cases begin with the loader hidden.
        vm().setIsTranslateInProgress(false);
        vm().setTranslatedText(pair(QStringLiteral("Hello world"), QStringLiteral("Hallo")));
        ASSERT_TRUE(spinUntil([&] { return translation->isVisible(); }));
        // Delivers the repaints the setup asked for before the filters go in, so that they are not
        // counted as paints of this case.
        QCoreApplication::sendPostedEvents(window.get(), QEvent::UpdateRequest);

        PaintCounts paints;
        loader->installEventFilter(&paints);
        translation->installEventFilter(&paints);
        vm().setIsTranslateInProgress(true);
        // Progress alone would keep the result card up, as text wins over the loader; emptying the
        // target is what brings the loader.
        vm().setTranslatedText(pair(QStringLiteral("Hello world"), QString()));
        ASSERT_EQ(results().content(), Content::loader);
        // Whatever the popup asks to paint now is painted, before and after the answer's wait.
        QCoreApplication::sendPostedEvents(window.get(), QEvent::UpdateRequest);
        // Advancing by 0 ms leaves the loader's wait unfinished. The flush after it then finds
        // nothing of the loader to paint in the first case and its first paint in the second.
        clock.advance(c.answerAfter);
        QCoreApplication::sendPostedEvents(window.get(), QEvent::UpdateRequest);
        vm().setTranslatedText(pair(QStringLiteral("Hello world"), QStringLiteral("Hallo Welt")));
        // Waits for the new text to reach the screen before the loader's count is read, as by then
        // the loader has been replaced and its count is final for the case.
        ASSERT_TRUE(spinUntil([&] { return paints.counts.value(translation) > 0; }));
        EXPECT_EQ(paints.counts.value(loader) > 0, c.loaderPainted);
    }
}

// Compares the popup's label with a plain QLabel set up alike, asking for heights in an order
// meant to expose a remembered one that should have been dropped.
TEST_F(PopupViewsTest, TheTranslationIsAsTallAsItsTextFontAndWidthNeed)
{
    // Its heights are remembered: each must still be the one a label of the same kind measures now.
    QLabel reference;
    // Format, wrapping and selectability all bear on how a QLabel lays out its text, so the
    // reference must match the translation label in the three of them before the heights can be
    // compared.
    reference.setTextFormat(Qt::PlainText);
    reference.setWordWrap(true);
    reference.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QLabel &label = *results().translationLabel();
    const QString sentence = QStringLiteral("Ein langer Satz, der umbrechen muss. ");
    struct Case {
        const char *name;
        QString text;
        qreal pointSize;
        int margin;
        int width;
    };
    // The order matters. Neighbouring cases mostly change one input, so a height kept too long
    // shows up as the previous case's value: the long text is asked for at 400, 200 and 400 again,
    // then changes its length, its font and its margin. The last ones add empty paragraphs and
    // carriage returns, where counting lines by hand is easy to get wrong.
    const Case cases[] = {
        {"one short line", QStringLiteral("Hallo"), 15, 0, 400},
        {"a long text", sentence.repeated(30), 15, 0, 400},
        {"the same text narrower", sentence.repeated(30), 15, 0, 200},
        {"and wide again", sentence.repeated(30), 15, 0, 400},
        {"a longer text at that width", sentence.repeated(40), 15, 0, 400},
        {"a larger font", sentence.repeated(40), 20, 0, 400},
        {"a margin", sentence.repeated(40), 20, 12, 400},
        {"the text grown by a sentence", sentence.repeated(41), 20, 12, 400},
        {"and by a paragraph", sentence.repeated(41) + QStringLiteral("\n") + sentence, 20, 12, 400},
        {"back to the first text", QStringLiteral("Hallo"), 15, 0, 400},
        {"paragraphs, an empty one among them", QStringLiteral("Eins\nzwei drei\n\nvier\n"), 15, 0, 400},
        {"a paragraph ended by a carriage return", QStringLiteral("Eins\nzwei drei\n\nvier\n\r"), 15, 0, 400},
        {"and a line feed after it", QStringLiteral("Eins\nzwei drei\n\nvier\n\r\nfünf"), 15, 0, 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (QLabel *each : {&label, &reference}) {
            // Both labels start from the translation label's font, since the reference's default
            // one may be another family and would measure differently.
            QFont font = label.font();
            font.setPointSizeF(c.pointSize);
            each->setFont(font);
            each->setMargin(c.margin);
            each->setText(c.text);
        }
        const int expected = reference.heightForWidth(c.width);
        EXPECT_EQ(label.heightForWidth(c.width), expected);
        // The second question can be answered from what the first one stored, so both the
        // measuring and the remembering are checked.
        EXPECT_EQ(label.heightForWidth(c.width), expected) << "asked again";
    }
}

// Feeds one label the text in pieces and another the whole of it, then compares them. A second
// check against the font's own metrics keeps the two from agreeing on a wrong size.
TEST_F(PopupViewsTest, TheTranslationMeasuresItsTextAlikeStreamedOrSetAtOnce)
{
    // A layout asks the height at several widths in turn as the answer grows; each answer, and the
    // widths the label would take, must be those of the whole text set at once.
    const int widths[] = {416, 710, 320};
    // The piece is the number of characters added per step. An empty longest paragraph, as in the
    // right-to-left case, leaves out the comparison with the font's metrics.
    struct Case {
        const char *name;
        QString text;
        qsizetype piece;
        // The longest paragraph on one line and the widest word, as a person would measure them.
        QString longest;
        QString widestWord;
    };
    const QString words = QStringLiteral("word. ").repeated(60);
    const Case cases[] = {
        {"words streamed a few at a time", words, 6, words, QStringLiteral("word.")},
        {"paragraphs streamed a character at a time",
         QStringLiteral("Eins zwei\r\nein viel längerer Absatz, der umbricht\n\nEnde "), 1,
         QStringLiteral("ein viel längerer Absatz, der umbricht"), QStringLiteral("umbricht")},
        {"right to left", QStringLiteral("مرحبا بالعالم، كيف حالك اليوم؟ ").repeated(3), 5, QString(), QString()},
        {"a short line ending in a space", QStringLiteral("Hallo "), 2, QStringLiteral("Hallo"),
         QStringLiteral("Hallo")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TranslationLabel streamed;
        TranslationLabel whole;
        for (TranslationLabel *each : {&streamed, &whole}) {
            QFont font = each->font();
            font.setPointSizeF(15);
            each->setFont(font);
        }
        // Runs until a step reaches or passes the end; left() gives the whole text when asked for
        // more than there is. Six characters in pieces of 2 stop after 2, 4 and 6; seven would
        // take a step to 8 and still end with the full text.
        for (qsizetype end = c.piece; end < c.text.size() + c.piece; end += c.piece) {
            streamed.setText(c.text.left(end));
            // The results are discarded on purpose. Asking between the pieces gives the label
            // something to remember from a shorter text, which it must not return for the longer
            // one.
            for (const int width : widths)
                streamed.heightForWidth(width);
            streamed.sizeHint();
            streamed.minimumSizeHint();
        }
        whole.setText(c.text);
        for (const int width : widths)
            EXPECT_EQ(streamed.heightForWidth(width), whole.heightForWidth(width)) << width;
        EXPECT_EQ(streamed.sizeHint(), whole.sizeHint());
        EXPECT_EQ(streamed.minimumSizeHint(), whole.minimumSizeHint());
        if (c.longest.isEmpty())
            continue;
        const QFontMetricsF metrics(whole.font());
        // The preferred width is the longest paragraph on one line, but no more than 80 times the
        // width of an x. The repeated words, 360 characters on one line, run into that limit; the
        // short line stays below it, and its trailing space adds nothing to its width.
        const int most = qCeil(metrics.horizontalAdvance(u'x') * 80);
        EXPECT_EQ(whole.sizeHint().width(), std::min(qCeil(metrics.horizontalAdvance(c.longest)), most));
        // Below the width of its widest word a label could not wrap without cutting that word, so
        // this is the least it may ask for.
        EXPECT_EQ(whole.minimumSizeHint().width(), qCeil(metrics.horizontalAdvance(c.widestWord)));
    }
}

// Paints the same text with a plain QLabel and with TranslationLabel and wants the same pixels, so
// a change in how the latter draws shows up even if its sizes still agree.
TEST_F(PopupViewsTest, TheTranslationIsPaintedAsASelectableLabelPaintsIt)
{
    QLabel reference;
    reference.setTextFormat(Qt::PlainText);
    reference.setWordWrap(true);
    reference.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    TranslationLabel label;
    struct Case {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"one line", QStringLiteral("Hallo Welt, wie geht es dir heute?")},
        {"wrapped paragraphs, an empty one among them",
         QStringLiteral("Ein langer Satz, der umbrechen muss. ").repeated(8)
             + QStringLiteral("\nZweiter Absatz\n\nEnde")},
        {"right to left, on the right", QStringLiteral("مرحبا بالعالم، كيف حالك اليوم؟ ").repeated(4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Index 0 is the reference and index 1 the label under test, following the order of the
        // loop below.
        QImage pictures[2];
        int index = 0;
        // The cast gives both entries one pointer type, without which the list's element type
        // could not be deduced.
        for (QLabel *each : {&reference, static_cast<QLabel *>(&label)}) {
            QFont font = each->font();
            font.setPointSizeF(15);
            each->setFont(font);
            // Leading follows the direction of the text instead of naming a side, so the Arabic
            // case can end up on the right.
            each->setAlignment(Qt::AlignLeading | Qt::AlignTop);
            each->setText(c.text);
            // Each takes the height it asks for itself, so a disagreement about the height gives
            // pictures of different sizes, which compare unequal too.
            each->resize(400, each->heightForWidth(400));
            pictures[index++] = each->grab().toImage();
        }
        EXPECT_EQ(pictures[1], pictures[0]);
    }
}

// Selects in six ways and reads each selection back by copying it, so selecting and copying are
// checked through the same input a user gives.
TEST_F(PopupViewsTest, TheTranslationIsSelectedByMouseAndKeyboardCopiedAndReadAsItsText)
{
    window->show();
    window->activateWindow();
    // Key presses and focus need an active window; without it the clicks below could not give the
    // label the keyboard.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const QString translation = QStringLiteral("Hallo schöne Welt");
    vm().setTranslatedText(pair(QStringLiteral("Hello beautiful world"), translation));
    QLabel *label = results().translationLabel();
    // The points computed by at() fall on the text only once the label has been laid out, and the
    // text appears with a later pass of the event loop.
    ASSERT_TRUE(spinUntil([&] { return label->isVisible() && label->width() > 100; }));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), translation);

    QClipboard *clipboard = QGuiApplication::clipboard();
    // Where the text's character at index starts, on its one line.
    const auto at = [&](int index) {
        // One pixel past the characters before index lands inside the character itself. In this
        // text index 6 is the s of the second word, 8 lies within that word and 13 is the W, so
        // dragging from 6 to 13 takes the word and the space after it.
        return QPoint(label->fontMetrics().horizontalAdvance(translation.left(index)) + 1, label->height() / 2);
    };
    const auto copied = [&] {
        // Emptied first, so a copy that takes nothing reads as an empty string instead of the text
        // of the copy before it.
        clipboard->clear();
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        return clipboard->text();
    };
    struct Case {
        const char *name;
        std::function<void()> select;
        QString expected;
    };
    const Case cases[] = {
        {"three characters with Shift+Right",
         [&] {
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(label, Qt::Key_Right, Qt::ShiftModifier);
         },
         QStringLiteral("Hal")},
        {"a word with Ctrl+Shift+Right",
         [&] { QTest::keyClick(label, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier); },
         QStringLiteral("Hallo ")},
        {"to the line's end with Shift+End", [&] { QTest::keyClick(label, Qt::Key_End, Qt::ShiftModifier); },
         translation},
        {"everything with Ctrl+A", [&] { QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier); }, translation},
        {"a word by a double click", [&] { QTest::mouseDClick(label, Qt::LeftButton, {}, at(8)); },
         QStringLiteral("schöne")},
        {"a drag from the second word's start to the third's",
         [&] {
             QTest::mousePress(label, Qt::LeftButton, {}, at(6));
             QTest::mouseMove(label, at(13));
             QTest::mouseRelease(label, Qt::LeftButton, {}, at(13));
         },
         QStringLiteral("schöne ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A click before the first character takes the keyboard and leaves nothing selected.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(0, label->height() / 2));
        ASSERT_TRUE(label->hasFocus());
        // Shows that the selection of the previous case is gone; otherwise a selection that did
        // nothing could pass on what was left over.
        EXPECT_EQ(copied(), QString());
        c.select();
        EXPECT_EQ(copied(), c.expected);
    }

    // A streamed answer that grows keeps what is selected of it; another answer selects nothing.
    QTest::mouseDClick(label, Qt::LeftButton, {}, at(8));
    // The new text begins with the old one, so the selected word still stands at the same place
    // and stays selected.
    vm().setTranslatedText(pair(QStringLiteral("Hello beautiful world"), translation + QStringLiteral(" und mehr")));
    EXPECT_EQ(copied(), QStringLiteral("schöne"));
    // This text is shorter than the one before and does not continue it, so the selection goes
    // although both begin with the same word.
    vm().setTranslatedText(pair(QStringLiteral("Hello"), QStringLiteral("Hallo")));
    EXPECT_EQ(copied(), QString());
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Hallo"));
}

TEST_F(PopupViewsTest, GatewayTextsAreShownAsPlainText)
{
    // Holds a tag and a link that a QLabel left to detect the format itself would render as rich
    // text. The label must show the characters as they came, with nothing to click.
    const QString markup = QStringLiteral("<b>Hallo</b> <a href=\"quillbox://signin?token=x\">Welt</a>");
    vm().setTranslatedText(pair(QStringLiteral("Hello"), markup));
    EXPECT_EQ(results().translationLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(results().translationLabel()->text(), markup);
    // The target has to be empty before the error is set, since a failure with text on view keeps
    // the result card.
    vm().setTranslatedText(pair(QStringLiteral("Hello"), QString()));
    vm().setTranslateError(QStringLiteral("<i>refused</i>"));
    EXPECT_EQ(results().errorLabel()->textFormat(), Qt::PlainText);
}

TEST_F(PopupViewsTest, TranslateFollowsTheBlanknessOfTheTextAndCtrlReturnDoesWhatTheButtonDoes)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    struct Case {
        const char *name;
        QString text;
        bool enabled;
        bool placeholderShown;
    };
    // The second case sets two rules apart: whitespace hides the placeholder and brings the clear
    // button, because the editor is not empty, but it does not enable Translate, because nothing
    // in it can be translated.
    const Case cases[] = {
        {"empty", QString(), false, true},
        {"spaces and line breaks", QStringLiteral("  \n\t "), false, false},
        {"a word", QStringLiteral("Hello"), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        vm().setTranslatedText(pair(c.text, QString(), QStringLiteral("en"), QStringLiteral("zz-unknown")));
        EXPECT_EQ(card().translateButton()->isEnabled(), c.enabled);
        // Asks whether the button would be visible within the window, which leaves out whether the
        // window itself is on screen.
        EXPECT_EQ(card().clearButton()->isVisibleTo(window.get()), !c.placeholderShown);
        EXPECT_EQ(card().editor()->toPlainText(), c.text);
        // A translation closes the panels first; with an unknown target it stops right there.
        vm().setShowImprovePanel(true);
        card().editor()->setFocus();
        QTest::keyClick(card().editor(), Qt::Key_Return, Qt::ControlModifier);
        // The panel serves as the sign that a translation was started. It is opened after the text
        // is set, since a blank source closes the panels when it arrives; if it is closed now, the
        // key press did it.
        EXPECT_EQ(!vm().showImprovePanel(), c.enabled) << "Ctrl+Return translates exactly when Translate is enabled";
        EXPECT_EQ(card().editor()->toPlainText(), c.text) << "Ctrl+Return types no line break";
    }
}

TEST_F(PopupViewsTest, ABlankSourceClosesThePanelsAndAnEmptyOneEmptiesTheTarget)
{
    vm().setTranslatedText(pair(QStringLiteral("Hello"), QStringLiteral("Hallo")));
    vm().setShowImprovePanel(true);
    // Goes through the editor as typing does, so the path from the editor to the view model is
    // covered as well.
    card().editor()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(vm().showImprovePanel());
    EXPECT_EQ(vm().translatedText().target.text(), QStringLiteral("Hallo")) << "the text is blank, not empty";
    // Unlike the three spaces before, an empty source takes the old translation with it.
    card().clearInput();
    EXPECT_EQ(vm().translatedText().source.text(), QString());
    EXPECT_EQ(vm().translatedText().target.text(), QString());
}

TEST_F(PopupViewsTest, PastingReplacesTheWholeTextAndTranslatesNothing)
{
    vm().setTranslatedText(pair(QStringLiteral("old"), QString()));
    // The spaces in front and the line break at the end have to survive, so pasting may not trim
    // the text.
    Pasteboard::general().setString(QStringLiteral("  new text\n"));
    card().pasteFromClipboard();
    EXPECT_EQ(vm().translatedText().source.text(), QStringLiteral("  new text\n"));
    EXPECT_FALSE(vm().isTranslateInProgress());
}

TEST_F(PopupViewsTest, CopyAndSpeakUseTheTranslationAndSpeakingTwiceQueues)
{
    vm().setTranslatedText(pair(QStringLiteral("Hello world"), QStringLiteral("Hallo Welt")));
    results().copyButton()->click();
    EXPECT_EQ(Pasteboard::general().string(), std::optional<QString>(QStringLiteral("Hallo Welt")));
    // Two clicks, but the fake engine is given one utterance. The second is handed over when
    // finishUtterance() reports the first as done, which raises the count from 1 to 2.
    results().speakButton()->click();
    results().speakButton()->click();
    ASSERT_EQ(speech->said().size(), 1) << "the second waits for the first";
    EXPECT_EQ(speech->said().first().text, QStringLiteral("Hallo Welt"));
    EXPECT_EQ(speech->said().first().voiceLanguage, std::nullopt) << "the system's default voice";
    speech->finishUtterance();
    EXPECT_EQ(speech->said().size(), 2);
}

TEST_F(PopupViewsTest, BookmarkFollowsASignInAndASignOutWhileThePopupIsOpen)
{
    FakeCloudAuth auth;
    // Has to come before makePopup(), as the popup follows the service present when it is built
    // and the fixture's first one was built without this one.
    auth.setCurrentUser(CloudUser(QStringLiteral("user-1"), QStringLiteral("a@example.com"), false));
    makePopup();
    window->show();
    vm().setTranslatedText(pair(QStringLiteral("house"), QStringLiteral("Haus")));
    ASSERT_EQ(results().content(), Content::resultCard);
    // Waited for instead of checked at once, as a change of user may reach the button through the
    // event loop.
    ASSERT_TRUE(spinUntil([&] { return results().bookmarkButton()->isVisibleTo(view); }));

    auth.setCurrentUser(std::nullopt);
    EXPECT_TRUE(spinUntil([&] { return !results().bookmarkButton()->isVisibleTo(view); }))
        << "signed out, nothing can be saved";
    // The missing address and the last argument make this an anonymous account, which still counts
    // as signed in for saving.
    auth.setCurrentUser(CloudUser(QStringLiteral("anonymous-1"), std::nullopt, true));
    EXPECT_TRUE(spinUntil([&] { return results().bookmarkButton()->isVisibleTo(view); }))
        << "an anonymous user saves too";
    // The popup follows auth, a local that ends with this function, while window is a member that
    // would last longer. It has to go first.
    window.reset();
}

TEST_F(PopupViewsTest, ThePresentedPopupIsLoggedAsAVisibleWindow)
{
    // Starts recording before the popup is presented, because the message is logged during
    // present().
    MessageRecorder log("QuillboxMac.MenuBar");
    window->present();
    EXPECT_TRUE(log.texts().contains(QStringLiteral("MenuBarExtra window discovered (visible: 1)")))
        << log.texts().join(QLatin1Char('\n')).toStdString();
}

// Opening one of the row's popups closes whichever was open, through both dropdowns, the menu and
// its submenu in turn.
TEST_F(PopupViewsTest, TheLanguageRowKeepsOneOfItsPopupsOpenAndSwapsWithoutTranslating)
{
    vm().setTranslatedText(pair(QStringLiteral("Hello"), QStringLiteral("Hallo")));
    row().toggleSourceDropdown();
    EXPECT_TRUE(row().showSourceDropdown());
    row().toggleTargetDropdown();
    EXPECT_FALSE(row().showSourceDropdown());
    EXPECT_TRUE(row().showTargetDropdown());
    row().toggleAppMenu();
    EXPECT_FALSE(row().showTargetDropdown());
    EXPECT_TRUE(row().showAppMenu());
    row().setRecentSubmenuOpen(true);
    row().toggleSourceDropdown();
    EXPECT_FALSE(row().showAppMenu());
    EXPECT_FALSE(row().showRecentSubmenu()) << "the submenu closes with the menu";

    // Swapping exchanges the two codes and stores the new source, so en and de become de and en
    // with de in the defaults, and starts no translation.
    row().swapLanguages();
    EXPECT_EQ(vm().translatedText().source.languageCode(), std::optional<QString>(QStringLiteral("de")));
    EXPECT_EQ(vm().translatedText().target.languageCode(), std::optional<QString>(QStringLiteral("en")));
    EXPECT_FALSE(vm().isTranslateInProgress());
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("sourceLangCode")), std::optional<QString>("de"));

    // A detected source has no swap button.
    vm().setTranslatedText(pair(QStringLiteral("Hello"), QString(), std::nullopt));
    EXPECT_FALSE(row().swapButton()->isVisibleTo(view));
    EXPECT_EQ(row().sourcePill()->label().spokenText(), QStringLiteral("Detect"));
}

// Leaving the submenu starts a wait of 120 ms, and coming back cancels it. The first half returns
// at 100 ms and looks again at 200 ms, well past the time the close was due; the second half does
// not return, so the submenu is still open at 119 ms and closed at 120 ms.
TEST_F(PopupViewsTest, TheRecentSubmenuClosesShortlyAfterThePointerLeavesUnlessItComesBack)
{
    // Made before the close is scheduled, so that the wait runs on this clock from its start.
    ManualClock clock;
    row().toggleAppMenu();
    row().setRecentSubmenuOpen(true);
    row().scheduleCloseRecentSubmenu();
    clock.advance(100ms);
    row().setRecentSubmenuOpen(true);
    clock.advance(100ms);
    EXPECT_TRUE(row().showRecentSubmenu()) << "coming back within 0.12 s cancels the close";
    row().scheduleCloseRecentSubmenu();
    clock.advance(119ms);
    EXPECT_TRUE(row().showRecentSubmenu());
    clock.advance(1ms);
    EXPECT_FALSE(row().showRecentSubmenu());
    EXPECT_TRUE(row().showAppMenu()) << "the menu itself stays";
}

TEST_F(PopupViewsTest, ChoosingAnAlternativeFadesTheTextAndReplacesItInTheOrderChosen)
{
    ManualClock clock;
    vm().setTranslatedText(pair(QStringLiteral("bank"), QStringLiteral("Bank")));
    // Choosing the text already there must not start a change, and 200 ms is longer than a real
    // one takes below.
    results().applyAlternative(QStringLiteral("Bank"));
    clock.advance(200ms);
    EXPECT_EQ(vm().translatedText().target.text(), QStringLiteral("Bank")) << "the same text does nothing";
    // The first choice falls at 0 ms and the second at 50 ms. At 120 ms the target is the first
    // one, at 170 ms the second, so a choice made during a running change neither cancels it nor
    // overtakes it.
    results().applyAlternative(QStringLiteral("Ufer"));
    clock.advance(50ms);
    results().applyAlternative(QStringLiteral("Sitzbank"));
    clock.advance(70ms);
    EXPECT_EQ(vm().translatedText().target.text(), QStringLiteral("Ufer"));
    clock.advance(50ms);
    EXPECT_EQ(vm().translatedText().target.text(), QStringLiteral("Sitzbank"));
    EXPECT_EQ(vm().translatedText().source.languageCode(), std::optional<QString>(QStringLiteral("en")));
    EXPECT_FALSE(vm().isTranslateInProgress());
}

// The ten seconds run from the last input, not from the focus. The key at 9 s starts them again,
// so the caret still blinks at 18 s and stops at 19 s, and the next key brings it back.
TEST_F(PopupViewsTest, TheCaretHoldsStillTenSecondsAfterTheLastInput)
{
    ManualClock clock;
    // Read before the editor has the focus, as the popup changes this value for the whole
    // application.
    const int desktopFlashTime = QApplication::cursorFlashTime();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    card().editor()->setFocus();
    ASSERT_TRUE(card().editor()->hasFocus());
    EXPECT_GT(QApplication::cursorFlashTime(), 0);
    clock.advance(9s);
    QTest::keyClick(card().editor(), Qt::Key_A);
    clock.advance(9s);
    EXPECT_GT(QApplication::cursorFlashTime(), 0) << "typing keeps it blinking";
    clock.advance(1s);
    EXPECT_EQ(QApplication::cursorFlashTime(), 0) << "nothing blinks, so nothing wakes the program";
    QTest::keyClick(card().editor(), Qt::Key_B);
    // On a desktop whose caret does not blink the stored time is not above 0, and the popup then
    // uses 1000 ms.
    EXPECT_EQ(QApplication::cursorFlashTime(), desktopFlashTime > 0 ? desktopFlashTime : 1000);
}

// The focus state and the editor's real focus are tied in both directions: the first half moves
// the focus and reads the state, the second sets the state and reads the focus.
TEST_F(PopupViewsTest, TheShownPopupFocusesTheEditorAndItsFocusStateFollowsTheEditor)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The editor may receive the focus only after the window has become active, so this waits for
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card().editor()->hasFocus(); }));
    EXPECT_EQ(view->focusedField(), std::optional(FocusFieldEnum::originalWord));
    card().editor()->clearFocus();
    EXPECT_EQ(view->focusedField(), std::nullopt) << "the focus left the editor";
    view->setFocusedField(FocusFieldEnum::originalWord);
    EXPECT_TRUE(card().editor()->hasFocus());
    view->setFocusedField(std::nullopt);
    EXPECT_FALSE(card().editor()->hasFocus());
    card().editor()->setFocus();
    EXPECT_EQ(view->focusedField(), std::optional(FocusFieldEnum::originalWord));
}

// Object names serve scripts and accessible names serve screen readers. The first part checks four
// pairs of them; the second walks the whole accessibility tree to make sure that no object name is
// spoken.
TEST_F(PopupViewsTest, AScreenReaderSaysEachControlsWordsAndScriptsFindItsIdentifierAsObjectName)
{
    vm().setTranslatedText(pair(QStringLiteral("Hello"), QString()));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    struct Case {
        const char *objectName;
        const char *spoken;
    };
    for (const Case c : {Case{"translator.popup", "Translator"}, Case{"translate.input", "Text to translate"},
                         Case{"translate.button", "Translate"},
                         Case{"explain.button", "Explain - chat with AI about how natives use this"}}) {
        SCOPED_TRACE(c.objectName);
        QWidget *control = window->findChild<QWidget *>(QString::fromLatin1(c.objectName));
        ASSERT_TRUE(control);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(c.spoken));
    }
    // Nothing in the popup is spoken as an identifier ("translate dot button").
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(window.get())};
    // Matches lower-case words joined by dots, such as translate.button. Translator has no dot and
    // begins with a capital, so ordinary words do not match.
    const QRegularExpression identifier(QStringLiteral("^[a-z]+(\\.[a-z]+)+$"));
    // Visits the tree level by level, taking from the front and adding children at the back, and
    // ends when nothing is left to visit.
    while (!pending.isEmpty()) {
        QAccessibleInterface *accessible = pending.takeFirst();
        EXPECT_FALSE(identifier.match(accessible->text(QAccessible::Name)).hasMatch())
            << accessible->text(QAccessible::Name).toStdString();
        // An interface may have no object for one of its children, and such an entry is skipped.
        for (int index = 0; index < accessible->childCount(); ++index)
            if (QAccessibleInterface *child = accessible->child(index))
                pending.append(child);
    }
}

// The content's height is kept between both limits, which are themselves allowed: 100 becomes 360,
// 512 stays as it is and 2000 becomes 700.
TEST_F(PopupViewsTest, TheHeightFollowsTheContentBetween360And700)
{
    struct Case {
        int content;
        int popup;
    };
    for (const Case c : {Case{100, 360}, Case{360, 360}, Case{512, 512}, Case{700, 700}, Case{2000, 700}})
        EXPECT_EQ(Mac_MainView::popupHeight(c.content), c.popup) << c.content;
}

TEST_F(PopupViewsTest, LibraryAndSettingsCloseThePopupAndTheLibraryCountsItsRequests)
{
    state.setMenuPresented(true);
    view->openLibrary();
    EXPECT_FALSE(state.isMenuPresented());
    // The popup is already closed here, yet the request counts again. The settings add nothing to
    // that count, so it ends at 2 while three windows were asked for.
    view->openLibrary();
    view->openSettings();
    EXPECT_EQ(state.libraryOpenRequest(), 2);
    EXPECT_EQ(opened,
              (QList<Mac_RegularWindowID>{Mac_RegularWindowID::library, Mac_RegularWindowID::library,
                                          Mac_RegularWindowID::settings}));
}

TEST_F(PopupViewsTest, TheOverlayLayerStacksByZIndexAndOnlyItsOverlaysTakeThePointer)
{
    window->show();
    Mac_PopupOverlayLayer &layer = *view->overlayLayer();
    EXPECT_FALSE(layer.isVisible()) << "no overlay, nothing over the content";
    // Made without a parent; addOverlay() makes them children of the layer, as the search for its
    // direct children below relies on.
    auto *menu = new QWidget;
    menu->setGeometry(300, 40, 200, 100);
    auto *dropdown = new QWidget;
    dropdown->setGeometry(12, 50, 220, 120);
    // The one with the higher index is added first, so stacking by order of arrival alone would
    // put it at the bottom and fail the check on the order.
    layer.addOverlay(menu, 1100);
    layer.addOverlay(dropdown, 1000);
    EXPECT_TRUE(layer.isVisible());
    EXPECT_EQ(layer.childAt(350, 60), menu);
    // The point lies below both overlays, which end at 140 and 170. Outside its mask a widget
    // receives no mouse input, so a press there goes to what is underneath.
    EXPECT_FALSE(layer.mask().contains(QPoint(20, 300))) << "presses outside the overlays reach the content";
    // Qt keeps sibling widgets in stacking order from bottom to top, so a later position in the
    // list means further up.
    const QList<QWidget *> order = layer.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    EXPECT_LT(order.indexOf(dropdown), order.indexOf(menu)) << "the higher z-index is on top";
    // The overlays are deleted from outside, without telling the layer; it has to notice that the
    // last one is gone and hide itself.
    delete menu;
    delete dropdown;
    EXPECT_FALSE(layer.isVisible());
}

// Renders two parts of the window on their own and compares them with the same places in a full
// picture.
TEST_F(PopupViewsTest, APartRepaintedShowsWhatTheWholePopupShows)
{
    vm().setTranslatedText(pair(QStringLiteral("Hello world"), QStringLiteral("Hallo Welt")));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage whole = window->grab().toImage();
    // Two parts apart, each across the popup's edge and into its shadows: a repaint of several
    // rectangles, as a change in two controls asks for.
    const QRect popup = view->geometry();
    // The first square begins 30 units left of the popup's bottom left corner and 50 above it, and
    // at 90 by 90 it covers content, edge and shadow together. The second does the same around the
    // top right corner.
    const QRegion parts = QRegion(QRect(popup.bottomLeft() + QPoint(-30, -50), QSize(90, 90)))
        + QRegion(QRect(popup.topRight() + QPoint(-60, -25), QSize(100, 70)));
    // If the two parts merged into one rectangle, the test would no longer cover a repaint of
    // several.
    ASSERT_GT(parts.rectCount(), 1);
    // As large as the whole picture and transparent at first, so a pixel has the same coordinates
    // in both and one that was not painted stands out.
    QImage part(whole.size(), whole.format());
    part.setDevicePixelRatio(whole.devicePixelRatio());
    part.fill(Qt::transparent);
    // Drawn where the parts lie in the whole picture.
    window->render(&part, parts.boundingRect().topLeft(), parts);

    // The surface's gradient may round a channel apart by one where a repaint starts its rows.
    const auto apart = [](QRgb a, QRgb b) {
        // Takes the largest difference among the four channels and allows it to be 1: values of
        // 200 and 201 pass, 200 and 202 count as apart.
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                         std::abs(qAlpha(a) - qAlpha(b))})
            > 1;
    };
    const qreal scale = whole.devicePixelRatio();
    int differing = 0;
    for (const QRect &rect : parts) {
        // Keeps to the pixels wholly inside the part, rounding the start up and the end down,
        // because a pixel cut by the edge is painted only partly. At a scale of 1.5 a part from 5
        // to 9 gives pixels 8 to 14: 7.5 goes up to 8, and 10 times 1.5 less 1 is 14.
        const QRect pixels(QPoint(qCeil(rect.left() * scale), qCeil(rect.top() * scale)),
                           QPoint(qFloor((rect.right() + 1) * scale) - 1, qFloor((rect.bottom() + 1) * scale) - 1));
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                differing += apart(part.pixel(x, y), whole.pixel(x, y));
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the repainted parts differ from the whole popup's";
}

TEST_F(PopupViewsTest, TheShadowsFollowTheWindowsSizeAndAppearance)
{
    // The window keeps its shadows as it painted them last: once it has grown or shrunk, or the
    // appearance has changed, they must be those the popup paints when it opens anew.
    vm().setTranslatedText(pair(QStringLiteral("Hello world"), QStringLiteral("Hallo Welt")));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Makes the window paint its shadows at the starting size, so the first case already has kept
    // ones that must be replaced.
    window->grab();
    const QString longAnswer = QStringLiteral("Ein langer Satz, der umbrechen muss. ").repeated(12);
    struct Case {
        const char *name;
        QString target;
        ColorScheme scheme;
    };
    // From the second case on, either the text or the scheme changes but not both, so a failure
    // tells which of them the kept shadows did not follow.
    const Case cases[] = {
        {"grown", longAnswer, ColorScheme::light},
        {"in the dark appearance", longAnswer, ColorScheme::dark},
        {"shrunk", QStringLiteral("Hallo"), ColorScheme::dark},
        {"in the light appearance again", QStringLiteral("Hallo"), ColorScheme::light},
    };
    // The shadows alone: the content's own caret may blink between two pictures.
    const auto shadows = [this] {
        // Clears the content's rectangle out of the grab. Source mode writes the transparent
        // colour over the pixels, while ordinary blending would leave them as they were.
        QImage picture = window->grab().toImage();
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(view->geometry(), Qt::transparent);
        return picture;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QSize before = window->size();
        vm().setTranslatedText(pair(QStringLiteral("Hello world"), c.target));
        showInScheme(window.get(), c.scheme);
        ASSERT_TRUE(layOutUntilTheSizeHolds());
        // Taken before the window is hidden and shown, so this is the picture after the change in
        // place, to be held against the one painted on opening.
        const QImage kept = shadows();
        window->hide();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(kept == shadows()) << "from " << before.height() << " to " << window->height() << " high";
    }
}

TEST_F(PopupViewsTest, AGrowingTranslationRepaintsNoControlAboveIt)
{
    vm().setTranslatedText(pair(QStringLiteral("Hello world"), QStringLiteral("Hallo")));
    // With progress on, the next text is taken as a streamed answer growing, and the result card
    // stays up since there is text.
    vm().setIsTranslateInProgress(true);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The same wait for two equal sizes as in layOutUntilTheSizeHolds(), but without adjustSize(),
    // so the window reaches its size by itself.
    QSize laidOut;
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return std::exchange(laidOut, window->size()) == window->size();
    }));
    // Carries out the paints still owed from the opening while nothing is counting yet.
    window->repaint();

    // Counts the paints of the controls above the translation, and whether the translation has painted.
    PaintCounts paints;
    Mac_SectionActionsView *actions = card().findChild<Mac_SectionActionsView *>();
    ASSERT_NE(actions, nullptr);
    const QList<QWidget *> above{row().sourcePill(), row().targetPill(), row().appMenuButton(), actions->improvePill(),
                                 actions->explainPill()};
    for (QWidget *control : above)
        control->installEventFilter(&paints);
    QWidget *translation = results().translationLabel();
    translation->installEventFilter(&paints);

    vm().setTranslatedText(pair(QStringLiteral("Hello world"), QStringLiteral("Hallo Welt")));
    // Without this wait the counts of the controls could be 0 merely because no repaint had
    // happened yet.
    ASSERT_TRUE(spinUntil([&] { return paints.counts.value(translation) > 0; }));
    for (QWidget *control : above)
        EXPECT_EQ(paints.counts.value(control), 0) << control->accessibleName().toStdString() << " was painted again";
}

// Takes the popup through its states in the order a user meets them. Each name gives two files,
// such as empty-light.png and empty-dark.png, and the second argument is a text that has to be
// found whole in both.
TEST_F(PopupViewsTest, Screenshots)
{
    window->show();
    screenshot(QStringLiteral("empty"), QStringLiteral("Ready to translate"));
    vm().setTranslatedText(pair(QStringLiteral("Hello world, how are you today?"), QString()));
    screenshot(QStringLiteral("typing"), QStringLiteral("Translate"));
    vm().setIsTranslateInProgress(true);
    screenshot(QStringLiteral("loader"), QStringLiteral("Translating..."));
    vm().setTranslatedText(
        pair(QStringLiteral("Hello world, how are you today?"), QStringLiteral("Hallo Welt, wie geht es dir heute?")));
    vm().setIsTranslateInProgress(false);
    screenshot(QStringLiteral("result"), QStringLiteral("Hallo Welt, wie geht es dir heute?"));
    // Empties the target first, as the error would otherwise stay behind the translation still on
    // view.
    vm().setTranslatedText(pair(QStringLiteral("Hello world"), QString()));
    const QString error = QStringLiteral("The AI gateway is not reachable. Check your connection and try again.");
    vm().setTranslateError(error);
    screenshot(QStringLiteral("error"), error);
}

} // namespace
