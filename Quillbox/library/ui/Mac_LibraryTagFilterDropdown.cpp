/*
 * Builds one row that clears the tag filter and one row per tag, whose draw callbacks read
 * m_options each time they paint. A click only emits a signal; the selection held here changes
 * when the owner calls setSelectedTags, which stores the new set, realigns the checked states and
 * repaints. The hover object watches each row and also supplies the list of rows that
 * setSelectedTags walks.
 */
#include "Quillbox/library/ui/Mac_LibraryTagFilterDropdown.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/SymbolIcon.h"
#include "Quillbox/library/ui/LibraryDropdownHover.h"
#include "Quillbox/library/ui/LibraryTextPainter.h"
#include "Quillbox/library/ui/Mac_LibraryDropdownDivider.h"
#include "Quillbox/library/ui/Mac_LibraryDropdownRow.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quillbox {

namespace {

const QString allTagsKey = QStringLiteral("all");

} // namespace

Mac_LibraryTagFilterDropdown::Mac_LibraryTagFilterDropdown(Options options, QWidget *parent)
    : Mac_LibraryDropdownContainer(200, parent)
    , m_options(std::move(options))
    , m_hover(new LibraryDropdownHover(this))
{
    setAccessibleName(tr("Tag filter"));
    auto *all = new Mac_LibraryDropdownRow(
        allTagsKey, tr("All tags"), [this](QPainter &painter, const QRectF &contents, ColorScheme scheme) {
            // An empty selection means no filter, so this row is then drawn as the chosen one.
            const bool none = m_options.selectedTags.isEmpty();
            const QColor accent = Palette::accent().resolve(scheme);
            QRectF text = contents;
            if (none) {
                SymbolIcon::paintAt(painter, QStringLiteral("checkmark"),
                                    QPointF(contents.right() - SymbolIcon::boxSize(14) / 2, contents.center().y()), 14,
                                    accent, FontWeight::semibold);
                // The text gives up the icon's box and a gap of 8, so that a long label does not
                // run under the checkmark.
                text.setRight(contents.right() - SymbolIcon::boxSize(14) - 8);
            }
            LibraryTextPainter::draw(painter, text, tr("All tags"),
                                     LibraryTextPainter::font(12.5, none ? FontWeight::medium : FontWeight::regular),
                                     none ? accent : withOpacity(Palette::textPrimary().resolve(scheme), 0.86));
        });
    connect(all, &QAbstractButton::clicked, this, &Mac_LibraryTagFilterDropdown::allSelected);
    m_hover->watch(all);
    contentLayout()->addWidget(all);
    if (!m_options.tags.isEmpty())
        contentLayout()->addWidget(new Mac_LibraryDropdownDivider);
    for (const QString &tag : std::as_const(m_options.tags)) {
        auto *row = new Mac_LibraryDropdownRow(
            tag, tag, [this, tag](QPainter &painter, const QRectF &contents, ColorScheme scheme) {
                // Looked up at paint time instead of captured, so a repaint after setSelectedTags
                // is enough to show the new state.
                const bool selected = m_options.selectedTags.contains(tag);
                const QColor accent = Palette::accent().resolve(scheme);
                // A square of 14 centred on the row: with the centre at y = 20 it spans 13 to 27.
                const QRectF box(contents.left(), contents.center().y() - 7, 14, 14);
                if (selected)
                    painter.fillPath(Shapes::roundedRect(box, 4), accent);
                Shapes::strokeInside(painter, box, 4,
                                     selected ? accent : withOpacity(Palette::textSecondary().resolve(scheme), 0.6));
                if (selected)
                    SymbolIcon::paintAt(painter, QStringLiteral("checkmark"), box.center(), 9, Qt::white,
                                        FontWeight::bold);
                LibraryTextPainter::draw(
                    painter, contents.adjusted(14 + 8, 0, 0, 0), tag,
                    LibraryTextPainter::font(12.5, selected ? FontWeight::medium : FontWeight::regular),
                    withOpacity(Palette::textPrimary().resolve(scheme), 0.86));
            });
        row->setCheckable(true);
        // A checkable button flips its own state on a click, before clicked is emitted;
        // setSelectedTags sets it again from the owner's set.
        row->setChecked(m_options.selectedTags.contains(tag));
        connect(row, &QAbstractButton::clicked, this, [this, tag] { Q_EMIT tagToggled(tag); });
        m_hover->watch(row);
        contentLayout()->addWidget(row);
    }
}

void Mac_LibraryTagFilterDropdown::setSelectedTags(const QSet<QString> &selectedTags)
{
    m_options.selectedTags = selectedTags;
    for (Mac_LibraryDropdownRow *row : m_hover->rows()) {
        // Only the tag rows are made checkable above, so the key "all" is not looked up for the
        // first row, even when a tag has that very name.
        if (row->isCheckable())
            row->setChecked(selectedTags.contains(row->key()));
        // The first row is repainted too, since its look depends on whether the set is empty.
        row->update();
    }
}

const std::optional<QString> &Mac_LibraryTagFilterDropdown::hoveredRow() const
{
    return m_hover->hoveredRow();
}

} // namespace quillbox
