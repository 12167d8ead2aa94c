/*
 * Builds a fixed-width column of row buttons and keeps it in step with the library data and the
 * view model. The column holds no selection of its own: clicks write the scope, the tag filter or
 * a pending deletion to the view model, and the active looks are read back from it when render()
 * runs. Hovering takes a shorter path, where the view model's signal refreshes the rows without a
 * render. The saved and all rows live as long as the column, while tag rows are added and removed
 * to match the tags.
 */
#include "Quillbox/library/ui/Mac_LibrarySidebar.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/library/model/LibraryDataAssembly.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryTextPainter.h"
#include "Quillbox/library/ui/Mac_LibrarySidebarButton.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillbox {

Mac_LibrarySidebar::Mac_LibrarySidebar(Mac_LibraryViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_savedRow(nullptr)
    , m_allRow(nullptr)
    , m_tagsHeading(new QLabel(tr("Tags").toUpper()))
    , m_tagArea(new QScrollArea)
    , m_tagLayout(nullptr)
{
    setFixedWidth(210);
    setAccessibleName(tr("Sidebar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *scopes = new QWidget;
    auto *scopeLayout = new QVBoxLayout(scopes);
    scopeLayout->setContentsMargins(8, 8, 8, 0);
    scopeLayout->setSpacing(4);
    // Both rows are blank until the first render() gives them a title, a count and a target.
    m_savedRow = makeRow(scopes);
    m_allRow = makeRow(scopes);
    connect(m_savedRow, &QAbstractButton::clicked, this, [this] { selectScope(Mac_LibraryScope::saved); });
    connect(m_allRow, &QAbstractButton::clicked, this, [this] { selectScope(Mac_LibraryScope::all); });
    scopeLayout->addWidget(m_savedRow);
    scopeLayout->addWidget(m_allRow);
    layout->addWidget(scopes);

    m_tagsHeading->setTextFormat(Qt::PlainText);
    m_tagsHeading->setFont(LibraryTextPainter::font(10.5, FontWeight::semibold, 0.5));
    m_tagsHeading->setContentsMargins(18, 12, 18, 4);
    layout->addWidget(m_tagsHeading);

    m_tagArea->setFrameShape(QFrame::NoFrame);
    // Its rows take the keyboard and scroll into view; the area is no stop of its own.
    m_tagArea->setFocusPolicy(Qt::NoFocus);
    m_tagArea->setWidgetResizable(true);
    m_tagArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tagArea->viewport()->setAutoFillBackground(false);
    auto *tags = new QWidget;
    tags->setAutoFillBackground(false);
    m_tagLayout = new QVBoxLayout(tags);
    m_tagLayout->setContentsMargins(8, 0, 8, 8);
    m_tagLayout->setSpacing(4);
    // Tag rows are inserted before this stretch, which keeps a short list at the top of the area.
    m_tagLayout->addStretch(1);
    m_tagArea->setWidget(tags);
    // Needed again because QScrollArea::setWidget() turns the automatic background on, which would
    // cover the column's own painted one.
    tags->setAutoFillBackground(false);
    layout->addWidget(m_tagArea, 1);
    // Takes up the spare height while the tag area is hidden, so the two scope rows stay at the
    // top.
    layout->addStretch(0);

    connect(&m_viewModel, &Mac_LibraryViewModel::hoveredSidebarItemChanged, this, [this] {
        // The marker's move concerns two rows, the one that loses it and the one that gains it, so
        // all are asked to compare themselves with it again.
        for (Mac_LibrarySidebarButton *row : rows())
            row->refreshHover();
    });
}

Mac_LibrarySidebarButton *Mac_LibrarySidebar::makeRow(QWidget *parent)
{
    auto *row = new Mac_LibrarySidebarButton(m_viewModel, parent);
    connect(row, &Mac_LibrarySidebarButton::deleteRequested, this, &Mac_LibrarySidebar::requestSidebarDelete);
    return row;
}

QList<Mac_LibrarySidebarButton *> Mac_LibrarySidebar::rows() const
{
    return QList<Mac_LibrarySidebarButton *>{m_savedRow, m_allRow} + m_tagRows;
}

void Mac_LibrarySidebar::selectScope(Mac_LibraryScope scope)
{
    m_viewModel.setSelectedScope(scope);
}

void Mac_LibrarySidebar::selectSidebarTag(const QString &tag)
{
    // Replaces the whole filter with this one tag instead of adding to it.
    m_viewModel.setSelectedTags({tag});
    m_viewModel.setTagFilterOpen(false);
}

void Mac_LibrarySidebar::requestSidebarDelete(const Mac_LibrarySidebarTarget &target)
{
    // Only records the target; nothing is deleted here.
    m_viewModel.setSidebarTargetPendingDelete(target);
}

void Mac_LibrarySidebar::render(const LibraryData &data)
{
    const Mac_LibraryScope scope = m_viewModel.selectedScope();
    // Counts of part of the library would read as wrong ones: while it is read, the store's counts
    // of the whole are shown, and none until they are known.
    const LibraryCounts *whole = data.wholeCounts.get();
    // Store counts win wherever they exist. With a partial list of 40 entries and a store count of
    // 120, the row shows 120; without the store count it shows none; a complete list of 40 shows
    // 40.
    const auto counted
        = [&](qsizetype count) { return data.isPartial && !whole ? std::nullopt : std::optional<int>(int(count)); };
    m_savedRow->setRow({QStringLiteral("saved"), QStringLiteral("bookmark"), tr("Saved"),
                        counted(whole ? whole->savedCount() : data.savedEntries.size()),
                        scope == Mac_LibraryScope::saved, Mac_LibrarySidebarTarget::saved()});
    m_allRow->setRow({QStringLiteral("all"), QStringLiteral("book"), tr("All translations"),
                      counted(whole ? whole->allCount() : data.allEntries.size()), scope == Mac_LibraryScope::all,
                      Mac_LibrarySidebarTarget::all()});

    const QList<QString> tags = LibraryDataAssembly::sortedFacets(data.tagCounts);
    const QSet<QString> &selected = m_viewModel.selectedTags();
    // Rows are kept and given their new tag, so a render costs no widgets unless the count changes.
    const bool rowsAdded = m_tagRows.size() < tags.size();
    while (m_tagRows.size() > tags.size())
        delete m_tagRows.takeLast();
    while (m_tagRows.size() < tags.size()) {
        Mac_LibrarySidebarButton *row = makeRow(m_tagArea->widget());
        // The tag is read from the row at the time of the click, since a later render may give the
        // same row another tag. The target can be dereferenced because each tag row is given one
        // further down in this render.
        connect(row, &QAbstractButton::clicked, this,
                [this, row] { selectSidebarTag(row->row().deleteTarget->tagText()); });
        m_tagLayout->insertWidget(int(m_tagRows.size()), row);
        m_tagRows.append(row);
    }
    // Tab goes down the rows as they are laid out, each row's menu button right after it.
    if (rowsAdded) {
        // For tags A and B the chain is: the all row's menu button, A, A's menu button, B, B's
        // menu button. Removing rows from the end leaves the order of the others intact, so this
        // runs only after additions.
        QWidget *previous = m_allRow->moreButton();
        for (Mac_LibrarySidebarButton *row : std::as_const(m_tagRows)) {
            setTabOrder(previous, row);
            setTabOrder(row, row->moreButton());
            previous = row->moreButton();
        }
    }
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QString &tag = tags.at(i);
        // The prefix keeps a tag named "saved" apart from the saved row in the shared hover
        // marker: its id is "tag-saved". A tag row is active only when its tag is the sole one
        // selected, so with two tags chosen none is.
        m_tagRows.at(i)->setRow({QStringLiteral("tag-") + tag, QStringLiteral("tag"), tag,
                                 counted(data.tagCounts.value(tag)), selected.size() == 1 && selected.contains(tag),
                                 Mac_LibrarySidebarTarget::tag(tag), 12});
    }
    m_tagsHeading->setVisible(!tags.isEmpty());
    m_tagArea->setVisible(!tags.isEmpty());
    QPalette palette = m_tagsHeading->palette();
    palette.setColor(QPalette::WindowText, Palette::textSecondary().resolve(Appearance::of(this)));
    m_tagsHeading->setPalette(palette);
}

void Mac_LibrarySidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme scheme = Appearance::of(this);
    // The order matters: the fill tints the material, and the hairline goes on top of both at the
    // right edge.
    painter.fillRect(rect(), Materials::regular(scheme));
    painter.fillRect(rect(), Palette::glassFill().resolve(scheme));
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), Palette::hairlineStroke().resolve(scheme));
}

} // namespace quillbox
