/*
 * Hands out the process-wide event poster: the installed one when set, otherwise an X11 one built
 * on first use and kept until exit.
 */
#include "Quillbox/platform/input/InputEvents.h"

#include "Quillbox/platform/input/X11InputEvents.h"

namespace quillbox {

namespace {
InputEvents *installed = nullptr;
} // namespace

InputEvents::~InputEvents() = default;

InputEvents &InputEvents::shared()
{
    if (installed)
        return *installed;
    static X11InputEvents display;
    return display;
}

void InputEvents::setShared(InputEvents *events)
{
    installed = events;
}

} // namespace quillbox
