/*
 * Asks the X server for the session's keyboard layouts and the one in use. The root window's rules
 * names are read and parsed on each call, then turned into sources with languages from the
 * registry. The current layout is found by using the keyboard's group number as an index into that
 * same list, so its order must stay that of the rules names. Both queries share one lazily opened
 * connection.
 */
#include "Quillbox/platform/language/XkbInputSources.h"

#include "Quillbox/platform/language/XkbLayoutRegistry.h"
#include "Quillbox/platform/language/XkbRulesNames.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quillbox {

namespace {

std::optional<XkbRulesNames> readRulesNames(Display *display)
{
    // True asks only for an existing atom, so the result is 0 when no client has ever interned the
    // name.
    const Atom property = XInternAtom(display, "_XKB_RULES_NAMES", True);
    if (property == 0)
        return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so at most 4096 bytes are fetched.
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_STRING,
                                          &type, &format, &count, &remaining, &data);
    std::optional<XkbRulesNames> names;
    // Format 8 makes count a number of bytes. QByteArray copies them, so data can be freed below.
    if (status == Success && data && type == XA_STRING && format == 8)
        names = XkbRulesNames::parse(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(count)));
    if (data)
        XFree(data);
    return names;
}

QList<InputSource> sourcesOf(const XkbRulesNames &names)
{
    QList<InputSource> sources;
    for (qsizetype i = 0; i < names.layouts.size(); ++i) {
        const QString &layout = names.layouts.at(i);
        // Relies on variants being at least as long as layouts, with an empty entry where a layout
        // has none. Layout "de" with variant "nodeadkeys" becomes "de(nodeadkeys)".
        const QString &variant = names.variants.at(i);
        const QString identifier = variant.isEmpty() ? layout : layout + u'(' + variant + u')';
        sources.append({identifier, XkbLayoutRegistry::languages(names.rules, layout, variant)});
    }
    return sources;
}

} // namespace

XkbInputSources::XkbInputSources() = default;

XkbInputSources::~XkbInputSources()
{
    if (m_display)
        XCloseDisplay(m_display);
}

_XDisplay *XkbInputSources::display()
{
    // One connection of our own for the process; opening one per call would cost a round trip
    // to the server each time.
    if (!m_opened) {
        // Set before the attempt, so a failed open is remembered too and later calls get null
        // without trying again.
        m_opened = true;
        m_display = XOpenDisplay(nullptr);
    }
    return m_display;
}

QList<InputSource> XkbInputSources::enabledInputSources()
{
    Display *connection = display();
    if (!connection)
        return {};
    const std::optional<XkbRulesNames> names = readRulesNames(connection);
    return names ? sourcesOf(*names) : QList<InputSource>();
}

std::optional<InputSource> XkbInputSources::currentInputSource()
{
    Display *connection = display();
    if (!connection)
        return std::nullopt;
    const QList<InputSource> sources = enabledInputSources();
    XkbStateRec state{};
    if (sources.isEmpty() || XkbGetState(connection, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    const int group = state.group;
    // Groups count from 0. With two layouts, group 1 picks the second, while group 2 has no entry
    // and falls back to the first.
    return group >= 0 && group < sources.size() ? sources.at(group) : sources.first();
}

} // namespace quillbox
