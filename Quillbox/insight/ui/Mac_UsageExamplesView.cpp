/*
 * Draws a word analysis from one UsageExamplesContent value: setContent() stores it and render()
 * derives every text and every part's visibility from it. follow() builds a whole new value from
 * the view model at each of its signals, so no partial change is merged here. The sections are
 * created once in the constructor and then filled, shown or hidden; just the numbered rows come
 * and go with the list, and the header is rebuilt when the palette changes. The query methods read
 * the widgets back, not the stored content.
 */
#include "Quillbox/insight/ui/Mac_UsageExamplesView.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/QuillboxAnalysisHeader.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/insight/ui/InsightLabel.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quillbox {

namespace {

// A still grey placeholder bar, 13 points high, widthFraction of the width offered.
class SkeletonBar : public QWidget
{
public:
    SkeletonBar(qreal widthFraction, QWidget *parent)
        : QWidget(parent)
        , m_widthFraction(widthFraction)
    {
        setFixedHeight(13);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The widget itself takes the full width offered; just the painted part is shortened, so a
        // resize needs no new layout.
        const QRectF bar(0, 0, width() * m_widthFraction, height());
        painter.fillPath(Shapes::roundedRect(bar, 6),
                         withOpacity(Palette::textPrimary().resolve(Appearance::of(this)), 0.1));
    }

private:
    qreal m_widthFraction;
};

// The padding comes off before the fractions apply: in a card 324 wide with 12 on each side, 300
// is left, and the fractions 0.95 and 0.78 paint bars of 285 and 234.
QWidget *barStack(const QList<qreal> &fractions, qreal sidePadding, QWidget *parent)
{
    auto *stack = new QWidget(parent);
    auto *layout = new QVBoxLayout(stack);
    layout->setContentsMargins(int(sidePadding), 0, int(sidePadding), 0);
    layout->setSpacing(6);
    for (const qreal fraction : fractions)
        layout->addWidget(new SkeletonBar(fraction, stack));
    return stack;
}

// A plain function so it can be handed to InsightLabel as its colour function and also be called
// directly for the header.
QColor secondary(ColorScheme scheme)
{
    return Palette::textSecondary().resolve(scheme);
}

constexpr QuillboxAnalysisHeader::Measures headerMeasures{
    .badgeHeight = 18, .badgeLeadingOffset = 0, .labelFontSize = 10.5, .spacing = 6};

} // namespace

// The framed card behind the analysis: thin material, glass in dark and near-white in light, a hairline.
class Mac_UsageExamplesView::Card : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at every paint, so a change of appearance needs no more than a repaint.
        const ColorScheme scheme = Appearance::of(this);
        const QRectF area(rect());
        const QPainterPath shape = Shapes::roundedRect(area, 8);
        static const AdaptiveColor fill(Palette::glassFill().dark(), rgb255(255, 255, 255, 0.86));
        // The order matters: the fill is translucent in light and lets the material through, and
        // the hairline comes last so that neither covers it.
        painter.fillPath(shape, Materials::thin(scheme));
        painter.fillPath(shape, fill.resolve(scheme));
        Shapes::strokeInside(painter, area, 8, Palette::hairlineStroke().resolve(scheme));
    }
};

Mac_UsageExamplesView::Mac_UsageExamplesView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_analysisCard = new Card(this);
    m_analysisCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_cardLayout = new QVBoxLayout(m_analysisCard);
    // No side margins here, as each row brings its own: the header starts at the card's edge, the
    // text is inset 12 on the left and the bars 12 on both sides.
    m_cardLayout->setContentsMargins(0, 12, 0, 12);
    m_cardLayout->setSpacing(6);
    // Must come before the text is added: the first call appends the header, which makes it the
    // top row.
    replaceHeader();
    m_analysisText = (new InsightLabel(
                          QString(), Fonts::system(12.5),
                          [](ColorScheme scheme) { return withOpacity(Palette::textPrimary().resolve(scheme), 0.85); },
                          m_analysisCard))
                         ->selectable();
    m_analysisText->setContentsMargins(12, 0, 0, 0);
    m_cardLayout->addWidget(m_analysisText);
    m_analysisBars = barStack({0.95, 0.78}, 12, m_analysisCard);
    m_cardLayout->addWidget(m_analysisBars);
    layout->addWidget(m_analysisCard);

    m_meanings = new QWidget(this);
    m_meanings->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *meanings = new QVBoxLayout(m_meanings);
    meanings->setContentsMargins(0, 0, 0, 0);
    meanings->setSpacing(6);
    meanings->addWidget(new InsightLabel(tr("Possible meanings").toUpper(),
                                         Fonts::tracked(Fonts::system(10.5, FontWeight::semibold), 0.5), secondary,
                                         m_meanings));
    // The rows have a container of their own, so render() can hide them together while the heading
    // stays above the skeleton bars.
    m_meaningRows = new QWidget(m_meanings);
    auto *rows = new QVBoxLayout(m_meaningRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    meanings->addWidget(m_meaningRows);
    m_meaningBars = barStack({0.82, 0.74, 0.6}, 0, m_meanings);
    meanings->addWidget(m_meaningBars);
    layout->addWidget(m_meanings);
    // Room beyond what the sections need stays below them.
    layout->addStretch(1);

    // Brings the visibility in line with the still empty content before anything is set.
    render();
}

Mac_UsageExamplesView::~Mac_UsageExamplesView() = default;

void Mac_UsageExamplesView::setContent(const UsageExamplesContent &content)
{
    m_content = content;
    render();
}

// Call once per card: connections are added and never removed, so a second view model would drive
// the card alongside the first.
void Mac_UsageExamplesView::follow(Mac_MainViewModel &viewModel)
{
    const auto refresh = [this, &viewModel] {
        setContent(contentOf(viewModel));
        // Streamed text alone does not show the card; an analysis must be held or loading.
        setVisible(viewModel.wordAnalysis().has_value() || viewModel.isWordAnalysisLoading());
    };
    // The braced list deduces a single type, so a signal added here must have the same signature
    // as the others.
    for (const auto signal :
         {&Mac_MainViewModel::wordAnalysisChanged, &Mac_MainViewModel::isWordAnalysisLoadingChanged,
          &Mac_MainViewModel::streamingTranslationsChanged, &Mac_MainViewModel::streamingAnalysisChanged,
          &Mac_MainViewModel::streamingMeaningsChanged})
        connect(&viewModel, signal, this, refresh);
    refresh();
}

UsageExamplesContent Mac_UsageExamplesView::contentOf(const Mac_MainViewModel &viewModel)
{
    // Filled by position, so the order must match that of UsageExamplesContent.
    return {viewModel.wordAnalysis(), viewModel.isWordAnalysisLoading(), viewModel.streamingTranslations(),
            viewModel.streamingAnalysis(), viewModel.streamingMeanings()};
}

QString Mac_UsageExamplesView::analysisText() const
{
    // isVisibleTo(this) asks whether the label would show if the card did, so the answer holds
    // even while the card or its window is hidden, when isVisible() would be false. The other
    // queries rely on the same.
    return m_analysisText->isVisibleTo(this) ? m_analysisText->text() : QString();
}

QStringList Mac_UsageExamplesView::meaningTexts() const
{
    QStringList texts;
    if (!m_meaningRows->isVisibleTo(this))
        return texts;
    for (const InsightLabel *label : m_meaningLabels)
        texts.append(label->text());
    return texts;
}

bool Mac_UsageExamplesView::isShowingAnalysisSkeleton() const
{
    return m_analysisBars->isVisibleTo(this);
}

bool Mac_UsageExamplesView::isShowingMeaningsSkeleton() const
{
    return m_meaningBars->isVisibleTo(this);
}

// The two sections are decided separately, and in both real text wins over bars. With an analysis,
// no meanings and no placeholder, the card shows its text and the whole meanings section is
// hidden.
void Mac_UsageExamplesView::render()
{
    const QString analysis = m_content.displayedAnalysis();
    const QStringList meanings = m_content.displayedMeanings();
    const bool placeholder = m_content.isShowingPlaceholder();

    m_analysisText->setText(analysis);
    // A hidden widget takes neither height nor spacing in the layout, so an empty text leaves no
    // gap.
    m_analysisText->setVisible(!analysis.isEmpty());
    m_analysisBars->setVisible(analysis.isEmpty() && placeholder);
    m_analysisCard->setVisible(!analysis.isEmpty() || placeholder);

    syncMeaningRows(meanings);
    m_meaningRows->setVisible(!meanings.isEmpty());
    m_meaningBars->setVisible(meanings.isEmpty() && placeholder);
    m_meanings->setVisible(!meanings.isEmpty() || placeholder);
}

// Rows are kept while the list grows, so a streaming list only adds its new rows.
void Mac_UsageExamplesView::syncMeaningRows(const QStringList &meanings)
{
    auto *rows = static_cast<QVBoxLayout *>(m_meaningRows->layout());
    // Keeps one label per row, in the same order. Going from five meanings to three removes the
    // fifth row, then the fourth.
    while (m_meaningLabels.size() > meanings.size()) {
        QLayout *row = rows->takeAt(rows->count() - 1)->layout();
        m_meaningLabels.removeLast();
        // Deleting a layout does not delete the widgets in it, as they are children of
        // m_meaningRows, so each is deleted by hand. The label has left m_meaningLabels by now, so
        // no dangling pointer stays behind.
        while (QLayoutItem *item = row->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        delete row;
    }
    for (qsizetype index = m_meaningLabels.size(); index < meanings.size(); ++index) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // Numbered once, at creation: rows are added and removed at the end only, so the row at
        // index 2 stays "3.".
        auto *number = new InsightLabel(tr("%1.").arg(index + 1), Fonts::system(12.5), secondary, m_meaningRows);
        number->setWordWrap(false);
        // A fixed width makes all meanings start at the same place.
        number->setFixedWidth(14);
        row->addWidget(number, 0, Qt::AlignTop);
        auto *meaning
            = (new InsightLabel(
                   QString(), Fonts::system(12.5),
                   [](ColorScheme scheme) { return withOpacity(Palette::textPrimary().resolve(scheme), 0.88); },
                   m_meaningRows))
                  ->selectable();
        row->addWidget(meaning, 1);
        rows->addLayout(row);
        m_meaningLabels.append(meaning);
    }
    // Runs over the kept rows as well, since the text of an earlier meaning may have changed, and
    // fills the new ones, which were created empty.
    for (qsizetype index = 0; index < meanings.size(); ++index)
        m_meaningLabels.at(index)->setText(meanings.at(index));
}

void Mac_UsageExamplesView::replaceHeader()
{
    // The header is given a resolved colour, not a function of the scheme, so a new appearance
    // calls for a new header. replaceWidget() puts it in the old one's place and returns the old
    // layout item to be deleted.
    const QColor color = secondary(Appearance::of(this));
    auto *header = new QuillboxAnalysisHeader(color, headerMeasures, m_analysisCard);
    if (m_header) {
        delete m_cardLayout->replaceWidget(m_header, header);
        delete m_header;
    } else {
        m_cardLayout->addWidget(header);
    }
    m_header = header;
}

void Mac_UsageExamplesView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        replaceHeader();
}

} // namespace quillbox
