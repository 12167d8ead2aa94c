/*
 * Draws the insight cards and panels into PNG files, once in light and once in dark, and checks
 * that their texts are drawn whole and that the two schemes differ. Each test prepares content or
 * a gateway answer and hands a factory to one shared function, which builds a fresh widget per
 * scheme, sizes the host to the content, renders and compares. Because the factory runs twice per
 * picture, whatever it starts, such as a request, happens twice as well.
 */
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Mac_TranslatorSurfaceModifier.h"
#include "Quillbox/design/ModifiedView.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/insight/model/Mac_SpellingAndGrammarModel.h"
#include "Quillbox/insight/ui/Mac_AlternativesView.h"
#include "Quillbox/insight/ui/Mac_HowWeUsePanel.h"
#include "Quillbox/insight/ui/Mac_SpellingAndGrammar.h"
#include "Quillbox/insight/ui/Mac_UsageExamplesView.h"
#include "tests/insight/model/InsightTesting.h"

#include "support/DrawnText.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

using namespace quillbox;
using namespace quillbox::test;
using namespace std::chrono_literals;
using Role = Mac_HowWeUseMessage::Role;

namespace {

// In logical pixels; at scale 2 the saved pictures are 920 pixels wide.
constexpr int popupWidth = 460;

// Renders the widget made for each scheme on the translator's surface, as the popup shows it, at
// scale 2, to build/screenshots/insight/<name>-<scheme>.png.
void shoot(const QString &name, const std::function<QWidget *(QWidget *host)> &make)
{
    // Outlives the loop's passes: the light pass fills it and the dark pass compares against it,
    // so light has to come first.
    QImage lightImage;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString schemeName = scheme == ColorScheme::light ? "light" : "dark";
        SCOPED_TRACE(schemeName.toStdString());
        // Set before the host and its content are built, so that they are made under the scheme
        // they are drawn in.
        Appearance::setForcedColorScheme(scheme);
        ModifiedView host(Mac_TranslatorSurfaceModifier(16));
        // Lets show() lay the widgets out and mark them visible without a window appearing on the
        // desktop.
        host.setAttribute(Qt::WA_DontShowOnScreen);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(make(&host));
        host.resize(popupWidth, 1200);
        host.show();
        QApplication::processEvents();
        // As tall as what the widget draws: the room its layout leaves below stays out of the picture.
        int bottom = 0;
        // The host's direct children are skipped because the layout stretches them over the 1200
        // pixels; the widgets inside them tell where the content ends. If the lowest ends at y =
        // 300, the host becomes 316 tall and the image 920 by 632 pixels.
        for (const QWidget *child : host.findChildren<QWidget *>()) {
            if (child->isVisibleTo(&host) && child->parentWidget() != &host)
                bottom = std::max(bottom, child->mapTo(&host, QPoint(0, child->height())).y());
        }
        host.resize(popupWidth, bottom + 16);
        QApplication::processEvents();
        QImage image(host.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        {
            // The braces end the painter before the image is saved and copied.
            QPainter painter(&image);
            // Without DrawWindowBackground the host's own window background is left out, so what
            // the surface doesn't paint stays transparent.
            host.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        Appearance::setForcedColorScheme(std::nullopt);
        const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/insight");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + "/" + name + "-" + schemeName + ".png"));
        // Every text whole inside the card, and the dark card drawn in its own colours.
        EXPECT_TRUE(test::textsDrawnWhole(host, image));
        // More than 30 percent of the picture has to differ, which a few changed text colours on
        // an unchanged card would hardly reach.
        if (scheme == ColorScheme::light)
            lightImage = image;
        else
            EXPECT_GT(test::differingShare(lightImage, image), 0.3) << "the dark card looks like the light one";
    }
}

WordAnalysis finishedAnalysis()
{
    WordAnalysis result;
    result.wordAnalysis = QStringLiteral(
        "“Schadenfreude” is the pleasure felt at someone else’s misfortune. It is common in everyday German, often "
        "with a wink, and has been borrowed into English as it stands.");
    for (const char *meaning : {"pleasure at another person's misfortune", "gloating", "malicious joy"})
        result.possibleMeanings.append(PossibleMeaning(QString::fromUtf8(meaning)));
    return result;
}

class InsightScreenshots : public InsightTest
{
};

} // namespace

TEST_F(InsightScreenshots, AnalysisCard)
{
    // Nothing arrived yet, text cut off in mid-sentence while loading goes on, and the finished
    // analysis; the order matches the names below, which are paired by index.
    const UsageExamplesContent states[] = {
        {std::nullopt, true, {}, {}, {}},
        {std::nullopt, true, {"malicious joy"}, "“Schadenfreude” is the pleasure felt at someone", {"gloating"}},
        {finishedAnalysis(), false, {}, {}, {}},
    };
    const char *names[] = {"analysis-loading", "analysis-streaming", "analysis-final"};
    for (int index = 0; index < 3; ++index) {
        shoot(names[index], [&](QWidget *host) {
            auto *card = new Mac_UsageExamplesView(host);
            card->setContent(states[index]);
            return card;
        });
    }
}

TEST_F(InsightScreenshots, SixChipsWrapping)
{
    // Seven items go in, and the last one, "unshown", is past the six chips the view makes. The
    // long sixth item forces wrapping.
    shoot("alternatives", [](QWidget *host) {
        auto *chips = new Mac_AlternativesView(host);
        chips->setItems({"malicious joy", "gloating", "Schadenfreude", "delight in others' misfortune",
                         "spiteful pleasure", "the joy of seeing someone fail at what they boasted of", "unshown"},
                        "gloating");
        return chips;
    });
}

TEST_F(InsightScreenshots, ImprovePanel)
{
    type(QStringLiteral("Ths is wrong i think"), QStringLiteral("en"));
    const QByteArray changes = R"({"text":"This is wrong, I think.","changes":[)"
                               R"({"type":"spelling","text":"Corrected “Ths” to “This”."},)"
                               R"({"type":"capitalization","text":"Capitalised the pronoun “I”."},)"
                               R"({"type":"punctuation","text":"Added a comma before the afterthought and a )"
                               R"(full stop at the end."}]})";
    const char *names[] = {"improve-changes", "improve-error", "improve-loading"};
    for (const char *name : names) {
        // Clears the answer set for the previous picture before the next one is scripted.
        gateway.on("/v2/grammar") = {};
        if (QByteArray(name) == "improve-changes")
            gateway.on("/v2/grammar").respond(200, changes);
        else if (QByteArray(name) == "improve-error")
            gateway.on("/v2/grammar").respond(500, "{}");
        else
            gateway.on("/v2/grammar").hang();
        // The factory builds one panel for each scheme, so the hanging route ends up with two open
        // requests, the number of disconnects awaited at the end.
        shoot(name, [&](QWidget *host) {
            auto *panel = new Mac_SpellingAndGrammar(*viewModel, service, host);
            // Asked for here rather than left to showing, so that the answer or the error is
            // already in the panel when its height is measured. The loading picture skips the
            // wait, as its request never finishes.
            panel->model().requestImproveOnce();
            if (QByteArray(name) != "improve-loading") {
                // EXPECT and not ASSERT: a fatal assertion returns without a value, which this
                // lambda can't do.
                EXPECT_TRUE(spinUntil([panel] { return !panel->model().isImproving(); }, 20s));
            }
            return panel;
        });
    }
    // The hanging requests of the loading pictures end with their panels.
    EXPECT_TRUE(spinUntil([this] { return gateway.disconnects() == 2; }, 20s));
    spinOnce();
}

TEST_F(InsightScreenshots, ThreeTurnChat)
{
    // The last message is empty and pending, which puts a reply still being awaited into the
    // picture.
    viewModel->setHowWeUseMessages({
        {QUuid::createUuid(), Role::Ai,
         "**Schadenfreude** is everyday German. You hear it as `Das ist Schadenfreude!` when a friend laughs at a "
         "mishap. See [the dictionary](https://www.duden.de/rechtschreibung/Schadenfreude) for more.",
         false},
        {QUuid::createUuid(), Role::User, "Is it rude to say?", false},
        {QUuid::createUuid(), Role::Ai,
         "Not at all: it is *light* and often self-mocking, e.g. `ein bisschen Schadenfreude`.", false},
        {QUuid::createUuid(), Role::User, "And in writing?", false},
        {QUuid::createUuid(), Role::Ai, "", true},
    });
    viewModel->setHowWeUseDraft("Give me an example");
    shoot("chat",
          [&](QWidget *host) { return new Mac_HowWeUsePanel(*viewModel, service, Palette::explainTint(), host); });
    // With messages already in the view model, showing the panel must not ask for an explanation
    // again.
    EXPECT_TRUE(gateway.requests().isEmpty());
}
