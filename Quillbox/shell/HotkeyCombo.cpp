/*
 * Converts a key combination between its forms: the stored text, the names shown to the user, the
 * modifiers of a Qt key event and the two numbers in HotkeyCombo. The functions keep no state
 * apart from a constant name table built on first use. The key code and the modifier bits are
 * handled separately throughout, and textForm and parseHotkeyCombo are inverses, so a change to
 * one must be matched in the other or stored combinations stop loading.
 */
#include "Quillbox/shell/HotkeyCombo.h"

#include <QHash>
#include <QStringList>

namespace quillbox {

namespace {

const QHash<quint32, QString> &keyNames()
{
    // The codes follow no alphabetical or numeric order (A is 0, B is 11), so a name can't be
    // computed from its code and needs an entry here.
    static const QHash<quint32, QString> names{
        {0, QStringLiteral("A")},          {11, QStringLiteral("B")},      {8, QStringLiteral("C")},
        {2, QStringLiteral("D")},          {14, QStringLiteral("E")},      {3, QStringLiteral("F")},
        {5, QStringLiteral("G")},          {4, QStringLiteral("H")},       {34, QStringLiteral("I")},
        {38, QStringLiteral("J")},         {40, QStringLiteral("K")},      {37, QStringLiteral("L")},
        {46, QStringLiteral("M")},         {45, QStringLiteral("N")},      {31, QStringLiteral("O")},
        {35, QStringLiteral("P")},         {12, QStringLiteral("Q")},      {15, QStringLiteral("R")},
        {1, QStringLiteral("S")},          {17, QStringLiteral("T")},      {32, QStringLiteral("U")},
        {9, QStringLiteral("V")},          {13, QStringLiteral("W")},      {7, QStringLiteral("X")},
        {16, QStringLiteral("Y")},         {6, QStringLiteral("Z")},       {29, QStringLiteral("0")},
        {18, QStringLiteral("1")},         {19, QStringLiteral("2")},      {20, QStringLiteral("3")},
        {21, QStringLiteral("4")},         {23, QStringLiteral("5")},      {22, QStringLiteral("6")},
        {26, QStringLiteral("7")},         {28, QStringLiteral("8")},      {25, QStringLiteral("9")},
        {49, QStringLiteral("Space")},     {36, QStringLiteral("Return")}, {48, QStringLiteral("Tab")},
        {51, QStringLiteral("Backspace")}, {53, QStringLiteral("Esc")},    {122, QStringLiteral("F1")},
        {120, QStringLiteral("F2")},       {99, QStringLiteral("F3")},     {118, QStringLiteral("F4")},
        {96, QStringLiteral("F5")},        {97, QStringLiteral("F6")},     {98, QStringLiteral("F7")},
        {100, QStringLiteral("F8")},       {101, QStringLiteral("F9")},    {109, QStringLiteral("F10")},
        {103, QStringLiteral("F11")},      {111, QStringLiteral("F12")},
    };
    return names;
}

std::optional<quint32> parseUnsigned32(const QString &piece)
{
    // Digits only: toUInt alone would take a sign or surrounding blanks.
    for (const QChar character : piece) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // Parsed at 64 bits so that the range check can see values too large for 32: 4294967295
    // passes, 4294967296 is refused, and a number beyond 64 bits clears ok.
    const qulonglong value = piece.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<quint32>(value);
}

} // namespace

HotkeyCombo HotkeyCombo::defaultCombo()
{
    // The bits are 0x0800 + 0x0200 = 0x0A00, or 2560 in decimal, so the text form is "17:2560".
    return {.keyCode = 17, .modifiers = optionKey | shiftKey};
}

QString HotkeyCombo::textForm() const
{
    return QString::number(keyCode) + QLatin1Char(':') + QString::number(modifiers);
}

QString HotkeyCombo::displayText() const
{
    // The key name comes last, after the modifiers: 17 with 2560 gives Alt, Shift, T. Without
    // modifiers the key name stands alone.
    return (hotkeyModifierNames(*this) << hotkeyKeyName(keyCode)).join(QLatin1Char('+'));
}

std::optional<HotkeyCombo> parseHotkeyCombo(const QString &text)
{
    // Dropping empty pieces makes "17::2560" and ":17:2560" read like "17:2560", while "17:" has
    // one piece left and is refused. The numbers aren't checked against the key table or the known
    // modifier bits.
    const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<quint32> keyCode = parseUnsigned32(pieces.at(0));
    const std::optional<quint32> modifiers = parseUnsigned32(pieces.at(1));
    if (!keyCode || !modifiers)
        return std::nullopt;
    return HotkeyCombo{.keyCode = *keyCode, .modifiers = *modifiers};
}

QStringList hotkeyModifierNames(const HotkeyCombo &combo)
{
    // Bits other than these four add no name, so two unequal combinations can be displayed alike.
    QStringList names;
    if (combo.modifiers & HotkeyCombo::controlKey)
        names << QStringLiteral("Ctrl");
    if (combo.modifiers & HotkeyCombo::optionKey)
        names << QStringLiteral("Alt");
    if (combo.modifiers & HotkeyCombo::shiftKey)
        names << QStringLiteral("Shift");
    if (combo.modifiers & HotkeyCombo::commandKey)
        names << QStringLiteral("Super");
    return names;
}

QString hotkeyKeyName(quint32 keyCode)
{
    const auto found = keyNames().constFind(keyCode);
    if (found != keyNames().constEnd())
        return *found;
    // Codes outside the table still get a readable label: 10 becomes "Key 10".
    return QStringLiteral("Key %1").arg(keyCode);
}

quint32 carbonModifiers(Qt::KeyboardModifiers modifiers)
{
    // Built up bit by bit because the Qt flags and the stored bits have different values. Alt with
    // Shift gives 0x0A00, the modifiers of the default combination.
    quint32 bits = 0;
    if (modifiers & Qt::MetaModifier)
        bits |= HotkeyCombo::commandKey;
    if (modifiers & Qt::ShiftModifier)
        bits |= HotkeyCombo::shiftKey;
    if (modifiers & Qt::AltModifier)
        bits |= HotkeyCombo::optionKey;
    if (modifiers & Qt::ControlModifier)
        bits |= HotkeyCombo::controlKey;
    return bits;
}

} // namespace quillbox
