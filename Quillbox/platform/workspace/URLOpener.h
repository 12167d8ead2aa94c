#pragma once

#include <QUrl>

namespace quillbox {

// The workspace's open-URL call: hands an address to the user's preferred application (the
// browser for web pages). Tests install a double that records instead of opening.
class URLOpener
{
public:
    virtual ~URLOpener();

    // True when an application took the address.
    virtual bool openURL(const QUrl &url);

    // The process-wide opener: the desktop's own unless a test installed another.
    static URLOpener &shared();
    // Installs an opener the caller keeps alive; nullptr restores the desktop's own.
    static void setShared(URLOpener *opener);
};

} // namespace quillbox
