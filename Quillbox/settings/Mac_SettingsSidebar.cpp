/*
 * Paints the settings column as a single widget and turns mouse and keyboard input into a
 * selection. The rows are not widgets: rowRect computes where they lie, and both painting and hit
 * testing rely on it. User input goes through choose to change, which stores the new selection and
 * emits selectionChanged, whereas setSelection stores it silently for callers outside. Beside the
 * selection there are a hovered row and a keyboard row, which may differ from it. The checker
 * settings, where given, decide whether the sub-pages after the first can be chosen.
 */
#include "Quillbox/settings/Mac_SettingsSidebar.h"

#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/design/SymbolIcon.h"
#include "Quillbox/settings/Mac_SettingsSidebarAccessible.h"

#include <QAccessible>
#include <QDate>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillbox {

namespace {

constexpr int rowsTop = 8;
constexpr int rowsInset = 6;
constexpr int rowSpacing = 2;
constexpr int sectionRowHeight = 32;
constexpr int subRowHeight = 28;
constexpr int subRowsIndent = 26;
constexpr int guideInset = 15;
constexpr int footerInset = 14;
constexpr int footerBottom = 12;
constexpr qreal rowRadius = 6;

// Shared by sizeHint and paintEvent, so the footer is given the height it is drawn with.
QFont footerFont()
{
    return Fonts::system(10);
}

} // namespace

Mac_SettingsSidebar::Mac_SettingsSidebar(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_checkerSettings(m_options.checkerSettings)
{
    // Before anything here makes Qt build the widget's interface.
    Mac_SettingsSidebarAccessible::install();
    setFixedWidth(m_options.width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Without tracking, Qt sends moves only while a button is held and the hover would not follow
    // the pointer.
    setMouseTracking(true);
    // The whole column is one Tab stop; the arrow keys move within it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(tr("Settings sections"));
    // Without a settings store there is nothing to watch, and checkerEnabled then counts the
    // checker as on.
    if (m_checkerSettings) {
        connect(m_checkerSettings, &Mac_CheckerSettingsStore::isEnabledChanged, this,
                [this]() { checkerEnabledDidChange(m_checkerSettings->isEnabled()); });
    }
}

Mac_SettingsSection Mac_SettingsSidebar::selection() const
{
    return m_selection;
}

Mac_AssistantSection Mac_SettingsSidebar::writingSub() const
{
    return m_writingSub;
}

// Emits nothing, so a listener of selectionChanged can call it without setting off a loop. With
// the keyboard on the rules row, a change to account drops that row, and keyboardItem then answers
// account.
void Mac_SettingsSidebar::setSelection(Mac_SettingsSection selection, Mac_AssistantSection writingSub)
{
    m_selection = selection;
    m_writingSub = writingSub;
    // The keyboard follows a selection made elsewhere.
    if (m_keyboardItem && !isCurrent(*m_keyboardItem))
        m_keyboardItem.reset();
    update();
}

// The rows from top to bottom: general 0, assistant 1, its sub-pages 2 to 4, account 5, support 6.
// moveKeyboard steps through these indexes and announceKeyboardItem sends them as child numbers,
// so the order matters to both.
QList<Mac_SettingsSidebar::Item> Mac_SettingsSidebar::allItems()
{
    QList<Item> items;
    for (const Mac_SettingsSection section : allSettingsSections()) {
        items.append(section);
        if (section != Mac_SettingsSection::writingAssistant)
            continue;
        for (const Mac_AssistantSection sub : allAssistantSections())
            items.append(sub);
    }
    return items;
}

QString Mac_SettingsSidebar::title(const Item &item)
{
    // The qualified name is needed, because this member hides the free functions of the same name;
    // the row's type then picks the overload.
    return std::visit([](auto row) { return quillbox::title(row); }, item);
}

bool Mac_SettingsSidebar::isCurrent(const Item &item) const
{
    // Two rows can be current at once: with the rules page open, both the assistant row and the
    // rules row are.
    if (const auto *section = std::get_if<Mac_SettingsSection>(&item))
        return m_selection == *section;
    return m_selection == Mac_SettingsSection::writingAssistant && m_writingSub == std::get<Mac_AssistantSection>(item);
}

bool Mac_SettingsSidebar::isDisabled(const Item &item) const
{
    const auto *sub = std::get_if<Mac_AssistantSection>(&item);
    return sub && isDisabled(*sub);
}

Mac_SettingsSidebar::Item Mac_SettingsSidebar::currentItem() const
{
    return m_selection;
}

Mac_SettingsSidebar::Item Mac_SettingsSidebar::keyboardItem() const
{
    // Until the keyboard has a row of its own, it starts from the selected section's row.
    return m_keyboardItem.value_or(currentItem());
}

void Mac_SettingsSidebar::choose(const Item &item)
{
    if (const auto *section = std::get_if<Mac_SettingsSection>(&item))
        selectSection(*section);
    else
        selectAssistantSection(std::get<Mac_AssistantSection>(item));
}

void Mac_SettingsSidebar::moveKeyboard(int step)
{
    const QList<Item> items = allItems();
    // With the checker off, Down from index 2 passes over 3 and 4 and lands on 5. Up from 0 finds
    // no next row and leaves the index as it was.
    qsizetype index = items.indexOf(keyboardItem());
    // Past the greyed-out rows; at the ends it stays.
    for (qsizetype next = index + step; next >= 0 && next < items.size(); next += step) {
        if (!isDisabled(items.at(next))) {
            index = next;
            break;
        }
    }
    const Item item = items.at(index);
    choose(item);
    // Stored even if choose changed nothing: Down from the assistant row to its general sub-page
    // keeps the selection but still moves the ring, hence also the update.
    m_keyboardItem = item;
    update();
    announceKeyboardItem();
}

void Mac_SettingsSidebar::announceKeyboardItem()
{
    // Nothing is sent while the focus is elsewhere or no assistive tool is active.
    if (!hasFocus() || !QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    // Qt knows just the one widget, so the child number tells which row has the focus.
    event.setChild(int(allItems().indexOf(keyboardItem())));
    QAccessible::updateAccessibility(&event);
}

void Mac_SettingsSidebar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The arrows select the row they reach; there is no separate step to confirm it.
        moveKeyboard(event->key() == Qt::Key_Down ? 1 : -1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        choose(keyboardItem());
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void Mac_SettingsSidebar::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The ring is drawn only while the column has the focus, so gaining or losing it needs a
    // repaint.
    update();
    announceKeyboardItem();
}

void Mac_SettingsSidebar::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void Mac_SettingsSidebar::change(Mac_SettingsSection selection, Mac_AssistantSection writingSub)
{
    // Choosing what is already open emits nothing. Otherwise the state is stored before the
    // signal, so listeners that ask the sidebar get the new selection.
    if (m_selection == selection && m_writingSub == writingSub)
        return;
    setSelection(selection, writingSub);
    Q_EMIT selectionChanged(selection, writingSub);
}

void Mac_SettingsSidebar::selectSection(Mac_SettingsSection section)
{
    // Entering the assistant opens its general page, while other sections leave the sub-page
    // alone. From rules, a click on account gives account with rules, and a click on assistant
    // then gives assistant with general.
    change(section, section == Mac_SettingsSection::writingAssistant ? Mac_AssistantSection::general : m_writingSub);
}

void Mac_SettingsSidebar::selectAssistantSection(Mac_AssistantSection sub)
{
    // A greyed-out page is refused here, so clicks and keys are both covered.
    if (isDisabled(sub))
        return;
    change(Mac_SettingsSection::writingAssistant, sub);
}

void Mac_SettingsSidebar::checkerEnabledDidChange(bool isEnabled)
{
    // The sub-page would now be a disabled one, so it falls back to general. The section is kept:
    // with account open, the signal carries account and general.
    if (!isEnabled && m_writingSub != Mac_AssistantSection::general)
        change(m_selection, Mac_AssistantSection::general);
    // The disabled rows lose any hover they had.
    if (!isEnabled && m_hovered && std::holds_alternative<Mac_AssistantSection>(*m_hovered)
        && isDisabled(std::get<Mac_AssistantSection>(*m_hovered)))
        setHovered(std::nullopt);
    update();
}

bool Mac_SettingsSidebar::checkerEnabled() const
{
    return !m_checkerSettings || m_checkerSettings->isEnabled();
}

bool Mac_SettingsSidebar::isDisabled(Mac_AssistantSection sub) const
{
    // The general sub-page stays available with the checker off.
    return sub != Mac_AssistantSection::general && !checkerEnabled();
}

std::optional<Mac_SettingsSidebar::Item> Mac_SettingsSidebar::hovered() const
{
    return m_hovered;
}

// Walks down the rows adding heights and gaps until it meets the item. The sections start at 8 and
// 42, the sub-rows at 76, 106 and 136, then account at 166 and support at 200. Sub-rows begin 26
// further right and are 26 narrower, so the right edges line up.
QRect Mac_SettingsSidebar::rowRect(const Item &item) const
{
    int y = rowsTop;
    const int rowWidth = width() - 2 * rowsInset;
    for (const Mac_SettingsSection section : allSettingsSections()) {
        if (item == Item(section))
            return {rowsInset, y, rowWidth, sectionRowHeight};
        y += sectionRowHeight + rowSpacing;
        if (section != Mac_SettingsSection::writingAssistant)
            continue;
        for (const Mac_AssistantSection sub : allAssistantSections()) {
            if (item == Item(sub))
                return {rowsInset + subRowsIndent, y, rowWidth - subRowsIndent, subRowHeight};
            y += subRowHeight + rowSpacing;
        }
    }
    return {};
}

QStringList Mac_SettingsSidebar::footerLines() const
{
    return {tr("Version %1").arg(m_options.version),
            tr("© %1 %2").arg(QString::number(QDate::currentDate().year()), QStringLiteral("Quillbox"))};
}

QSize Mac_SettingsSidebar::sizeHint() const
{
    const QRect last = rowRect(allSettingsSections().last());
    const QFontMetricsF metrics(footerFont());
    return {m_options.width, last.bottom() + qCeil(2 * metrics.height() + 2) + footerBottom + 16};
}

// The gaps between rows and the indent left of the sub-rows belong to no row and give nullopt.
std::optional<Mac_SettingsSidebar::Item> Mac_SettingsSidebar::itemAt(const QPoint &point) const
{
    for (const Mac_SettingsSection section : allSettingsSections()) {
        if (rowRect(section).contains(point))
            return section;
    }
    for (const Mac_AssistantSection sub : allAssistantSections()) {
        if (rowRect(sub).contains(point))
            return sub;
    }
    return std::nullopt;
}

void Mac_SettingsSidebar::setHovered(std::optional<Item> item)
{
    // Moves arrive often; a repaint is asked for only when the row under the pointer changes.
    if (m_hovered == item)
        return;
    m_hovered = item;
    update();
}

void Mac_SettingsSidebar::mouseMoveEvent(QMouseEvent *event)
{
    std::optional<Item> item = itemAt(event->position().toPoint());
    // A disabled sub-row takes no hover.
    if (item && std::holds_alternative<Mac_AssistantSection>(*item)
        && isDisabled(std::get<Mac_AssistantSection>(*item)))
        item.reset();
    setHovered(item);
    QWidget::mouseMoveEvent(event);
}

void Mac_SettingsSidebar::leaveEvent(QEvent *event)
{
    // No move event comes once the pointer is outside, so the hover has to be cleared here.
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

void Mac_SettingsSidebar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const std::optional<Item> item = itemAt(event->position().toPoint());
    if (!item)
        return;
    choose(*item);
    // choose ignores a disabled row, so the keyboard must not be put on it either.
    if (!isDisabled(*item))
        m_keyboardItem = item;
}

void Mac_SettingsSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QColor primary = Palette::textPrimary().resolve(scheme);
    const QColor secondary = Palette::textSecondary().resolve(scheme);
    const QColor accent = Palette::accent().resolve(scheme);
    const QColor hairline = Palette::hairlineStroke().resolve(scheme);
    const QColor selectedFill = withOpacity(accent, 0.15);
    const QColor hoverFill = Palette::hoverHighlight().resolve(scheme);
    // The row the keyboard is on: the hover fill under a ring in the accent colour.
    const std::optional<Item> focused = hasFocus() ? std::optional<Item>(keyboardItem()) : std::nullopt;
    // The pen is 2 wide and centred on its path, so insetting by 1 keeps the ring inside the row,
    // and the radius shrinks from 6 to 5 to match. Saving and restoring keeps its pen and brush
    // from the drawing that follows.
    const auto paintFocus = [&](const QRectF &row) {
        painter.save();
        painter.setPen(QPen(withOpacity(accent, 0.75), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Shapes::roundedRect(row.adjusted(1, 1, -1, -1), rowRadius - 1));
        painter.restore();
    };

    // Inside the window's rounded surface: nothing of the column shows past its corner.
    if (const QWidget *surface = parentWidget())
        painter.setClipPath(Shapes::roundedRect(QRectF(mapFrom(surface, QPoint(0, 0)), QSizeF(surface->size())), 16));
    painter.fillRect(rect(), withOpacity(primary, 0.025));
    painter.fillRect(QRect(width() - 1, 0, 1, height()), hairline);

    for (const Mac_SettingsSection section : allSettingsSections()) {
        const QRectF row = rowRect(section);
        const bool selected = m_selection == section;
        const bool isAssistant = section == Mac_SettingsSection::writingAssistant;
        // The assistant row gets no selection fill, as its open sub-row shows one; it is marked by
        // the accent icon and the heavier font, and can still take the hover fill.
        if (selected && !isAssistant)
            painter.fillPath(Shapes::roundedRect(row, rowRadius), selectedFill);
        else if (m_hovered == Item(section) || focused == Item(section))
            painter.fillPath(Shapes::roundedRect(row, rowRadius), hoverFill);
        if (focused == Item(section))
            paintFocus(row);
        SymbolIcon::paintAt(painter, iconName(section), QPointF(row.left() + 10 + 9, row.center().y()), 14,
                            selected ? accent : secondary);
        painter.setFont(Fonts::system(13, selected ? FontWeight::medium : FontWeight::regular));
        painter.setPen(selected ? primary : withOpacity(primary, 0.8));
        // The text starts 36 in and ends 10 before the row's right edge, which makes the 46.
        painter.drawText(QRectF(row.left() + 36, row.top(), row.width() - 46, row.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, title(section));
    }

    // The guide line of the sub-rows and the tick that joins each row to it.
    const QRect firstSub = rowRect(allAssistantSections().first());
    const QRect lastSub = rowRect(allAssistantSections().last());
    // 32 - 26 + 15 puts the line at x 21. It runs from 78 down to 164 - 14 = 150, the middle of
    // the last sub-row, so it ends at that row's tick and does not hang below it.
    const int guideX = firstSub.left() - subRowsIndent + guideInset;
    painter.fillRect(QRectF(guideX, firstSub.top() + 2, 1, lastSub.bottom() + 1 - firstSub.top() - 2 - 14), hairline);
    for (const Mac_AssistantSection sub : allAssistantSections()) {
        const QRectF row = rowRect(sub);
        const bool current = m_selection == Mac_SettingsSection::writingAssistant && m_writingSub == sub;
        const bool disabled = isDisabled(sub);
        // Limits the opacity to this row; without the restore a disabled row would also fade what
        // is painted after it.
        painter.save();
        if (disabled)
            painter.setOpacity(0.4);
        if (current)
            painter.fillPath(Shapes::roundedRect(row, rowRadius), selectedFill);
        else if (m_hovered == Item(sub) || focused == Item(sub))
            painter.fillPath(Shapes::roundedRect(row, rowRadius), hoverFill);
        if (focused == Item(sub))
            paintFocus(row);
        // Starts at 32 - 11 = 21, on the guide line, and ends at the row's left edge.
        painter.fillRect(QRectF(row.left() - 11, row.center().y(), 11, 1), hairline);
        SymbolIcon::paintAt(painter, iconName(sub), QPointF(row.left() + 8 + 8, row.center().y()), 12,
                            current ? accent : secondary);
        painter.setFont(Fonts::system(12.5, current ? FontWeight::medium : FontWeight::regular));
        painter.setPen(current ? primary : withOpacity(primary, 0.7));
        painter.drawText(QRectF(row.left() + 32, row.top(), row.width() - 40, row.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, title(sub));
        painter.restore();
    }

    const QFontMetricsF metrics(footerFont());
    painter.setFont(footerFont());
    painter.setPen(secondary);
    const QStringList lines = footerLines();
    qreal y = height() - footerBottom - 2 * metrics.height() - 2;
    for (const QString &line : lines) {
        painter.drawText(QRectF(footerInset, y, width() - 2 * footerInset, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.height() + 2;
    }
}

} // namespace quillbox
