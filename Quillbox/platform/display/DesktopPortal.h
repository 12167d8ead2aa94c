#pragma once

#include <QString>

class QDBusConnection;

namespace quillbox {

// The names every call to the XDG desktop portal uses, and the object a request of ours is answered on.
class DesktopPortal
{
public:
    static QString service();
    static QString path();
    static QString requestInterface();

    // The portal answers a request on an object named after the caller's connection and the
    // `handle_token` it chose, so that its Response can be listened for before the call is made.
    static QString requestPath(const QDBusConnection &bus, const QString &token);
};

} // namespace quillbox
