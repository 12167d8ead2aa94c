#pragma once

#include <QString>

namespace quillbox::test {

// An element as a screen reader finds it: by what it is called and, where the name alone could be
// another element's too, by its AT-SPI role name ("push button", "text", "frame"). A name alone
// converts, for the elements whose name is theirs only.
struct AccessibleControl {
    AccessibleControl(const QString &name)
        : name(name)
    {
    }
    AccessibleControl(const QString &role, const QString &name)
        : name(name)
        , role(role)
    {
    }

    QString name;
    // Any role when empty.
    QString role;
};

} // namespace quillbox::test
