#include "Quillbox/design/Fonts.h"

#include <QGuiApplication>
#include <QScreen>

namespace quillbox {

namespace {

// Qt turns point sizes into pixels with the paint device's logical dpi; screens and default images share
// the primary screen's, so dividing it out makes one point one logical pixel.
qreal pointsPerPixel()
{
    qreal dpi = 96.0;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchY();
    }
    return 72.0 / dpi;
}

} // namespace

QFont Fonts::system(qreal pointSize, FontWeight weight)
{
    QFont font;
    // Latin from DejaVu, everything else (CJK first) from WenQuanYi.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSizeF(pointSize * pointsPerPixel());
    font.setWeight(qtWeight(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont Fonts::tracked(QFont font, qreal tracking)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QFont::Weight Fonts::qtWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    case FontWeight::heavy:
        return QFont::ExtraBold;
    }
    return QFont::Normal;
}

} // namespace quillbox
