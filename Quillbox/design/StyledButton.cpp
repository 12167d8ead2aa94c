/*
 * Feeds hover, press, focus and on state to a cloned style, which does the measuring, painting and
 * hit shape. Enter, leave and mouse events start an animation through animate(); its ticks write a
 * channel between 0 and 1 and ask for a repaint, and buttonState() hands the channels to the
 * style. A change of label or style also renews the layout, since the size hints come from the two
 * together.
 */
#include "Quillbox/design/StyledButton.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/PlainButtonStyle.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace quillbox {

namespace {
Q_LOGGING_CATEGORY(lcButton, "design.button")
}

StyledButton::StyledButton(QWidget *parent)
    : StyledButton(PlainButtonStyle(), ButtonLabel(), parent)
{
}

StyledButton::StyledButton(const ButtonStyle &style, ButtonLabel label, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style.clone())
    , m_label(std::move(label))
    , m_hoverAnimation(new QVariantAnimation(this))
    , m_pressAnimation(new QVariantAnimation(this))
    , m_onAnimation(new QVariantAnimation(this))
{
    // Set directly, so a button created with an on style starts on instead of easing there.
    m_on = m_style->isOn() ? 1.0 : 0.0;
    // value must be a member of this button: the connection keeps a reference to it for as long as
    // the animation, a child of the button, lives.
    const auto follow = [this](QVariantAnimation *animation, qreal &value) {
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, &value](const QVariant &current) {
            value = current.toReal();
            update();
        });
    };
    follow(m_hoverAnimation, m_hovered);
    follow(m_pressAnimation, m_pressed);
    follow(m_onAnimation, m_on);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    applySizePolicy();
    nameAfterLabel();
}

void StyledButton::nameAfterLabel()
{
    const QString name = m_label.spokenText();
    // The name follows the label only while it still equals the last label name; both start empty,
    // so the first label sets it. If the label says "Paste" and the host names the button
    // "Insert", a later label "Copy" leaves "Insert" in place.
    if (accessibleName() == m_labelName)
        setAccessibleName(name);
    m_labelName = name;
}

void StyledButton::applySizePolicy()
{
    // A wrapping label may narrow below its one-line width and then grows downwards.
    QSizePolicy policy(m_label.isWrapping() ? QSizePolicy::Maximum : QSizePolicy::Fixed,
                       m_label.isWrapping() ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_label.isWrapping());
    setSizePolicy(policy);
}

StyledButton::~StyledButton() = default;

void StyledButton::setButtonStyle(const ButtonStyle &style)
{
    // Replaced first, because the target and duration of the animation below are read from the new
    // style.
    m_style = style.clone();
    animate(m_onAnimation, m_on, m_style->isOn() ? 1.0 : 0.0, m_style->animations().on);
    updateGeometry();
    update();
}

void StyledButton::setLabel(ButtonLabel label)
{
    if (label == m_label)
        return;
    m_label = std::move(label);
    applySizePolicy();
    nameAfterLabel();
    updateGeometry();
    update();
}

ButtonState StyledButton::buttonState() const
{
    return {isEnabled(), m_hovered, m_pressed, m_on, hasFocus()};
}

QSizeF StyledButton::labelSize(qreal maxWidth) const
{
    return m_label.size(m_style->labelEnvironment(buttonState(), Appearance::of(this)), maxWidth);
}

QSize StyledButton::sizeHint() const
{
    // Rounded up, as a fraction cut off could clip the label.
    const QSizeF size = m_style->sizeThatFits(labelSize());
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QSize StyledButton::minimumSizeHint() const
{
    return m_label.isWrapping() ? QSize(0, 0) : sizeHint();
}

bool StyledButton::hasHeightForWidth() const
{
    return m_label.isWrapping();
}

int StyledButton::heightForWidth(int width) const
{
    // labelWidth() turns the button's width into the width left for the label; the label is
    // wrapped to that, and sizeThatFits() turns its size back into a button's.
    const QSizeF size = m_style->sizeThatFits(labelSize(m_style->labelWidth(width)));
    return int(std::ceil(size.height()));
}

void StyledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_style->paint(painter, QRectF(rect()), buttonState(), Appearance::of(this), m_label);
}

void StyledButton::animate(QVariantAnimation *channel, qreal &value, qreal target, int duration)
{
    // Stopped before value is touched, or a running animation would overwrite a value settled
    // below.
    channel->stop();
    // Not shown yet: nothing to watch, so settle at once.
    if (duration <= 0 || !isVisible() || value == target) {
        value = target;
        update();
        return;
    }
    channel->setDuration(duration);
    // Starts from the value as drawn, so a reversal does not jump: a pointer leaving at 0.6 eases
    // from 0.6 to 0, over the full duration.
    channel->setStartValue(value);
    channel->setEndValue(target);
    channel->start();
}

void StyledButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_isHovered = true;
    animate(m_hoverAnimation, m_hovered, 1.0, m_style->animations().hovered);
}

void StyledButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovered = false;
    animate(m_hoverAnimation, m_hovered, 0.0, m_style->animations().hovered);
}

void StyledButton::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first in the mouse handlers, since it updates isDown(), which
    // syncPressed() reads.
    QAbstractButton::mousePressEvent(event);
    syncPressed();
}

void StyledButton::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging off the shape and back changes isDown() while the mouse button is held, so the
    // press channel has to follow moves too.
    QAbstractButton::mouseMoveEvent(event);
    syncPressed();
}

void StyledButton::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractButton::mouseReleaseEvent(event);
    syncPressed();
}

void StyledButton::syncPressed()
{
    // Moves arrive in a stream; without this check each one would restart the animation.
    if (isDown() == m_isPressed)
        return;
    m_isPressed = isDown();
    animate(m_pressAnimation, m_pressed, m_isPressed ? 1.0 : 0.0, m_style->animations().pressed);
}

void StyledButton::keyPressEvent(QKeyEvent *event)
{
    // Space is the base class's; Return and Enter press the focused button as a dialog's buttons do.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A held key must not click repeatedly. The keypad's Enter carries KeypadModifier, so that one
    // is ignored; with Shift or Ctrl the key goes on to the base class.
    if (isReturn && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void StyledButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}

void StyledButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    if (accessibleName().isEmpty())
        qCWarning(lcButton) << "A StyledButton whose label has no text needs an accessible name:" << objectName();
}

bool StyledButton::hitButton(const QPoint &pos) const
{
    // Tests the centre of the pixel: pixel (0, 0) is checked at (0.5, 0.5), which matters along
    // curved edges.
    return m_style->hitShape(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

} // namespace quillbox
