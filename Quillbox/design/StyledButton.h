#pragma once

#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/ButtonState.h"
#include "Quillbox/design/ButtonStyle.h"

#include <QAbstractButton>

#include <memory>

class QVariantAnimation;

namespace quillbox {

// The self-painting button every style draws into: it tracks hover and press, reads the enabled flag from the
// widget tree, eases the style's channels and hit-tests the style's shape.
//   auto *paste = new StyledButton(
//       Mac_GlassButtonStyle({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14},
//                            Mac_GlassButtonVariant::defaultVariant),
//       ButtonLabel().symbol("clipboard", 14, FontWeight::medium).text(tr("Paste")), this);
//   connect(paste, &QAbstractButton::clicked, ...);
// A host passes a flag anew by setting the style again: pill->setButtonStyle(Mac_LanguagePillButtonStyle(open)).
//
// Keyboards and screen readers reach it: Tab gives it the focus (a click does not, so it never takes the
// focus from a text field), Space or Return presses it, and it shows the focus ring while it has the focus. Its
// accessible name is its label's text unless setAccessibleName() gave another; a button whose label
// is symbols alone must be given one (it warns when shown without).
class StyledButton : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY(StyledButton)

public:
    explicit StyledButton(QWidget *parent = nullptr);
    StyledButton(const ButtonStyle &style, ButtonLabel label, QWidget *parent = nullptr);
    ~StyledButton() override;

    void setButtonStyle(const ButtonStyle &style);
    const ButtonStyle &buttonStyle() const { return *m_style; }
    void setLabel(ButtonLabel label);
    const ButtonLabel &label() const { return m_label; }
    // The state as drawn right now, animations included.
    ButtonState buttonState() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void applySizePolicy();
    void nameAfterLabel();
    void syncPressed();
    void animate(QVariantAnimation *channel, qreal &value, qreal target, int duration);
    QSizeF labelSize(qreal maxWidth = -1) const;

    std::unique_ptr<ButtonStyle> m_style;
    ButtonLabel m_label;
    qreal m_hovered = 0;
    qreal m_pressed = 0;
    qreal m_on = 0;
    bool m_isHovered = false;
    bool m_isPressed = false;
    // The accessible name last taken from the label, so a name set by the host is kept.
    QString m_labelName;
    QVariantAnimation *m_hoverAnimation;
    QVariantAnimation *m_pressAnimation;
    QVariantAnimation *m_onAnimation;
};

} // namespace quillbox
