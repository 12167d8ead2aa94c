// Renders an SVG to a square PNG: icon-renderer <in.svg> <out.png> <pixels>. Used at build time for
// the icon theme's fixed sizes.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    bool numeric = false;
    const int pixels = arguments.size() == 4 ? arguments[3].toInt(&numeric) : 0;
    if (!numeric || pixels <= 0) {
        std::fputs("usage: icon-renderer <in.svg> <out.png> <pixels>\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(arguments[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "icon-renderer: cannot read %s\n", qPrintable(arguments[1]));
        return 1;
    }
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Wider than high (the tray mark): centred in the square, its aspect kept.
    const QSizeF size = renderer.defaultSize().scaled(pixels, pixels, Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(QPointF((pixels - size.width()) / 2, (pixels - size.height()) / 2), size));
    painter.end();
    return image.save(arguments[2]) ? 0 : 1;
}
