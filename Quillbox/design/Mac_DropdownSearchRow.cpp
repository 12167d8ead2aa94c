/*
 * Lays out a painted magnifier and a frameless line edit, and forwards the edit's textChanged as
 * queryChanged. The line edit's text is the only copy of the query here: query() reads it and
 * setQuery() writes it. Showing the row recolours the field and schedules the focus step; hiding
 * it cancels that step.
 */
#include "Quillbox/design/Mac_DropdownSearchRow.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/DeferredFocus.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/SymbolIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace quillbox {

namespace {

constexpr qreal iconPointSize = 14;

// The magnifying glass in the secondary colour.
class SearchIcon : public QWidget
{
public:
    explicit SearchIcon(QWidget *parent)
        : QWidget(parent)
    {
        // Rounded up, so a fractional symbol box still fits in the whole-pixel widget.
        const int side = int(std::ceil(SymbolIcon::boxSize(iconPointSize)));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SymbolIcon::paint(painter, QStringLiteral("magnifyingglass"), QRectF(rect()),
                          Palette::textSecondary().resolve(Appearance::of(this)));
    }
};

} // namespace

Mac_DropdownSearchRow::Mac_DropdownSearchRow(const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_icon(new SearchIcon(this))
    , m_field(new QLineEdit(this))
    , m_focusStep(std::make_unique<DeferredFocus>(m_field))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    m_field->setFrame(false);
    m_field->setPlaceholderText(placeholder);
    m_field->setFont(Fonts::system(12.5));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    layout->addWidget(m_icon);
    layout->addWidget(m_field, 1);
    connect(m_field, &QLineEdit::textChanged, this, &Mac_DropdownSearchRow::queryChanged);
    applyColors();
}

Mac_DropdownSearchRow::~Mac_DropdownSearchRow() = default;

QString Mac_DropdownSearchRow::query() const
{
    return m_field->text();
}

void Mac_DropdownSearchRow::setQuery(const QString &query)
{
    // QLineEdit::setText moves the cursor to the end and clears the undo history, so a host that
    // echoes queryChanged back while the user types must not reach it with equal text.
    if (query != m_field->text())
        m_field->setText(query);
}

void Mac_DropdownSearchRow::applyColors()
{
    const ColorScheme scheme = Appearance::of(this);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Palette::textPrimary().resolve(scheme));
    palette.setColor(QPalette::PlaceholderText, Palette::textSecondary().resolve(scheme));
    // The resulting PaletteChange goes to the field, not to this row, so changeEvent() does not
    // call back into here.
    m_field->setPalette(palette);
}

void Mac_DropdownSearchRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The colours set in the constructor may belong to another appearance by now.
    applyColors();
    m_focusStep->schedule();
}

void Mac_DropdownSearchRow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A row hidden before the delay has run out must not pull the focus afterwards.
    m_focusStep->cancel();
}

void Mac_DropdownSearchRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

} // namespace quillbox
