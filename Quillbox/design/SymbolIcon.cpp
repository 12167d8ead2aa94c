#include "Quillbox/design/SymbolIcon.h"

#include "Quillbox/core/Logger.h"

#include <QCache>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <memory>

// The resource lives in a static library; naming it keeps the linker from dropping it.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace quillbox {

namespace {

const QString resourceFolder = QStringLiteral(":/icons/");
// The line width of the artwork; a weight replaces it.
const QByteArray artworkStrokeWidth = QByteArrayLiteral("stroke-width=\"1.75\"");

// Symbol names are dotted lower-case words; nothing else may reach the resource path.
bool isValidName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QStringLiteral("..")))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c.isDigit() || c == QLatin1Char('.');
    });
}

qreal strokeWidth(FontWeight weight)
{
    switch (weight) {
    case FontWeight::regular:
        return 1.75;
    case FontWeight::medium:
        return 2.0;
    case FontWeight::semibold:
        return 2.25;
    case FontWeight::bold:
        return 2.5;
    case FontWeight::heavy:
        return 2.8;
    }
    return 1.75;
}

struct Store {
    QMutex mutex;
    QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    QCache<QString, QImage> images{512};
    QSet<QString> reportedMissing;
};

Store &store()
{
    static Store instance;
    static const bool initialised = (initIconResources(), true);
    Q_UNUSED(initialised);
    return instance;
}

// Caller holds the store's mutex.
std::shared_ptr<QSvgRenderer> renderer(Store &s, const QString &name, FontWeight weight)
{
    if (!isValidName(name))
        return nullptr;
    const QString key = name + QLatin1Char('|') + QString::number(int(weight));
    if (auto found = s.renderers.value(key))
        return found;
    QFile file(resourceFolder + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly)) {
        if (!s.reportedMissing.contains(name)) {
            s.reportedMissing.insert(name);
            Logger(QStringLiteral("SymbolIcon")).warning(QStringLiteral("no symbol named"), name);
        }
        return nullptr;
    }
    QByteArray svg = file.readAll();
    svg.replace(artworkStrokeWidth, "stroke-width=\"" + QByteArray::number(strokeWidth(weight)) + '"');
    auto made = std::make_shared<QSvgRenderer>(svg);
    if (!made->isValid())
        return nullptr;
    s.renderers.insert(key, made);
    return made;
}

// The artwork is black ink with white knock-outs on transparency; ink is how far a pixel is from white.
void tint(QImage &image, const QColor &color)
{
    const QRgb tintColor = color.rgba();
    const int red = qRed(tintColor), green = qGreen(tintColor), blue = qBlue(tintColor), alpha = qAlpha(tintColor);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // Premultiplied: a white pixel has its grey equal to its alpha, a black one a grey of 0.
            const int ink = qAlpha(pixel) - qGray(pixel);
            const int a = ink * alpha / 255;
            line[x] = qRgba(red * a / 255, green * a / 255, blue * a / 255, a);
        }
    }
}

} // namespace

bool SymbolIcon::exists(const QString &name)
{
    store();
    return isValidName(name) && QFile::exists(resourceFolder + name + QStringLiteral(".svg"));
}

QStringList SymbolIcon::names()
{
    store();
    QStringList result;
    const auto files = QDir(resourceFolder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        result << file.chopped(4);
    return result;
}

qreal SymbolIcon::boxSize(qreal pointSize)
{
    // The artwork leaves a margin inside its 24-unit box, so the glyph itself is about 1.05 x the size.
    return pointSize * 1.25;
}

QImage SymbolIcon::image(const QString &name, qreal side, const QColor &color, FontWeight weight,
                         qreal devicePixelRatio)
{
    const int pixels = std::max(1, int(std::lround(side * devicePixelRatio)));
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(pixels).arg(int(weight)).arg(color.rgba(), 8, 16);
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    if (const QImage *cached = s.images.object(key)) {
        QImage copy = *cached;
        copy.setDevicePixelRatio(devicePixelRatio);
        return copy;
    }
    const auto svg = renderer(s, name, weight);
    if (!svg)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg->render(&painter, QRectF(0, 0, pixels, pixels));
    }
    tint(image, color);
    s.images.insert(key, new QImage(image));
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

bool SymbolIcon::paint(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color,
                       FontWeight weight)
{
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return false;
    // Render at the pixels the painter will really cover, so scaled buttons stay sharp.
    const QTransform transform = painter.deviceTransform();
    const qreal scale = std::max(std::hypot(transform.m11(), transform.m12()), 0.01);
    const QImage glyph = image(name, side, color, weight, scale);
    if (glyph.isNull())
        return false;
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, glyph);
    painter.restore();
    return true;
}

bool SymbolIcon::paintAt(QPainter &painter, const QString &name, const QPointF &center, qreal pointSize,
                         const QColor &color, FontWeight weight)
{
    const qreal side = boxSize(pointSize);
    return paint(painter, name, QRectF(center.x() - side / 2, center.y() - side / 2, side, side), color, weight);
}

} // namespace quillbox
