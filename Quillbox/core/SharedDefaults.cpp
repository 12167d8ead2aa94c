/*
 * Keeps one string in two stores, reading with a fallback from the suite to the standard defaults.
 */
#include "Quillbox/core/SharedDefaults.h"

#include "Quillbox/platform/defaults/UserDefaults.h"

namespace quillbox {

std::optional<QString> readSharedString(const QString &key)
{
    UserDefaults &sharedDefaults = UserDefaults::appGroupDefaults();
    if (auto value = sharedDefaults.string(key))
        return value;
    auto value = UserDefaults::standard().string(key);
    if (value)
        sharedDefaults.setValue(key, *value);
    return value;
}

void writeSharedString(const std::optional<QString> &value, const QString &key)
{
    // A removal has to reach both stores: a value left in the standard defaults would be copied
    // back by the next read.
    for (UserDefaults *defaults : {&UserDefaults::appGroupDefaults(), &UserDefaults::standard()}) {
        if (value)
            defaults->setValue(key, *value);
        else
            defaults->remove(key);
    }
}

} // namespace quillbox
