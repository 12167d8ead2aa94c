/*
 * Gives callers one shared set of keyboard layouts, which a replacement pointer can override.
 */
#include "Quillbox/platform/language/InputSources.h"

#include "Quillbox/platform/language/XkbInputSources.h"

namespace quillbox {

namespace {

InputSources *replacement = nullptr;

} // namespace

InputSources::~InputSources() = default;

InputSources &InputSources::shared()
{
    if (replacement)
        return *replacement;
    // Constructed only when a call first finds no replacement.
    static XkbInputSources session;
    return session;
}

void InputSources::setShared(InputSources *sources)
{
    replacement = sources;
}

} // namespace quillbox
