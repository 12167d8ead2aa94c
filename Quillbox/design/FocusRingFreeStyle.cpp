#include "Quillbox/design/FocusRingFreeStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

namespace quillbox {

namespace {

bool isTextFieldElement(QStyle::PrimitiveElement element)
{
    return element == QStyle::PE_FrameLineEdit || element == QStyle::PE_PanelLineEdit
        || element == QStyle::PE_FrameFocusRect || element == QStyle::PE_Frame;
}

} // namespace

FocusRingFreeStyle::FocusRingFreeStyle(QStyle *base)
    : QProxyStyle(base)
{
}

void FocusRingFreeStyle::install()
{
    if (qobject_cast<FocusRingFreeStyle *>(QApplication::style()))
        return;
    // The application takes ownership of the style.
    QApplication::setStyle(new FocusRingFreeStyle(QStyleFactory::create(QApplication::style()->name())));
}

void FocusRingFreeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    if (isTextFieldElement(element) && option && (option->state & State_HasFocus)) {
        std::unique_ptr<QStyleOption> copy;
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option))
            copy = std::make_unique<QStyleOptionFrame>(*frame);
        else
            copy = std::make_unique<QStyleOption>(*option);
        copy->state &= ~State_HasFocus;
        QProxyStyle::drawPrimitive(element, copy.get(), painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusRingFreeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                            QPainter *painter, const QWidget *widget) const
{
    if ((control == CC_SpinBox || control == CC_ComboBox) && option && (option->state & State_HasFocus)) {
        std::unique_ptr<QStyleOptionComplex> copy;
        if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option))
            copy = std::make_unique<QStyleOptionSpinBox>(*spin);
        else if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option))
            copy = std::make_unique<QStyleOptionComboBox>(*combo);
        else
            copy = std::make_unique<QStyleOptionComplex>(*option);
        copy->state &= ~State_HasFocus;
        QProxyStyle::drawComplexControl(control, copy.get(), painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace quillbox
