/*
 * Opens URLs through the desktop, with a replaceable process-wide opener.
 */
#include "Quillbox/platform/workspace/URLOpener.h"

#include <QDesktopServices>

namespace quillbox {

namespace {
URLOpener *s_installed = nullptr;
}

URLOpener::~URLOpener()
{
    // An opener that was never installed, or was since replaced, leaves the pointer alone when it
    // dies.
    if (s_installed == this)
        s_installed = nullptr;
}

bool URLOpener::openURL(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

URLOpener &URLOpener::shared()
{
    static URLOpener desktop;
    return s_installed ? *s_installed : desktop;
}

void URLOpener::setShared(URLOpener *opener)
{
    s_installed = opener;
}

} // namespace quillbox
