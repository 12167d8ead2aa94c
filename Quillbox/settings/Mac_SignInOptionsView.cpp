/*
 * Paints a filled button in the accent colour and answers a click by opening the web sign-in page.
 * QAbstractButton supplies the mouse and keyboard handling and the clicked signal, and leaves the
 * painting to this class. The size hint measures the same text in the same font that the painting
 * uses, so the two have to change together.
 */
#include "Quillbox/settings/Mac_SignInOptionsView.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Fonts.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/store/SessionService.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quillbox {

namespace {
constexpr int buttonHeight = 36;
constexpr qreal cornerRadius = 8;
} // namespace

Mac_SignInOptionsView::Mac_SignInOptionsView(QWidget *parent)
    : QAbstractButton(parent)
{
    setText(tr("Sign in"));
    // Tab reaches the button, but a click on it does not take the keyboard from another control.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &Mac_SignInOptionsView::openSignInPage);
}

void Mac_SignInOptionsView::openSignInPage()
{
    SessionService::openWebSignInPage();
}

QSize Mac_SignInOptionsView::sizeHint() const
{
    // Rounding up keeps a fractional width from cutting the text, and the 40 leaves 20 on each
    // side of the centred label: a text 45.3 wide gives 46 + 40 = 86.
    return {qCeil(QFontMetricsF(Fonts::system(13, FontWeight::semibold)).horizontalAdvance(text())) + 40, buttonHeight};
}

void Mac_SignInOptionsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (isDown())
        painter.setOpacity(0.8);
    painter.fillPath(Shapes::roundedRect(QRectF(rect()), cornerRadius),
                     Palette::accent().resolve(Appearance::of(this)));
    painter.setFont(Fonts::system(13, FontWeight::semibold));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace quillbox
