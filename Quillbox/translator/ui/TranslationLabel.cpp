#include "Quillbox/translator/ui/TranslationLabel.h"

#include <QEvent>

#include <algorithm>
#include <iterator>

namespace quillbox {

TranslationLabel::TranslationLabel(QWidget *parent)
    : QLabel(parent)
{
    // Texts from the gateway are never read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

TranslationLabel::Layout TranslationLabel::currentLayout() const
{
    return {text(), font(), alignment(), margin(), indent()};
}

void TranslationLabel::forgetHeights() const
{
    std::fill(std::begin(m_measured), std::end(m_measured), Measured{});
}

int TranslationLabel::heightForWidth(int width) const
{
    if (Layout layout = currentLayout(); !(layout == m_measuredLayout)) {
        m_measuredLayout = std::move(layout);
        forgetHeights();
    }
    const auto found = std::find_if(std::begin(m_measured), std::end(m_measured),
                                    [width](const Measured &measured) { return measured.width == width; });
    if (found != std::end(m_measured))
        return found->height;
    const int height = QLabel::heightForWidth(width);
    std::move_backward(std::begin(m_measured), std::end(m_measured) - 1, std::end(m_measured));
    m_measured[0] = {width, height};
    return height;
}

void TranslationLabel::changeEvent(QEvent *event)
{
    // The style's metrics and the contents margins take part in the layout too.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::ContentsRectChange)
        forgetHeights();
    QLabel::changeEvent(event);
}

} // namespace quillbox
