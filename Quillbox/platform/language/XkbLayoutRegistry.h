#pragma once

#include <QString>
#include <QStringList>

namespace quillbox {

// The languages of keyboard layouts, from the layout registry of the rules file (such as
// evdev.xml of xkeyboard-config).
class XkbLayoutRegistry
{
public:
    // The languages of the layout (and variant, when not empty) as ISO 639-1 codes where one
    // exists, else as the registry's three-letter code; a variant without its own list has the
    // layout's. Empty for a layout the registry does not know.
    static QStringList languages(const QString &rules, const QString &layout, const QString &variant);
};

} // namespace quillbox
