/*
 * Collects labelled drawing callbacks in sections and runs them only when a result is asked for.
 * Each callback is kept with its scheme and size; blankCells() replays them on small separate
 * images, while render() first works out where every cell goes and then paints them onto one
 * image, which save() writes out. Whatever a callback refers to must therefore live until the last
 * of these calls. Around each callback the shared forced colour scheme is set and then cleared, so
 * a scheme forced by the caller beforehand does not survive.
 */
#include "ContactSheet.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/BXFlowLayout.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace quillbox::test {

namespace {

constexpr qreal margin = 16;
constexpr qreal gap = 12;
constexpr qreal labelHeight = 16;
constexpr qreal titleHeight = 30;
constexpr qreal sectionHeight = 24;
constexpr qreal cellPadding = 12;

// A window-like backdrop with a soft diagonal tint, so translucent layers read as they would on a desktop.
void paintBackdrop(QPainter &painter, const QRectF &rect, ColorScheme scheme)
{
    painter.fillRect(rect, Palette::windowBackground().resolve(scheme));
    QLinearGradient tint(rect.topLeft(), rect.bottomRight());
    if (scheme == ColorScheme::dark) {
        tint.setColorAt(0, QColor(70, 80, 120, 90));
        tint.setColorAt(1, QColor(90, 60, 90, 60));
    } else {
        tint.setColorAt(0, QColor(200, 220, 255, 120));
        tint.setColorAt(1, QColor(255, 225, 235, 110));
    }
    painter.fillRect(rect, tint);
}

} // namespace

ContactSheet::ContactSheet(QString title, qreal width)
    : m_title(std::move(title))
    , m_width(width)
{
}

void ContactSheet::section(const QString &title)
{
    m_sections.append({title, {}});
}

void ContactSheet::add(const QString &label, ColorScheme scheme, QSizeF size, Draw draw)
{
    // A cell added before any section() call gets an untitled section, since last() needs a
    // non-empty list.
    if (m_sections.isEmpty())
        section(QString());
    m_sections.last().cells.append({label, scheme, size, std::move(draw)});
}

void ContactSheet::addWidget(const QString &label, ColorScheme scheme, QSizeF size, QWidget &widget)
{
    // Only the pointer is kept, so the caller must keep the widget alive until the sheet has been
    // drawn.
    QWidget *target = &widget;
    add(label, scheme, size, [target, size](QPainter &painter, const QRectF &cell) {
        target->resize(size.toSize());
        // Set before show(), so the widget is laid out as a shown one without a window appearing.
        target->setAttribute(Qt::WA_DontShowOnScreen);
        target->show();
        // DrawChildren without DrawWindowBackground leaves the backdrop visible behind the widget;
        // the empty region means the whole widget.
        target->render(&painter, cell.topLeft().toPoint(), QRegion(), QWidget::DrawChildren);
    });
}

QStringList ContactSheet::blankCells() const
{
    QStringList blank;
    for (const Section &section : m_sections) {
        for (const Cell &cell : section.cells) {
            const QRectF area(QPointF(0, 0), cell.size);
            QImage backdrop(cell.size.toSize(), QImage::Format_ARGB32_Premultiplied);
            backdrop.fill(Qt::transparent);
            {
                QPainter painter(&backdrop);
                paintBackdrop(painter, area, cell.scheme);
            }
            // Copied only after the first painter's scope has closed, so both images start from
            // the same finished backdrop.
            QImage drawn = backdrop.copy();
            {
                QPainter painter(&drawn);
                painter.setRenderHint(QPainter::Antialiasing);
                Appearance::setForcedColorScheme(cell.scheme);
                cell.draw(painter, area);
                Appearance::setForcedColorScheme(std::nullopt);
            }
            // Compares pixels, so a single changed pixel is enough for a cell to count as drawn.
            if (drawn == backdrop)
                blank.append(cell.label);
        }
    }
    return blank;
}

QImage ContactSheet::render() const
{
    struct Placed {
        qreal sectionTop;
        QVector<BXFlowLayout::Row> rows;
        qreal height;
    };
    const auto cellOuter = [](const Cell &cell) {
        // Padding goes on all four sides and the label strip below: a 110 x 40 cell takes up 134 x
        // 80.
        return QSizeF(cell.size.width() + 2 * cellPadding, cell.size.height() + 2 * cellPadding + labelHeight);
    };
    QVector<Placed> placed;
    qreal y = margin + titleHeight;
    for (const Section &section : m_sections) {
        // With the default width of 1100, 1068 remain between the margins: seven 134-wide cells
        // and their gaps need 1010, an eighth would need 1156.
        const auto rows = BXFlowLayout::rows(
            m_width - 2 * margin, int(section.cells.size()),
            [&](int index, qreal) { return cellOuter(section.cells[index]); }, gap, gap);
        const qreal height = sectionHeight + BXFlowLayout::sizeThatFits(m_width - 2 * margin, rows).height();
        placed.append({y, rows, height});
        y += height + gap;
    }
    const qreal dpr = 2;
    // Layout is in logical units; with the ratio set before painting starts, a width of 1100
    // becomes 2200 pixels and the coordinates below stay unscaled.
    QImage image((QSizeF(m_width, y + margin) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(128, 128, 132));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.setFont(Fonts::system(16, FontWeight::bold));
    painter.drawText(QRectF(margin, margin, m_width, titleHeight), Qt::AlignLeft | Qt::AlignTop, m_title);
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        const Placed &where = placed[s];
        painter.setPen(Qt::white);
        painter.setFont(Fonts::system(12, FontWeight::semibold));
        painter.drawText(QRectF(margin, where.sectionTop, m_width, sectionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         section.title);
        for (const auto &row : where.rows) {
            for (const auto &item : row.items) {
                const Cell &cell = section.cells[item.index];
                const QRectF outer(margin + item.x, where.sectionTop + sectionHeight + row.y, item.size.width(),
                                   item.size.height());
                paintBackdrop(painter, outer, cell.scheme);
                Appearance::setForcedColorScheme(cell.scheme);
                // Keeps a callback's pen, font, clip or transform from leaking into the label and
                // the next cells.
                painter.save();
                cell.draw(painter,
                          QRectF(outer.left() + cellPadding, outer.top() + cellPadding, cell.size.width(),
                                 cell.size.height()));
                painter.restore();
                Appearance::setForcedColorScheme(std::nullopt);
                painter.setPen(cell.scheme == ColorScheme::dark ? QColor(220, 220, 225) : QColor(60, 64, 75));
                painter.setFont(Fonts::system(9.5));
                painter.drawText(
                    QRectF(outer.left() + 6, outer.bottom() - labelHeight - 2, outer.width() - 12, labelHeight),
                    Qt::AlignLeft | Qt::AlignVCenter, cell.label);
            }
        }
    }
    return image;
}

QString ContactSheet::save(const QString &name) const
{
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/design");
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // The suffix in the path selects the PNG format.
    return render().save(path) ? path : QString();
}

} // namespace quillbox::test
