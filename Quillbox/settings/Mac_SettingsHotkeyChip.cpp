/*
 * Draws a hot key's text in a small rounded box that is tinted while a new key is being recorded.
 * The setters store the state and ask for a repaint; sizeHint() and paintEvent() then work from
 * m_keys and the same font, so the box fits its text.
 */
#include "Quillbox/settings/Mac_SettingsHotkeyChip.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quillbox {

namespace {

constexpr qreal horizontalPadding = 8;
constexpr int chipHeight = 22;
constexpr qreal cornerRadius = 6;

// Size and weight come from the system font and the families are replaced. The second family
// serves characters the first one lacks, and the style hint guides the choice if neither is
// installed.
QFont chipFont()
{
    QFont font = Fonts::system(11, FontWeight::medium);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

Mac_SettingsHotkeyChip::Mac_SettingsHotkeyChip(QWidget *parent)
    : QWidget(parent)
{
    // Layouts neither stretch nor squeeze the chip, so its size is exactly sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString Mac_SettingsHotkeyChip::keys() const
{
    return m_keys;
}

void Mac_SettingsHotkeyChip::setKeys(const QString &keys)
{
    if (m_keys == keys)
        return;
    m_keys = keys;
    setAccessibleName(keys);
    // The width depends on the text, so the layout has to ask for the size again; a repaint alone
    // would keep the old width.
    updateGeometry();
    update();
}

bool Mac_SettingsHotkeyChip::isRecording() const
{
    return m_isRecording;
}

// Recording changes colours but not the size, so a repaint is enough.
void Mac_SettingsHotkeyChip::setRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    update();
}

QSize Mac_SettingsHotkeyChip::sizeHint() const
{
    // Rounded up so the text is not cut: an advance of 30.2 plus 16 of padding gives 46.2, and so
    // a width of 47.
    return {qCeil(QFontMetricsF(chipFont()).horizontalAdvance(m_keys) + 2 * horizontalPadding), chipHeight};
}

void Mac_SettingsHotkeyChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QRectF chip = QRectF(rect());
    const QPainterPath shape = Shapes::roundedRect(chip, cornerRadius);
    painter.fillPath(shape, Materials::thin(scheme));
    painter.fillPath(shape, Palette::controlFill().resolve(scheme));
    const QColor outline = m_isRecording ? withOpacity(Palette::accent().resolve(scheme), 0.6)
                                         : Palette::hairlineStroke().resolve(scheme);
    // Stroked inside the edge because the shape fills the whole widget, and a line centred on the
    // edge would lose its outer half.
    Shapes::strokeInside(painter, chip, cornerRadius, outline, 1);

    painter.setFont(chipFont());
    painter.setPen(m_isRecording ? Palette::accent().resolve(scheme)
                                 : withOpacity(Palette::textPrimary().resolve(scheme), 0.85));
    painter.drawText(chip.adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignCenter, m_keys);
}

} // namespace quillbox
