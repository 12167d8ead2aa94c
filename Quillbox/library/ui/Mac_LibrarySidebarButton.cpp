/*
 * Draws a sidebar row and decides when its count gives way to the menu button. The pointer, the
 * row's focus and the menu button's focus all lead to refreshHover(), the one place that settles
 * whether the button is shown; painting and hit testing follow that result. Entering a row only
 * writes its id to the view model, and the owner of the rows answers the change by calling
 * refreshHover() on them. The content arrives through setRow(), which can turn the same widget
 * into a row for something else.
 */
#include "Quillbox/library/ui/Mac_LibrarySidebarButton.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/design/SymbolIcon.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/library/ui/LibraryTextPainter.h"

#include <QFocusEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>

namespace quillbox {

namespace {

constexpr int moreButtonSide = 20;
constexpr qreal countWidth = 24;

ButtonLabel moreLabel(bool shown)
{
    // An empty label makes the button draw no symbol while it stays a real widget that Tab can
    // reach.
    return shown ? ButtonLabel().symbol(QStringLiteral("ellipsis"), 14, FontWeight::semibold) : ButtonLabel();
}

} // namespace

Mac_LibrarySidebarButton::Mac_LibrarySidebarButton(Mac_LibraryViewModel &viewModel, QWidget *parent)
    : QAbstractButton(parent)
    , m_viewModel(viewModel)
    , m_moreButton(new StyledButton(Mac_IconButtonStyle({.size = moreButtonSide, .cornerRadius = 4, .iconSize = 14}),
                                    moreLabel(false), this))
{
    // A click runs the row without moving the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_moreButton->setToolTip(tr("More"));
    // The menu button's focus events go to the button, not to this row, so the row has to listen
    // in on them.
    m_moreButton->installEventFilter(this);
    m_moreButton->hide();
    connect(m_moreButton, &QAbstractButton::clicked, this, &Mac_LibrarySidebarButton::openMoreMenu);
}

void Mac_LibrarySidebarButton::setRow(const Row &row)
{
    // A render that changes nothing here costs nothing here, with hundreds of tags in the sidebar.
    if (row == m_row)
        return;
    // Must be stored before refreshHover(), which compares the new id with the marker and looks at
    // the new target. A reused row may gain or lose the hover look here.
    m_row = row;
    setFixedHeight(int(row.height));
    setAccessibleName(row.title);
    // Each row has one: the name says whose menu it opens.
    m_moreButton->setAccessibleName(tr("More for %1").arg(row.title));
    m_moreButton->setObjectName(QStringLiteral("library.sidebar.more.") + row.id);
    // Heard with what it counts.
    setAccessibleDescription(row.count ? tr("%Ln entry(s)", nullptr, *row.count) : QString());
    refreshHover();
    update();
}

bool Mac_LibrarySidebarButton::isHovered() const
{
    // An empty marker equals no id, so then no row is hovered.
    return hoveredItem() == m_row.id;
}

const std::optional<QString> &Mac_LibrarySidebarButton::hoveredItem() const
{
    return m_viewModel.hoveredSidebarItem();
}

void Mac_LibrarySidebarButton::setHoveredItem(const std::optional<QString> &item)
{
    m_viewModel.setHoveredSidebarItem(item);
}

bool Mac_LibrarySidebarButton::isMoreButtonHovered() const
{
    // The undrawn button still occupies its place, so the pointer being over it isn't enough.
    return isMoreButtonShown() && m_moreButton->underMouse();
}

bool Mac_LibrarySidebarButton::isMoreButtonShown() const
{
    // Two conditions, because the button can be present for Tab and yet not be drawn.
    return !m_moreButton->isHidden() && m_moreShown;
}

void Mac_LibrarySidebarButton::refreshHover()
{
    // A row without a target has no menu at all; otherwise the button not shown draws nothing and
    // lets the pointer's clicks through to the row, yet Tab still finds it.
    m_moreButton->setVisible(m_row.deleteTarget.has_value());
    // When Tab moves from the row to its menu button, the third condition keeps the button drawn
    // although the row has lost the focus.
    m_moreShown = isHovered() || hasFocus() || m_moreButton->hasFocus();
    m_moreButton->setLabel(moreLabel(m_moreShown));
    m_moreButton->setAttribute(Qt::WA_TransparentForMouseEvents, !m_moreShown);
    update();
}

QSize Mac_LibrarySidebarButton::sizeHint() const
{
    return {190, int(m_row.height)};
}

void Mac_LibrarySidebarButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // 10 pt of padding, of which the menu reaches 4 pt into.
    m_moreButton->setGeometry(width() - 10 + 4 - moreButtonSide, (height() - moreButtonSide) / 2, moreButtonSide,
                              moreButtonSide);
}

void Mac_LibrarySidebarButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Goes through the view model, so the row that held the marker before loses its look as well.
    setHoveredItem(m_row.id);
}

void Mac_LibrarySidebarButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    // Another row may have taken the marker already.
    if (isHovered())
        setHoveredItem(std::nullopt);
}

void Mac_LibrarySidebarButton::openMoreMenu()
{
    if (!m_row.deleteTarget)
        return;
    auto *menu = new QMenu(this);
    // A new menu is made for each opening and frees itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(QIcon(QPixmap::fromImage(SymbolIcon::image(
                                          QStringLiteral("trash"), 14, Palette::danger().resolve(Appearance::of(this)),
                                          FontWeight::regular, devicePixelRatioF()))),
                                      tr("Delete"));
    // Copied, because popup() returns at once and a render may give this row another target while
    // the menu is open.
    const Mac_LibrarySidebarTarget target = *m_row.deleteTarget;
    connect(remove, &QAction::triggered, this, [this, target] { Q_EMIT deleteRequested(target); });
    menu->popup(m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height())));
}

void Mac_LibrarySidebarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QColor accent = Palette::accent().resolve(scheme);
    const QColor primary = Palette::textPrimary().resolve(scheme);
    const QRectF bounds(rect());
    const bool hovered = isHovered();
    // The active fill takes precedence, so hovering the active row doesn't change its background.
    if (m_row.isActive)
        painter.fillPath(Shapes::roundedRect(bounds, 6), withOpacity(accent, 0.15));
    else if (hovered)
        painter.fillPath(Shapes::roundedRect(bounds, 6), withOpacity(primary, 0.05));
    if (hasFocus() && m_focusFromKeyboard)
        Shapes::strokeInside(painter, bounds, 6, accent, 2);

    const QRectF contents = bounds.adjusted(10, 0, -10, 0);
    const QRectF iconFrame(contents.left(), contents.top(), 14, contents.height());
    SymbolIcon::paintAt(painter, m_row.icon, iconFrame.center(), m_row.iconSize,
                        m_row.isActive ? accent : withOpacity(primary, 0.55), FontWeight::medium);
    // The button reaches 4 into the padding and so takes only 16 of the contents. A row 194 wide
    // has contents of 174: the title gets 174 - 14 - 8 - 8 - 24 = 120 beside the count and 128
    // beside the button. The count's place is kept even when there is no count, so the title
    // doesn't shift when one arrives.
    const qreal trailingWidth = isMoreButtonShown() ? moreButtonSide - 4 : countWidth;
    const QRectF title(iconFrame.right() + 8, contents.top(),
                       std::max(0.0, contents.width() - 14 - 8 - 8 - trailingWidth), contents.height());
    LibraryTextPainter::draw(
        painter, title, m_row.title,
        LibraryTextPainter::font(m_row.fontSize, m_row.isActive ? FontWeight::medium : FontWeight::regular),
        m_row.isActive ? accent : withOpacity(primary, 0.8));
    if (!isMoreButtonShown() && m_row.count) {
        LibraryTextPainter::draw(painter,
                                 QRectF(contents.right() - countWidth, contents.top(), countWidth, contents.height()),
                                 QLocale().toString(*m_row.count), LibraryTextPainter::font(11, FontWeight::medium),
                                 Palette::textSecondary().resolve(scheme), Qt::AlignRight);
    }
}

void Mac_LibrarySidebarButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    // The ring shows for the keyboard's focus, not for a window that was just shown.
    m_focusFromKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    refreshHover();
}

void Mac_LibrarySidebarButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    refreshHover();
}

bool Mac_LibrarySidebarButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_moreButton && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshHover();
    // The event is only observed, so the button still handles its own focus.
    return QAbstractButton::eventFilter(watched, event);
}

} // namespace quillbox
