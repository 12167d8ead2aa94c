/*
 * Shows the Improve panel as a view over its model, which decides whether loading, a result or an
 * error is on display. Every changed signal runs render(), which builds a fresh content widget for
 * that state and swaps it for the old one, so nothing is updated in place. Showing the panel asks
 * the model for a rewrite; hiding it informs the model and then emits disappeared(). The buttons
 * are connected to the model, not to the view, so their effect comes back through the same signal.
 */
#include "Quillbox/insight/ui/Mac_SpellingAndGrammar.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/BXTranslatingLoader.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Mac_CursorViewModifier.h"
#include "Quillbox/design/Mac_GlassButtonStyle.h"
#include "Quillbox/design/Mac_GlassChipModifier.h"
#include "Quillbox/design/Mac_PanelCloseButtonStyle.h"
#include "Quillbox/design/ModifiedView.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/insight/model/Mac_SpellingAndGrammarModel.h"
#include "Quillbox/insight/ui/InsightLabel.h"
#include "Quillbox/insight/ui/SymbolLabel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quillbox {

namespace {

// Shared by the header's title and the section labels, so the two kinds of capitals keep the same
// size and tracking.
QFont sectionFont()
{
    return Fonts::tracked(Fonts::system(10.5, FontWeight::semibold), 0.63);
}

// Upper-cases the text itself, so callers pass ordinary case. The colour is given as a function of
// the scheme, not as a fixed QColor, so it can be resolved for light or dark.
InsightLabel *sectionLabel(const QString &text, QWidget *parent)
{
    return new InsightLabel(
        text.toUpper(), sectionFont(), [](ColorScheme scheme) { return Palette::textSecondary().resolve(scheme); },
        parent);
}

// The corner radius of 14 is half the height of 28, which makes the ends fully round; change the
// two together.
StyledButton *glassButton(ButtonLabel label, Mac_GlassButtonVariant variant, QWidget *parent)
{
    auto *button = new StyledButton(
        Mac_GlassButtonStyle({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14}, variant),
        std::move(label), parent);
    Mac_CursorViewModifier::apply(button);
    return button;
}

// Constructing the layout on the widget installs it there, so the widget must not have a layout
// already.
QVBoxLayout *stack(QWidget *widget, int spacing, int padding = 0)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    return layout;
}

// The kind of one change, upper-cased on a tinted capsule.
class ChangeBadge : public QWidget
{
public:
    ChangeBadge(const QString &type, QWidget *parent)
        : QWidget(parent)
        , m_text(type.toUpper())
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The text is painted, not held by a child label, so the name has to be set for screen
        // readers; it keeps the original case.
        setAccessibleName(type);
        // Set on the widget because sizeHint() and paintEvent() both read font(): the width
        // measured is then the width drawn.
        setFont(Fonts::tracked(Fonts::system(10, FontWeight::semibold), 0.6));
    }

    QSize sizeHint() const override
    {
        // The 12 is the 6-point inset on each side that paintEvent() takes off again. Rounding up
        // keeps the last letter whole: an advance of 41.3 gives 53.3, so 54.
        return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text) + 12)), 20};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(rect());
        painter.fillPath(Shapes::capsule(area), withOpacity(Palette::improveTint(), 0.15));
        painter.setFont(font());
        painter.setPen(Palette::improveTint());
        painter.drawText(area.adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }

private:
    QString m_text;
};

} // namespace

Mac_SpellingAndGrammar::Mac_SpellingAndGrammar(Mac_MainViewModel &viewModel, AIGatewayService &service, QWidget *parent)
    : QWidget(parent)
    , m_model(new Mac_SpellingAndGrammarModel(viewModel, service, this))
{
    setAccessibleName(tr("Improve suggestions"));
    // The stretch goes in before the first render(), which inserts its content at index 0, above
    // it.
    stack(this, 0, 12)->addStretch(1);
    connect(m_model, &Mac_SpellingAndGrammarModel::changed, this, &Mac_SpellingAndGrammar::render);
    // The signal reports later changes; the state the model starts in needs this first call.
    render();
}

Mac_SpellingAndGrammar::~Mac_SpellingAndGrammar() = default;

// A show event comes at every showing, and nothing here counts them: keeping to one request is
// left to the model.
void Mac_SpellingAndGrammar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->requestImproveOnce();
}

void Mac_SpellingAndGrammar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The model is told before disappeared() goes out, so whoever listens finds the hiding already
    // handled.
    m_model->handleDisappear();
    Q_EMIT disappeared();
}

void Mac_SpellingAndGrammar::render()
{
    // Every Display value must set this, as the code after the switch uses it unchecked.
    QWidget *content = nullptr;
    switch (m_model->display()) {
    case Mac_SpellingAndGrammarModel::Display::Loading: {
        auto *loader = new BXTranslatingLoader(tr("Improving..."), Palette::improveTint(), false, true, true, this);
        connect(loader, &BXTranslatingLoader::cancelRequested, m_model, &Mac_SpellingAndGrammarModel::cancelAndClose);
        content = loader;
        break;
    }
    case Mac_SpellingAndGrammarModel::Display::Result:
        content = makeResult(this);
        break;
    case Mac_SpellingAndGrammarModel::Display::Error:
        content = makeError(this);
        break;
    }
    if (m_content) {
        // replaceWidget() hands back the old layout item, which is the caller's to delete; the
        // widget itself is left alive. That one goes by deleteLater(), because render() may be
        // running inside a click on one of its own buttons, such as Try Again.
        delete layout()->replaceWidget(m_content, content);
        m_content->deleteLater();
        // Out of the layout but not yet deleted, the old content would otherwise stay painted over
        // the new.
        m_content->hide();
    } else {
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, content);
    }
    // Maximum keeps the content at its preferred height, so spare room goes to the stretch below
    // it.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // At once, not at the layout's next turn, so the new state is what the panel shows from now on.
    content->show();
    m_content = content;
}

QWidget *Mac_SpellingAndGrammar::makeHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Captured by value below, as the labels keep their colour functions after this method
    // returns. They ignore the scheme, so the tint is the same in light and dark.
    const QColor tint = Palette::improveTint();
    row->addWidget(new SymbolLabel(
        QStringLiteral("wand.and.sparkles"), 12, FontWeight::semibold, [tint](ColorScheme) { return tint; }, header));
    row->addWidget(new InsightLabel(
        tr("Improve").toUpper(), sectionFont(), [tint](ColorScheme) { return tint; }, header));
    row->addStretch(1);
    auto *close = new StyledButton(Mac_PanelCloseButtonStyle(), ButtonLabel().text(tr("Close")), header);
    connect(close, &QAbstractButton::clicked, m_model, &Mac_SpellingAndGrammarModel::close);
    row->addWidget(close);
    return header;
}

// The state's primary action, then Dismiss.
QHBoxLayout *Mac_SpellingAndGrammar::buttonRow(QWidget *primary, QWidget *parent)
{
    // Created without a parent: the caller's addLayout() takes ownership of the row. The buttons
    // belong to the widget passed as parent.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto *dismiss = glassButton(ButtonLabel().text(tr("Dismiss")), Mac_GlassButtonVariant::defaultVariant, parent);
    connect(dismiss, &QAbstractButton::clicked, m_model, &Mac_SpellingAndGrammarModel::close);
    buttons->addWidget(primary);
    buttons->addWidget(dismiss);
    buttons->addStretch(1);
    return buttons;
}

QWidget *Mac_SpellingAndGrammar::makeResult(QWidget *parent)
{
    // Dereferenced without a check, so this may be called only while the model holds a result;
    // render() calls it for Display::Result alone.
    const GrammarResponse result = *m_model->improveResult();
    auto *content = new QWidget(parent);
    QVBoxLayout *layout = stack(content, 12);
    layout->addWidget(makeHeader(content));

    auto *rewrite = new ModifiedView(Mac_GlassChipModifier(8), content);
    QVBoxLayout *rewriteLayout = stack(rewrite, 8, 12);
    rewriteLayout->addWidget(sectionLabel(QStringLiteral("Suggested rewrite"), rewrite));
    rewriteLayout->addWidget((new InsightLabel(
                                  result.text, Fonts::system(14, FontWeight::medium),
                                  [](ColorScheme scheme) { return Palette::textPrimary().resolve(scheme); }, rewrite))
                                 ->selectable());
    layout->addWidget(rewrite);

    // With no changes the heading is left out too, not shown above an empty list.
    if (!result.changes.isEmpty()) {
        auto *changes = new QWidget(content);
        QVBoxLayout *changesLayout = stack(changes, 6);
        changesLayout->addWidget(sectionLabel(QStringLiteral("Changes"), changes));
        for (const GrammarChange &change : result.changes) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            // Aligned to the top so the badge stays beside the first line when the text wraps; the
            // label's 2-point top margin moves that line down towards the badge's middle.
            row->addWidget(new ChangeBadge(change.type, changes), 0, Qt::AlignTop);
            auto *text = new InsightLabel(
                change.text, Fonts::system(12.5),
                [](ColorScheme scheme) { return withOpacity(Palette::textPrimary().resolve(scheme), 0.85); }, changes);
            text->setContentsMargins(0, 2, 0, 0);
            row->addWidget(text, 1);
            changesLayout->addLayout(row);
        }
        layout->addWidget(changes);
    }

    auto *apply = glassButton(
        ButtonLabel().symbol(QStringLiteral("checkmark"), 14, FontWeight::medium).text(tr("Apply")).spacing(6),
        Mac_GlassButtonVariant::primary, content);
    // Captures a copy of the text, so Apply writes exactly the rewrite shown here and does not
    // depend on the local result, which is gone by then.
    connect(apply, &QAbstractButton::clicked, m_model, [this, text = result.text] { m_model->applyRewrite(text); });
    layout->addLayout(buttonRow(apply, content));
    return content;
}

QWidget *Mac_SpellingAndGrammar::makeError(QWidget *parent)
{
    auto *content = new QWidget(parent);
    QVBoxLayout *layout = stack(content, 10);
    layout->addWidget(makeHeader(content));

    auto *message = new ModifiedView(Mac_GlassChipModifier(8), content);
    auto *row = new QHBoxLayout(message);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto *icon = new SymbolLabel(
        QStringLiteral("exclamationmark.triangle.fill"), 13, FontWeight::semibold,
        [](ColorScheme scheme) { return Palette::danger().resolve(scheme); }, message);
    row->addWidget(icon, 0, Qt::AlignTop);
    // The message is read once, while building; a different error appears through the next
    // render().
    row->addWidget(new InsightLabel(
                       m_model->errorText(), Fonts::system(12.5, FontWeight::medium),
                       [](ColorScheme scheme) { return withOpacity(Palette::textPrimary().resolve(scheme), 0.86); },
                       message),
                   1);
    layout->addWidget(message);

    auto *retry = glassButton(ButtonLabel().text(tr("Try Again")), Mac_GlassButtonVariant::primary, content);
    // Calls runImprove(), not the requestImproveOnce() used by showEvent(), as a retry is a
    // further request by intent.
    connect(retry, &QAbstractButton::clicked, m_model, &Mac_SpellingAndGrammarModel::runImprove);
    layout->addLayout(buttonRow(retry, content));
    return content;
}

} // namespace quillbox
