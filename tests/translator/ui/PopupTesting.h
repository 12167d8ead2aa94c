#pragma once

#include "Quillbox/design/Appearance.h"
#include "support/DrawnText.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace quillbox::test {

// Puts the window and everything in it in that appearance, as a change of the desktop's does.
inline void showInScheme(QWidget *window, ColorScheme scheme)
{
    Appearance::setForcedColorScheme(scheme);
    QApplication::setPalette(QApplication::palette());
    QEvent change(QEvent::PaletteChange);
    // A widget may rebuild its children on the change: those gone by their turn are skipped.
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    const QList<QPointer<QWidget>> guarded(widgets.begin(), widgets.end());
    for (const QPointer<QWidget> &widget : guarded)
        if (widget)
            QApplication::sendEvent(widget, &change);
}

// Looks at one picture of the popup window: every text drawn whole inside its frame, one of them
// saying `says`. `drawn` is the window drawn over nothing; in the dark one (given the light one) each
// of the parts takes other colours than in the light over most of its area.
inline void expectPopupPicture(const QWidget &window, const QList<const QWidget *> &parts, const QImage &picture,
                               const QString &says, const QImage &drawn, const QImage *lightDrawn)
{
    EXPECT_TRUE(textsDrawnWhole(window, picture, {}, says));
    if (!lightDrawn)
        return;
    const qreal ratio = drawn.devicePixelRatio();
    for (const QWidget *part : parts) {
        const QRect inPicture(part->mapTo(&window, QPoint(0, 0)) * ratio, part->size() * ratio);
        EXPECT_GT(differingShare(*lightDrawn, drawn, inPicture), 0.3)
            << part->metaObject()->className() << " looks alike in both schemes";
    }
}

} // namespace quillbox::test
