/*
 * Holds hot keys as shortcuts of a desktop portal session, talking to the portal over the session
 * bus without waiting for answers. A registration is stored first and then leads to
 * bindWhenChanged(), which opens the session if there is none and otherwise sends the stored keys.
 * The answers come back as Response signals, which responded() matches by request path to the
 * member function waiting for them. Activated signals become hotKeyPressed(), and the triggers the
 * desktop reports are kept by shortcut id. One session request and one bind request at most are
 * under way at a time.
 */
#include "Quillbox/platform/hotkey/PortalGlobalHotKeys.h"

#include "Quillbox/platform/display/DesktopPortal.h"
#include "Quillbox/platform/hotkey/HotKeySymbols.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace quillbox::portalshortcuts {

// One shortcut as BindShortcuts takes it: its id and its properties.
struct Shortcut {
    QString id;
    QVariantMap properties;
};

// Writes the D-Bus structure (sa{sv}); the reading operator must take the fields in the same
// order.
QDBusArgument &operator<<(QDBusArgument &argument, const Shortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Shortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace quillbox::portalshortcuts

Q_DECLARE_METATYPE(quillbox::portalshortcuts::Shortcut)

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcPortalHotKeys, "platform.hotkey")

const QString portalService = DesktopPortal::service();
const QString portalPath = DesktopPortal::path();
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = DesktopPortal::requestInterface();

using portalshortcuts::Shortcut;

// Signals are matched by building this string again for each registration, never by parsing it: id
// 3 is "hotkey-3" both when bound and when compared.
QString shortcutIdOf(quint32 id)
{
    return QStringLiteral("hotkey-%1").arg(id);
}

// Qt leaves a structured value inside a variant map as an undecoded QDBusArgument, so it is
// unpacked here. A missing value or one of another type gives an empty list.
QList<Shortcut> shortcutsIn(const QVariant &value)
{
    QList<Shortcut> shortcuts;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> shortcuts;
    return shortcuts;
}

} // namespace

PortalGlobalHotKeys::PortalGlobalHotKeys(QObject *parent)
    : GlobalHotKeys(parent)
{
    // Qt D-Bus can only marshal types registered with it, and the list counts as a type of its own
    // beside its element.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Every request's answer, told apart by its path.
    bus.connect(portalService, QString(), requestInterface, QStringLiteral("Response"), this,
                SLOT(responded(uint, QVariantMap, QDBusMessage)));
    bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("ShortcutsChanged"), this,
                SLOT(shortcutsChanged(QDBusObjectPath, QDBusMessage)));
}

PortalGlobalHotKeys::~PortalGlobalHotKeys()
{
    if (m_session.isEmpty())
        return;
    QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
        portalService, m_session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
}

bool PortalGlobalHotKeys::isOffered()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    // Any reply with a version counts as an offer, whatever the number. An error or no answer
    // within 3000 ms counts as none.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    qCInfo(lcPortalHotKeys) << "The desktop portal offers no global shortcuts:" << reply.errorMessage();
    return false;
}

// Modifiers come in a fixed order, then the key: modifiers 0x1100 with key code 36 give
// "CTRL+LOGO+Return". The key code must be in the symbol table, which registerHotKey() checks
// before it stores a key.
QString PortalGlobalHotKeys::triggerOf(Key key)
{
    QStringList parts;
    if (key.modifiers & 0x1000)
        parts << QStringLiteral("CTRL");
    if (key.modifiers & 0x0800)
        parts << QStringLiteral("ALT");
    if (key.modifiers & 0x0200)
        parts << QStringLiteral("SHIFT");
    if (key.modifiers & 0x0100)
        parts << QStringLiteral("LOGO");
    parts << HotKeySymbols::nameOf(key.keyCode);
    return parts.join(QLatin1Char('+'));
}

bool PortalGlobalHotKeys::isAvailable() const
{
    return true;
}

GlobalHotKeys::Registration PortalGlobalHotKeys::registerHotKey(Key key, quint32 id)
{
    if (HotKeySymbols::nameOf(key.keyCode).isEmpty())
        return {.ref = 0, .status = keyNotOnKeyboard};
    // References start at 1, so 0 stays free to mean a failed registration.
    const HotKeyRef ref = m_nextRef++;
    m_shortcuts.emplace(ref, Registered{.key = key, .id = id});
    bindWhenChanged();
    return {.ref = ref, .status = 0};
}

void PortalGlobalHotKeys::unregisterHotKey(HotKeyRef ref)
{
    // Only the local entry goes. The id stays in m_bound, so registering the same key and
    // description under it again sends nothing to the desktop and works at once.
    m_shortcuts.erase(ref);
}

QString PortalGlobalHotKeys::triggerDescription(HotKeyRef ref) const
{
    const auto found = m_shortcuts.find(ref);
    return found == m_shortcuts.end() ? QString() : m_triggers.value(shortcutIdOf(found->second.id));
}

void PortalGlobalHotKeys::request(const QString &method, const QList<QVariant> &arguments, const QString &token,
                                  ResponseHandler handler)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The request's path is known before the call, so its Response cannot come unnoticed.
    const QString requestPath = DesktopPortal::requestPath(bus, token);
    m_pendingRequests.insert(requestPath, handler);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method, requestPath]() {
        watcher->deleteLater();
        // A call that went through only means the portal took the request; its outcome still comes
        // as a Response.
        if (!watcher->isError())
            return;
        qCWarning(lcPortalHotKeys) << "The desktop portal refused" << method << ":" << watcher->error().message();
        const auto pending = m_pendingRequests.find(requestPath);
        // Whichever comes first, the error or the Response, removes the entry, so the handler runs
        // once at most. The 2 passed on stands for failure, as any response other than 0 does to
        // the handlers.
        if (pending != m_pendingRequests.end()) {
            const ResponseHandler handler = pending.value();
            m_pendingRequests.erase(pending);
            (this->*handler)(2, {});
        }
    });
}

void PortalGlobalHotKeys::createSession()
{
    // Keys registered while the session is being opened are only stored; sessionCreated() then
    // binds them all together.
    if (m_creatingSession)
        return;
    m_creatingSession = true;
    const QString token = QStringLiteral("quillbox%1").arg(m_nextToken++);
    request(QStringLiteral("CreateSession"),
            {QVariantMap{{QStringLiteral("handle_token"), token},
                         {QStringLiteral("session_handle_token"), QStringLiteral("quillbox_hotkeys")}}},
            token, &PortalGlobalHotKeys::sessionCreated);
}

void PortalGlobalHotKeys::sessionCreated(uint response, const QVariantMap &results)
{
    // Cleared on failure as well, so that the next registration can ask for a session again.
    m_creatingSession = false;
    const QString session = results.value(QStringLiteral("session_handle")).toString();
    if (response != 0 || session.isEmpty()) {
        qCWarning(lcPortalHotKeys) << "The desktop portal did not open a global shortcuts session: response"
                                   << response;
        return;
    }
    m_session = session;
    bindWhenChanged();
}

void PortalGlobalHotKeys::bindWhenChanged()
{
    if (m_session.isEmpty()) {
        createSession();
        return;
    }
    if (m_binding) {
        // However many changes come during a bind, they leave one flag and so cause one further
        // bind, which reads the keys as they are by then.
        m_bindPending = true;
        return;
    }
    QList<Shortcut> shortcuts;
    QHash<QString, QString> wanted;
    for (const auto &[ref, shortcut] : m_shortcuts) {
        const QString id = shortcutIdOf(shortcut.id);
        const QString trigger = triggerOf(shortcut.key);
        // Joining both parts makes a change of the description alone count as a change too.
        wanted.insert(id, trigger + QLatin1Char('\n') + shortcut.key.description);
        shortcuts.append({id,
                          {{QStringLiteral("description"), shortcut.key.description},
                           {QStringLiteral("preferred_trigger"), trigger}}});
    }
    // Only keys still registered are compared. With hotkey-1 and hotkey-2 bound and hotkey-2 since
    // unregistered, nothing has changed and no call is made; a new hotkey-3 sends 1 and 3
    // together.
    const bool unchanged = std::all_of(wanted.keyValueBegin(), wanted.keyValueEnd(),
                                       [&](const auto &entry) { return m_bound.value(entry.first) == entry.second; });
    if (shortcuts.isEmpty() || unchanged)
        return;
    // A key asked for anew has no trigger of the desktop's until it answers.
    for (auto entry = wanted.keyValueBegin(); entry != wanted.keyValueEnd(); ++entry) {
        if (m_bound.value(entry->first) != entry->second)
            m_triggers.remove(entry->first);
        // Noted before the desktop has answered; shortcutsBound() empties the record if the bind
        // fails.
        m_bound.insert(entry->first, entry->second);
    }
    m_binding = true;
    const QString token = QStringLiteral("quillbox%1").arg(m_nextToken++);
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString(),
             QVariantMap{{QStringLiteral("handle_token"), token}}},
            token, &PortalGlobalHotKeys::shortcutsBound);
}

void PortalGlobalHotKeys::shortcutsBound(uint response, const QVariantMap &results)
{
    // Must be cleared before the call to bindWhenChanged() below, which would otherwise only set
    // the pending flag again.
    m_binding = false;
    if (response != 0) {
        qCWarning(lcPortalHotKeys) << "The desktop did not bind the hot key: response" << response;
        // Tried again on the next change of a key.
        m_bound.clear();
    } else {
        takeTriggers(results.value(QStringLiteral("shortcuts")));
    }
    // This runs after a failure as well: m_bound is empty then, so the waiting bind sends every
    // registered key.
    if (std::exchange(m_bindPending, false))
        bindWhenChanged();
}

void PortalGlobalHotKeys::takeTriggers(const QVariant &shortcuts)
{
    for (const Shortcut &shortcut : shortcutsIn(shortcuts)) {
        const QString trigger = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
        // An id without an entry reads as empty, so a first report with no description is no
        // change and signals nothing.
        if (m_triggers.value(shortcut.id) == trigger)
            continue;
        // Stored before the signal, so a receiver that calls triggerDescription() gets the new
        // text.
        m_triggers.insert(shortcut.id, trigger);
        qCInfo(lcPortalHotKeys) << "The desktop binds" << shortcut.id << "to" << trigger;
        for (const auto &[ref, registered] : m_shortcuts) {
            if (shortcutIdOf(registered.id) == shortcut.id)
                Q_EMIT triggerDescriptionChanged(ref);
        }
    }
}

void PortalGlobalHotKeys::responded(uint response, const QVariantMap &results, const QDBusMessage &message)
{
    const auto pending = m_pendingRequests.find(message.path());
    if (pending == m_pendingRequests.end())
        return;
    // The handler is copied and its entry removed before it runs, since it may send another
    // request and so insert into the same hash.
    const ResponseHandler handler = pending.value();
    m_pendingRequests.erase(pending);
    (this->*handler)(response, results);
}

void PortalGlobalHotKeys::activated(const QDBusObjectPath &session, const QString &shortcutId, qulonglong,
                                    const QVariantMap &)
{
    if (session.path() != m_session)
        return;
    for (const auto &[ref, shortcut] : m_shortcuts) {
        if (shortcutIdOf(shortcut.id) == shortcutId) {
            Q_EMIT hotKeyPressed(shortcut.id);
            // Leaving at once keeps the loop from going on through m_shortcuts after receivers
            // have run, and gives one press per activation.
            return;
        }
    }
}

void PortalGlobalHotKeys::shortcutsChanged(const QDBusObjectPath &session, const QDBusMessage &message)
{
    // The shortcuts are the second argument, so a shorter message is ignored, as is one for
    // another session.
    if (session.path() == m_session && message.arguments().size() >= 2)
        takeTriggers(message.arguments().at(1));
}

} // namespace quillbox
