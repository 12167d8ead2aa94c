/*
 * Translates the program's virtual key codes into X key symbols and from there into the symbols'
 * names. Both lookups rest on one constant table: the name is found through the symbol, so a key
 * has a name only if it has a row there. Nothing is kept between calls.
 */
#include "Quillbox/platform/hotkey/HotKeySymbols.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

namespace quillbox {

namespace {

struct KeySymbol {
    quint32 keyCode;
    quint32 keysym;
};

// The program's virtual key codes and the X key symbols of the same keys.
constexpr KeySymbol keySymbols[] = {
    {0, XK_a},    {11, XK_b},     {8, XK_c},       {2, XK_d},     {14, XK_e},         {3, XK_f},       {5, XK_g},
    {4, XK_h},    {34, XK_i},     {38, XK_j},      {40, XK_k},    {37, XK_l},         {46, XK_m},      {45, XK_n},
    {31, XK_o},   {35, XK_p},     {12, XK_q},      {15, XK_r},    {1, XK_s},          {17, XK_t},      {32, XK_u},
    {9, XK_v},    {13, XK_w},     {7, XK_x},       {16, XK_y},    {6, XK_z},          {29, XK_0},      {18, XK_1},
    {19, XK_2},   {20, XK_3},     {21, XK_4},      {23, XK_5},    {22, XK_6},         {26, XK_7},      {28, XK_8},
    {25, XK_9},   {49, XK_space}, {36, XK_Return}, {48, XK_Tab},  {51, XK_BackSpace}, {53, XK_Escape}, {122, XK_F1},
    {120, XK_F2}, {99, XK_F3},    {118, XK_F4},    {96, XK_F5},   {97, XK_F6},        {98, XK_F7},     {100, XK_F8},
    {101, XK_F9}, {109, XK_F10},  {103, XK_F11},   {111, XK_F12},
};

} // namespace

quint32 HotKeySymbols::keysymOf(quint32 keyCode)
{
    // Key code 0 is a real key, so only a result of 0 means no match: 0 gives XK_a, while 10 has
    // no row and gives 0.
    for (const KeySymbol &symbol : keySymbols) {
        if (symbol.keyCode == keyCode)
            return symbol.keysym;
    }
    return 0;
}

QString HotKeySymbols::nameOf(quint32 keyCode)
{
    const quint32 keysym = keysymOf(keyCode);
    std::array<char, 64> name{};
    // Symbol 0 is ruled out first because xkbcommon has a name for it too, "NoSymbol", which
    // callers would take for a key.
    if (keysym == 0 || xkb_keysym_get_name(keysym, name.data(), name.size()) <= 0)
        return {};
    return QString::fromLatin1(name.data());
}

} // namespace quillbox
