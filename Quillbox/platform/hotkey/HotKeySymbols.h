#pragma once

#include <QString>
#include <QtGlobal>

namespace quillbox {

// The X key symbols (the keysyms of X11 and xkbcommon) of the keys a hot key may use, by the
// program's virtual key codes (17 is T).
class HotKeySymbols
{
public:
    // 0 for a key code outside the table.
    static quint32 keysymOf(quint32 keyCode);
    // The key's name as X and the shortcuts of the desktop portal spell it ("t", "Return", "F5"); empty
    // for a key code outside the table.
    static QString nameOf(quint32 keyCode);
};

} // namespace quillbox
