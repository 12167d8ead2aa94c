#include "Quillbox/platform/hotkey/GlobalHotKeys.h"

#include "Quillbox/platform/hotkey/X11GlobalHotKeys.h"

namespace quillbox {

namespace {
GlobalHotKeys *s_installed = nullptr;
}

GlobalHotKeys::GlobalHotKeys(QObject *parent)
    : QObject(parent)
{
}

GlobalHotKeys::~GlobalHotKeys() = default;

GlobalHotKeys &GlobalHotKeys::shared()
{
    if (s_installed)
        return *s_installed;
    static X11GlobalHotKeys displayHotKeys;
    return displayHotKeys;
}

void GlobalHotKeys::setShared(GlobalHotKeys *hotKeys)
{
    s_installed = hotKeys;
}

} // namespace quillbox
