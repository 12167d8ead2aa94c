#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QString>

namespace quillbox::test {

// Known text drawn with a known font (DejaVu Sans, from fonts-dejavu-core), for recognition tests.
struct RenderedLine {
    QString text;
    // Where the line's baseline starts, in image pixels.
    QPointF origin;
    // Clockwise on screen, so a positive angle runs the line down to the right.
    qreal degrees = 0;
};

inline QImage renderedText(QSize size, const QList<RenderedLine> &lines, int pixelSize = 36,
                           QColor background = Qt::white)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const RenderedLine &line : lines) {
        painter.save();
        painter.translate(line.origin);
        painter.rotate(line.degrees);
        painter.drawText(QPointF(0, 0), line.text);
        painter.restore();
    }
    return image;
}

} // namespace quillbox::test
