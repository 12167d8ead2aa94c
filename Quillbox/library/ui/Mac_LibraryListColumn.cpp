/*
 * Shows the library's entries with a search field and a tag filter, and keeps its state in the
 * view model. Typing, clicks and hovering write to the view model; render() reads it back and
 * updates the field, chip, count, list and dropdown. The column does not call render() itself, so
 * its owner has to do so after the view model or the data changes. The dropdown and the click
 * catcher sit outside the layout: render() creates and removes them, and they are placed by hand.
 */
#include "Quillbox/library/ui/Mac_LibraryListColumn.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/PlainButtonStyle.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/design/SymbolIcon.h"
#include "Quillbox/library/model/LibraryDataAssembly.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryEntryListModel.h"
#include "Quillbox/library/ui/LibraryEntryListView.h"
#include "Quillbox/library/ui/LibraryHairline.h"
#include "Quillbox/library/ui/Mac_LibraryChip.h"
#include "Quillbox/library/ui/Mac_LibraryChipStyle.h"
#include "Quillbox/library/ui/Mac_LibraryTagFilterDropdown.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quillbox {

namespace {

// Sets both roles because labels draw with WindowText while input fields draw with Text.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// The magnifying glass and a borderless field over a rounded glass background.
class SearchFieldFrame : public QWidget
{
public:
    SearchFieldFrame(QLineEdit *field, QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        // Leaves room on the left for the icon that paintEvent draws: a 10 pt inset, the icon's
        // box rounded up, then a 6 pt gap. A box of 17.5 would give 10 + 18 + 6 = 34. Change the
        // inset here and in paintEvent together, or the text runs into the icon.
        layout->setContentsMargins(10 + int(std::ceil(SymbolIcon::boxSize(14))) + 6, 0, 10, 0);
        layout->addWidget(field);
        setFixedHeight(32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Appearance::of(this);
        const QRectF bounds(rect());
        const QPainterPath shape = Shapes::roundedRect(bounds, 8);
        painter.fillPath(shape, Materials::regular(scheme));
        painter.fillPath(shape, Palette::glassFillAlt().resolve(scheme));
        Shapes::strokeInside(painter, bounds, 8, Palette::hairlineStroke().resolve(scheme));
        SymbolIcon::paintAt(painter, QStringLiteral("magnifyingglass"),
                            QPointF(10 + SymbolIcon::boxSize(14) / 2, bounds.center().y()), 14,
                            Palette::textSecondary().resolve(scheme), FontWeight::medium);
    }
};

// Invisible, yet it takes clicks: one beside the open dropdown closes it.
class ClickCatcher : public QWidget
{
public:
    ClickCatcher(std::function<void()> onClick, QWidget *parent)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
    {
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepted so that the press does not travel on to the column underneath.
        event->accept();
        // The call may lead to this widget being removed, so a local copy keeps the function alive
        // until it returns.
        const auto onClick = m_onClick;
        onClick();
    }

private:
    std::function<void()> m_onClick;
};

Mac_LibraryChip filterChip(const QString &title, bool isActive, bool isHovered)
{
    return {QStringLiteral("number"),      title,       Mac_LibraryChipSize::filter,
            Mac_LibraryChipVariant::glass, isActive,    isHovered,
            FontWeight::semibold,          std::nullopt};
}

} // namespace

Mac_LibraryListColumn::Mac_LibraryListColumn(Mac_LibraryViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_header(new QWidget(this))
    , m_filterRow(new QWidget(m_header))
    , m_searchField(new QLineEdit)
    , m_tagFilterChip(nullptr)
    , m_clearButton(nullptr)
    , m_count(new QLabel)
    , m_list(new LibraryEntryListView)
    , m_empty(new QLabel(tr("Nothing here yet.")))
{
    setAccessibleName(tr("Translations list"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QVBoxLayout(m_header);
    header->setContentsMargins(10, 10, 10, 10);
    header->setSpacing(8);
    m_searchField->setFrame(false);
    m_searchField->setPlaceholderText(tr("Search library"));
    m_searchField->setAccessibleName(tr("Search library"));
    m_searchField->setFont(Fonts::system(12.5));
    header->addWidget(new SearchFieldFrame(m_searchField, m_header));
    connect(m_searchField, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_viewModel.setSearchTerm(text); });

    m_filterRow->setFixedHeight(24);
    auto *filter = new QHBoxLayout(m_filterRow);
    filter->setContentsMargins(0, 0, 0, 0);
    filter->setSpacing(4);
    // Only a starting look for an empty selection; each render() replaces the style and the label.
    const Mac_LibraryChip chip = filterChip(LibraryDataAssembly::tagFilterLabel({}), false, false);
    m_tagFilterChip = new StyledButton(chip.style(), chip.label(), m_filterRow);
    m_tagFilterChip->setAccessibleName(tr("Tag filter"));
    // QAbstractButton has no signal for the pointer entering or leaving, so eventFilter() watches
    // the chip for both.
    m_tagFilterChip->installEventFilter(this);
    connect(m_tagFilterChip, &QAbstractButton::clicked, this, &Mac_LibraryListColumn::toggleTagFilter);
    filter->addWidget(m_tagFilterChip);
    m_clearButton = new StyledButton(PlainButtonStyle(11),
                                     ButtonLabel().text(tr("Clear")).secondary().padding({6, 0, 6, 0}), m_filterRow);
    connect(m_clearButton, &QAbstractButton::clicked, this, &Mac_LibraryListColumn::clearTagFilter);
    filter->addWidget(m_clearButton);
    filter->addStretch(1);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(Fonts::system(11, FontWeight::medium));
    filter->addWidget(m_count);
    header->addWidget(m_filterRow);
    layout->addWidget(m_header);
    layout->addWidget(new LibraryHairline(Qt::Horizontal));

    layout->addWidget(m_list, 1);
    // The list supplies the button, but it becomes a child of the column. setParent() also hides
    // it, so it stays unseen until something shows it. The tab order is set after the move and
    // puts it right after the list.
    m_list->bookmarkButton()->setParent(this);
    setTabOrder(m_list, m_list->bookmarkButton());
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setFont(Fonts::system(12, FontWeight::medium));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(0, 44, 0, 0);
    // Has the same stretch as the list. render() shows exactly one of the two, and that one takes
    // all the height left under the header.
    layout->addWidget(m_empty, 1);

    connect(m_list, &LibraryEntryListView::entrySelected, this,
            [this](const QString &id) { m_viewModel.setSelectedEntryId(id); });
    connect(m_list, &LibraryEntryListView::unsaveRequested, this, &Mac_LibraryListColumn::unsaveRequested);
}

Mac_LibraryListColumn::~Mac_LibraryListColumn()
{
    // Both layers are children of the column, so QWidget's destructor destroys them if their
    // deferred deletion has not run by then.
    closeTagFilterLayers();
}

// Brings every widget in line with the view model and the data. It can run any number of times:
// colours are resolved afresh on each call, so a changed appearance shows after the next one.
void Mac_LibraryListColumn::render(const LibraryData &data, const LibraryVisibleEntries &visibleEntries)
{
    const ColorScheme scheme = Appearance::of(this);
    // While the user types, the view model already holds this text, and setting it again would
    // move the cursor to the end. When the term was changed elsewhere, setText() fires
    // textChanged, which hands the same term back to the view model.
    if (m_searchField->text() != m_viewModel.searchTerm())
        m_searchField->setText(m_viewModel.searchTerm());
    QPalette fieldPalette = m_searchField->palette();
    // A transparent base lets the glass background painted by SearchFieldFrame show through the
    // field.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    fieldPalette.setColor(QPalette::Text, Palette::textPrimary().resolve(scheme));
    fieldPalette.setColor(QPalette::PlaceholderText, Palette::textSecondary().resolve(scheme));
    m_searchField->setPalette(fieldPalette);

    const QSet<QString> &selected = m_viewModel.selectedTags();
    // The chip looks active while the dropdown is open and also afterwards, as long as a tag is
    // selected.
    const Mac_LibraryChip chip
        = filterChip(LibraryDataAssembly::tagFilterLabel(selected),
                     m_viewModel.isTagFilterOpen() || !selected.isEmpty(), m_viewModel.isTagFilterHovered());
    m_tagFilterChip->setButtonStyle(chip.style());
    m_tagFilterChip->setLabel(chip.label());
    m_clearButton->setVisible(!selected.isEmpty());
    // While the library is read, what the store counts of the whole, when it can say.
    const std::optional<qsizetype> listed = !data.isPartial ? std::optional<qsizetype>(visibleEntries.size())
        : data.wholeCounts                                  ? data.wholeCounts->listedCount(m_viewModel.filter())
                                                            : std::nullopt;
    // With 40 entries visible so far and a whole count of 1200, the label reads 1200 in the
    // locale's format. With no count for the whole, it stays empty rather than show the 40 as if
    // it were the total.
    m_count->setText(listed ? QLocale().toString(*listed) : QString());
    // Heard with what it counts.
    m_count->setAccessibleName(listed ? tr("%Ln entry(s)", nullptr, int(*listed)) : QString());
    setTextColor(m_count, Palette::textSecondary().resolve(scheme));
    setTextColor(m_empty, Palette::textSecondary().resolve(scheme));

    m_list->entries().setEntries(visibleEntries, m_viewModel.selectedEntryId());
    m_list->setVisible(!visibleEntries.isEmpty());
    m_empty->setVisible(visibleEntries.isEmpty());
    renderTagFilter(data);
}

QSize Mac_LibraryListColumn::sizeHint() const
{
    return {320, QWidget::sizeHint().height()};
}

void Mac_LibraryListColumn::toggleTagFilter()
{
    m_viewModel.setTagFilterOpen(!m_viewModel.isTagFilterOpen());
}

// Drops the selection and closes the dropdown too, unlike the dropdown's own choice of all tags,
// which leaves it open.
void Mac_LibraryListColumn::clearTagFilter()
{
    m_viewModel.setSelectedTags({});
    m_viewModel.setTagFilterOpen(false);
}

void Mac_LibraryListColumn::closeTagFilter()
{
    m_viewModel.setTagFilterOpen(false);
}

// Makes the layers match the open flag. Closed removes them; open with the same tags in the same
// order only updates the selection; anything else builds them anew. Ticking a tag therefore keeps
// the dropdown the user is working in, while a tag added to or gone from the library replaces it.
void Mac_LibraryListColumn::renderTagFilter(const LibraryData &data)
{
    if (!m_viewModel.isTagFilterOpen()) {
        closeTagFilterLayers();
        return;
    }
    const QList<QString> tags = LibraryDataAssembly::sortedFacets(data.tagCounts);
    if (m_dropdown && tags == m_dropdownTags) {
        m_dropdown->setSelectedTags(m_viewModel.selectedTags());
        placeTagFilterLayers();
        return;
    }
    closeTagFilterLayers();
    m_dropdownTags = tags;
    // The catcher runs this from its own mouse press. It only clears the flag, and the layers go
    // at the next render().
    m_catcher = new ClickCatcher([this] { closeTagFilter(); }, this);
    m_dropdown = new Mac_LibraryTagFilterDropdown({tags, m_viewModel.selectedTags()}, this);
    connect(m_dropdown, &Mac_LibraryTagFilterDropdown::allSelected, this, [this] { m_viewModel.setSelectedTags({}); });
    connect(m_dropdown, &Mac_LibraryTagFilterDropdown::tagToggled, this,
            [this](const QString &tag) { m_viewModel.toggleTag(tag); });
    placeTagFilterLayers();
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_catcher->show();
    m_dropdown->show();
}

void Mac_LibraryListColumn::placeTagFilterLayers()
{
    // resizeEvent() calls this whether or not the filter is open, so there may be nothing to
    // place.
    if (!m_dropdown || !m_catcher)
        return;
    // Under the chip: the catcher from the column's leading edge over the top of the list, the
    // dropdown above it.
    const QRect row(m_filterRow->mapTo(this, QPoint(0, 0)), m_filterRow->size());
    // The header's margin of 10, the 32 pt field and the spacing of 8 put the filter row at x =
    // 10, y = 50. The catcher then starts at x = 0, y = 80 and ends at y = 572; the dropdown
    // starts at x = 10, y = 80, which is 6 below the 24 pt row.
    m_catcher->setGeometry(row.x() - 10, row.y() + 30, row.width(), 492);
    m_catcher->raise();
    m_dropdown->move(row.x(), row.y() + 30);
    // Raised after the catcher, which would otherwise cover the dropdown and take its clicks.
    m_dropdown->raise();
}

void Mac_LibraryListColumn::closeTagFilterLayers()
{
    // Later: the click that closes them may come from inside them.
    for (QWidget *layer : {static_cast<QWidget *>(m_dropdown.data()), m_catcher.data()}) {
        if (layer) {
            // Hidden at once, because the deletion waits for the event loop.
            layer->hide();
            layer->deleteLater();
        }
    }
    // The QPointers would still point to the hidden widgets until they are deleted, so they are
    // cleared by hand. Otherwise a filter reopened before then would reuse a dropdown about to
    // vanish.
    m_dropdown = nullptr;
    m_catcher = nullptr;
    m_dropdownTags.clear();
}

void Mac_LibraryListColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the layers, so they have to be placed again whenever the column changes
    // size.
    placeTagFilterLayers();
}

bool Mac_LibraryListColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tagFilterChip) {
        if (event->type() == QEvent::Enter)
            m_viewModel.setTagFilterHovered(true);
        else if (event->type() == QEvent::Leave)
            m_viewModel.setTagFilterHovered(false);
    }
    // The base class returns false, so the chip still receives the event after the hover has been
    // noted.
    return QWidget::eventFilter(watched, event);
}

} // namespace quillbox
