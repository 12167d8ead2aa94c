/*
 * Wraps the application's style and takes the focus look out of what it draws: focus rectangles
 * are dropped, and frames, spin boxes and editable combo boxes reach the base style with the focus
 * flag cleared. The option passed in is const and belongs to the caller, so the flag is cleared on
 * a copy. Other drawing passes through unchanged.
 */
#include "Quillbox/design/FocusRingFreeStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>

namespace quillbox {

namespace {

bool isTextFieldElement(QStyle::PrimitiveElement element)
{
    // PE_Frame is not special to text fields, so any focused frame drawn with it loses its focus
    // flag too.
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
    // A second call does nothing; otherwise one proxy would wrap another.
    if (qobject_cast<FocusRingFreeStyle *>(QApplication::style()))
        return;
    // The application takes ownership of the style.
    QApplication::setStyle(new FocusRingFreeStyle(QStyleFactory::create(QApplication::style()->name())));
}

void FocusRingFreeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    // Skipped for every widget, with or without an option.
    if (element == PE_FrameFocusRect)
        return;
    if (isTextFieldElement(element) && option && (option->state & State_HasFocus)) {
        // Style options have no virtual destructor: copy each by its own type.
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            // The full frame type keeps fields such as the line width, which a copy as plain
            // QStyleOption would cut off.
            QStyleOptionFrame copy(*frame);
            copy.state &= ~State_HasFocus;
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
        } else {
            QStyleOption copy(*option);
            copy.state &= ~State_HasFocus;
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
        }
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusRingFreeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                            QPainter *painter, const QWidget *widget) const
{
    // A null option, or a control without focus, goes straight to the base style below.
    if (option && (option->state & State_HasFocus)) {
        if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option)) {
            QStyleOptionSpinBox copy(*spin);
            copy.state &= ~State_HasFocus;
            QProxyStyle::drawComplexControl(control, &copy, painter, widget);
            return;
        }
        // A combo box without an editor is not a text field, so it keeps its flag and its focus
        // look.
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option); combo && combo->editable) {
            QStyleOptionComboBox copy(*combo);
            copy.state &= ~State_HasFocus;
            QProxyStyle::drawComplexControl(control, &copy, painter, widget);
            return;
        }
    }
    // Other complex controls, such as sliders, arrive here with the focus flag intact.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace quillbox
