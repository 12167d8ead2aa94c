/*
 * Presses keys in the compositor over D-Bus: the constructor creates and starts a remote-desktop
 * session, press() turns a combination into X key symbols, and notify() sends one key event at a
 * time. The session's object path in m_session doubles as the ready flag, so it is set once Start
 * has been answered and emptied again if the first press fails. A failed step leaves its reason in
 * m_error.
 */
#include "support/CompositorKeyboard.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <optional>
#include <vector>

namespace quillbox::test {

namespace {

const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");

// The X key symbols of the keys a combination may name: the modifiers, the named keys and F1 to F12;
// a letter, digit or other printable ASCII character is its own symbol.
std::optional<quint32> keysymNamed(const QString &name)
{
    static const std::pair<const char *, quint32> named[] = {
        {"shift", 0xffe1},  {"ctrl", 0xffe3},   {"control", 0xffe3}, {"alt", 0xffe9},       {"super", 0xffeb},
        {"Return", 0xff0d}, {"Escape", 0xff1b}, {"Tab", 0xff09},     {"BackSpace", 0xff08}, {"Delete", 0xffff},
        {"space", 0x20},    {"Left", 0xff51},   {"Up", 0xff52},      {"Right", 0xff53},     {"Down", 0xff54},
        {"Home", 0xff50},   {"End", 0xff57},
    };
    for (const auto &[text, keysym] : named) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return keysym;
    }
    // The F keys have consecutive symbols from 0xffbe: F5 gives 0xffbe + 4 = 0xffc2. F13 ends at
    // nullopt, and a lone F is too short for this branch and counts as the letter.
    if (name.size() >= 2 && name.size() <= 3 && name.at(0).toUpper() == QLatin1Char('F')) {
        bool number = false;
        const int index = name.mid(1).toInt(&number);
        if (number && index >= 1 && index <= 12)
            return 0xffbe + static_cast<quint32>(index - 1);
    }
    // Letters are lowered, so T gives the same symbol as t and shift has to be named in the
    // combination.
    if (name.size() == 1 && name.at(0).unicode() > 0x20 && name.at(0).unicode() < 0x7f)
        return name.at(0).toLower().unicode();
    return std::nullopt;
}

QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                  const QList<QVariant> &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

} // namespace

CompositorKeyboard::CompositorKeyboard()
{
    const QDBusMessage created
        = call(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service, QStringLiteral("CreateSession"));
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) {
        m_error = QStringLiteral("no remote-desktop session: ") + created.errorMessage();
        return;
    }
    const QString session = created.arguments().constFirst().value<QDBusObjectPath>().path();
    const QDBusMessage started = call(session, sessionInterface, QStringLiteral("Start"));
    if (started.type() != QDBusMessage::ReplyMessage) {
        m_error = QStringLiteral("the remote-desktop session did not start: ") + started.errorMessage();
        return;
    }
    // press() does nothing while m_session is empty, so the path must be stored before the first
    // key.
    m_session = session;
    // mutter gives its seat a keyboard, and tells the focused window it has the keys, only once a key of
    // the new device was pressed: a modifier alone does that and types nothing.
    if (!press(QStringLiteral("shift")))
        m_session.clear();
}

CompositorKeyboard::~CompositorKeyboard()
{
    if (isReady())
        call(m_session, sessionInterface, QStringLiteral("Stop"));
}

bool CompositorKeyboard::notify(quint32 keysym, bool pressed)
{
    // QtDBus derives the signature from the argument types: the symbol must stay a quint32 and the
    // state a bool.
    const QDBusMessage answer
        = call(m_session, sessionInterface, QStringLiteral("NotifyKeyboardKeysym"), {keysym, pressed});
    if (answer.type() == QDBusMessage::ReplyMessage)
        return true;
    m_error = answer.errorMessage();
    return false;
}

bool CompositorKeyboard::press(const QString &combination)
{
    if (!isReady())
        return false;
    // All names are resolved before anything is sent, so an unknown one leaves no key held down.
    std::vector<quint32> keysyms;
    for (const QString &name : combination.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        const std::optional<quint32> keysym = keysymNamed(name.trimmed());
        if (!keysym) {
            m_error = QStringLiteral("no key is named %1").arg(name);
            return false;
        }
        keysyms.push_back(*keysym);
    }
    bool sent = true;
    std::size_t pressed = 0;
    for (; pressed < keysyms.size() && sent; ++pressed)
        sent = notify(keysyms[pressed], true);
    // A key refused on the way down is counted in pressed as well: if the second of three fails,
    // pressed is 2 and the keys 1 and 0 are released. notify() stands before && so that a release
    // is sent even after a failure.
    for (std::size_t index = pressed; index-- > 0;)
        sent = notify(keysyms[index], false) && sent;
    return sent;
}

} // namespace quillbox::test
