#pragma once

class QWidget;

namespace quillbox {

// The pointing hand over clickable views: Qt shows a widget's cursor while the pointer is inside it and restores
// the previous one when it leaves, which is the push-on-enter, pop-on-leave of a cursor stack.
class Mac_CursorViewModifier
{
public:
    static void apply(QWidget *widget);
};

} // namespace quillbox
