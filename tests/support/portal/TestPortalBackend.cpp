// The desktop portal backend of the Wayland test session: what a desktop's own backend does for
// org.freedesktop.impl.portal.GlobalShortcuts and org.freedesktop.impl.portal.Screenshot (with the
// org.freedesktop.impl.portal.Access dialog the portal asks first, which always allows), with a control object the
// tests drive (org.quillbox.TestPortal at /org/quillbox/TestPortal).
//
//   quillbox_test_portal --portal-file <dir>/quillboxtest.portal [--no-global-shortcuts]
//
// It owns org.freedesktop.impl.portal.desktop.quillboxtest and writes the .portal file that names it to
// xdg-desktop-portal, listing GlobalShortcuts only while it is offered. Control methods:
//   SetGlobalShortcutsOffered(b)  rewrites the .portal file and ends the running xdg-desktop-portal, so
//                                 the next call to the portal starts one that reads it anew
//   Activate(s id) -> u           a press and release of the shortcut bound under that id: Activated,
//                                 then Deactivated, to every session that bound it; how many sessions
//   SetTriggerDescription(s id, s text) -> u
//                                 the desktop gives the shortcut another trigger: ShortcutsChanged to
//                                 every session that bound it (and to later bindings of the id)
//   Shortcuts() -> a(ossss)       every bound shortcut: session, id, description, preferred trigger and
//                                 trigger description (the preferred one in a desktop's words, "Shift+Alt+T")
//   SetScreenshotResult(s)        what Screenshot answers from now on: an absolute PNG path or file URI
//                                 (success with that URI), "cancel" (response 1) or "refuse" (response 2,
//                                 the default)
//   ScreenshotRequests() -> aa{sv}
//                                 the options of every Screenshot request so far
//   Reset()                       forgets sessions, triggers, requests and the screenshot result

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <map>
#include <sys/types.h>

namespace {

const QString backendName = QStringLiteral("org.freedesktop.impl.portal.desktop.quillboxtest");
const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts");
const QString screenshotInterface = QStringLiteral("org.freedesktop.impl.portal.Screenshot");
const QString accessInterface = QStringLiteral("org.freedesktop.impl.portal.Access");
const QString requestInterface = QStringLiteral("org.freedesktop.impl.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.impl.portal.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString controlPath = QStringLiteral("/org/quillbox/TestPortal");
const QString controlInterface = QStringLiteral("org.quillbox.TestPortal");
const QString frontendName = QStringLiteral("org.freedesktop.portal.Desktop");

// The first value of every answer respond() sends. They are uint because the type held in the
// QVariant decides the D-Bus type, and an int would go out with another signature.
constexpr uint responseSuccess = 0;
constexpr uint responseCancelled = 1;
constexpr uint responseOther = 2;

} // namespace

// One shortcut as the portal sends it: its id and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(PortalShortcut)

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    // Goes out as the D-Bus structure (sa{sv}). The order here and in the operator below must stay
    // the same, since a structure's fields carry no names.
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// One bound shortcut as the control's Shortcuts() lists it.
struct BoundShortcut {
    // Kept as an object path, not a string, so that the structure has the signature (ossss) the
    // control method promises. control() fills the struct by position, so the order of the fields
    // matters there too.
    QDBusObjectPath session;
    QString id;
    QString description;
    QString preferredTrigger;
    QString triggerDescription;
};
Q_DECLARE_METATYPE(BoundShortcut)

QDBusArgument &operator<<(QDBusArgument &argument, const BoundShortcut &bound)
{
    argument.beginStructure();
    argument << bound.session << bound.id << bound.description << bound.preferredTrigger << bound.triggerDescription;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, BoundShortcut &bound)
{
    // Reads the fields in the order the operator above writes them. qDBusRegisterMetaType needs
    // both operators, even though this program only sends the type.
    argument.beginStructure();
    argument >> bound.session >> bound.id >> bound.description >> bound.preferredTrigger >> bound.triggerDescription;
    argument.endStructure();
    return argument;
}

namespace {

// Answers both sides from one object: the portal's calls and the tests' control calls arrive in
// handleMessage(), which sorts them by path, interface and member. Control calls change the fields
// below, and portal calls are answered from them at once, so no request stays open. A virtual
// object gets the raw messages of a whole path tree, which suits sessions whose object paths are
// chosen by the caller and so are not known beforehand.
class TestPortal : public QDBusVirtualObject
{
public:
    // Only stores its arguments. main() writes the portal file, registers the object and takes the
    // bus name, in that order.
    TestPortal(QDBusConnection connection, QString portalFile, bool globalShortcuts)
        : m_connection(std::move(connection))
        , m_portalFile(std::move(portalFile))
        , m_globalShortcuts(globalShortcuts)
    {
    }

    bool writePortalFile() const
    {
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a portal
        // starting meanwhile reads either the old file or the complete new one. commit() also
        // fails when an earlier write did, so the result of write() needs no check of its own.
        QSaveFile file(m_portalFile);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The portal offers Screenshot only beside an Access dialog, which a request that is not
        // interactive goes through first.
        QByteArray interfaces = accessInterface.toUtf8() + ';' + screenshotInterface.toUtf8() + ';';
        // With shortcuts offered the list has three entries, GlobalShortcuts, Access and
        // Screenshot, each ended by a semicolon; otherwise the last two. The file must agree with
        // m_globalShortcuts, which also decides whether handleMessage() answers the shortcut
        // calls.
        if (m_globalShortcuts)
            interfaces = shortcutsInterface.toUtf8() + ';' + interfaces;
        file.write("[portal]\nDBusName=" + backendName.toUtf8() + "\nInterfaces=" + interfaces
                   + "\nUseIn=quillboxtest\n");
        return file.commit();
    }

    // No description of the methods is given, so a caller has to know them already.
    QString introspect(const QString &) const override { return {}; }

    // Each branch sends its own answer and returns true, which tells Qt that the message is dealt
    // with. A known member with the wrong number of arguments matches no branch and ends at the
    // UnknownMethod error at the bottom, so the at() calls stay within the list.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        const QString interface = message.interface();
        const QString member = message.member();
        const QList<QVariant> arguments = message.arguments();
        if (message.path() == controlPath && interface == controlInterface)
            return control(message);
        if (interface == propertiesInterface)
            return properties(message);
        // Requests are answered before handleMessage() returns and are not recorded, so there is
        // nothing to cancel and an empty reply is enough.
        if (interface == requestInterface && member == QLatin1String("Close"))
            return reply(message, {});
        // Close is called on the session's own object, so the message's path is the key
        // CreateSession stored. Erasing a path that is not in the map does nothing, and closing
        // twice gets the same empty reply.
        if (interface == sessionInterface && member == QLatin1String("Close")) {
            m_sessions.erase(message.path());
            return reply(message, {});
        }
        // While shortcuts are not offered these calls fall through to the UnknownMethod error, as
        // from a backend without the interface.
        if (interface == shortcutsInterface && m_globalShortcuts) {
            if (member == QLatin1String("CreateSession") && arguments.size() == 4) {
                const QString session = arguments.at(1).value<QDBusObjectPath>().path();
                // Indexing the map creates the entry with an empty list. bind() and ListShortcuts
                // look for that entry and answer response 2 without it, so a session has to be
                // created first. A path that is already there keeps its shortcuts.
                m_sessions[session];
                return respond(message, responseSuccess, {{QStringLiteral("session_handle"), session}});
            }
            if (member == QLatin1String("BindShortcuts") && arguments.size() == 5)
                return bind(message, arguments.at(1).value<QDBusObjectPath>().path(),
                            demarshall(arguments.at(2).value<QDBusArgument>()));
            if (member == QLatin1String("ListShortcuts") && arguments.size() == 2) {
                const auto session = m_sessions.find(arguments.at(1).value<QDBusObjectPath>().path());
                if (session == m_sessions.end())
                    return respond(message, responseOther, {});
                // Sends the list as bind() stored it, with any trigger text setTrigger() has
                // changed since.
                return respond(message, responseSuccess,
                               {{QStringLiteral("shortcuts"), QVariant::fromValue(session->second)}});
            }
        }
        // The user allows what is asked.
        if (interface == accessInterface && member == QLatin1String("AccessDialog"))
            return respond(message, responseSuccess, {});
        if (interface == screenshotInterface) {
            if (member == QLatin1String("Screenshot") && arguments.size() == 4) {
                // Recorded before the result is looked at, so requests that end cancelled or
                // refused are listed too. The map arrives still marshalled, as a QDBusArgument,
                // and qdbus_cast unpacks it.
                m_screenshotRequests.append(qdbus_cast<QVariantMap>(arguments.at(3)));
                if (m_screenshotResult == QLatin1String("cancel"))
                    return respond(message, responseCancelled, {});
                // An empty result is the state at start and after Reset, which makes refusal the
                // default.
                if (m_screenshotResult.isEmpty() || m_screenshotResult == QLatin1String("refuse"))
                    return respond(message, responseOther, {});
                const QUrl url = m_screenshotResult.startsWith(QLatin1Char('/'))
                    ? QUrl::fromLocalFile(m_screenshotResult)
                    : QUrl(m_screenshotResult);
                return respond(message, responseSuccess, {{QStringLiteral("uri"), url.toString()}});
            }
            if (member == QLatin1String("PickColor"))
                return respond(message, responseOther, {});
        }
        // Reached by whatever no branch above took. An error is sent so that the caller fails at
        // once instead of waiting for its timeout.
        m_connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     QStringLiteral("No such method here: %1.%2").arg(interface, member)));
        return true;
    }

private:
    // Lists of structures arrive as an unparsed QDBusArgument. Streaming it out uses the
    // PortalShortcut operator above for each element.
    static QList<PortalShortcut> demarshall(const QDBusArgument &argument)
    {
        QList<PortalShortcut> shortcuts;
        argument >> shortcuts;
        return shortcuts;
    }

    bool reply(const QDBusMessage &message, const QList<QVariant> &values)
    {
        m_connection.send(message.createReply(values));
        return true;
    }

    // Portal answers have two parts, a response code and a map of results. The map is sent even
    // when it is empty, because the caller expects both values.
    bool respond(const QDBusMessage &message, uint response, const QVariantMap &results)
    {
        return reply(message, {QVariant::fromValue(response), results});
    }

    // Serves Get and GetAll from a map built for each call. An interface with no entry,
    // GlobalShortcuts while not offered included, gives an empty map for GetAll and an error for
    // Get. Other members, such as Set, get the error too.
    bool properties(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        // value() yields an invalid QVariant for a missing argument, hence an empty name that
        // matches no interface, where at() would assert.
        const QString interface = arguments.value(0).toString();
        QVariantMap values;
        if (interface == shortcutsInterface && m_globalShortcuts)
            values.insert(QStringLiteral("version"), 1u);
        else if (interface == screenshotInterface)
            values.insert(QStringLiteral("version"), 2u);
        if (message.member() == QLatin1String("GetAll"))
            return reply(message, {values});
        // Get returns a variant on the bus, so the number is wrapped in QDBusVariant; unwrapped it
        // would go out as a plain uint. GetAll needs no wrapping, since the values of a
        // QVariantMap are sent as variants.
        if (message.member() == QLatin1String("Get") && values.contains(arguments.value(1).toString()))
            return reply(message, {QVariant::fromValue(QDBusVariant(values.value(arguments.value(1).toString())))});
        m_connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                   QStringLiteral("No such property")));
        return true;
    }

    // What the desktop reports for a shortcut: the trigger a test gave its id, else the preferred one in
    // the words a desktop uses for keys ("SHIFT+ALT+t" is "Shift+Alt+T").
    QString triggerFor(const PortalShortcut &shortcut) const
    {
        const auto given = m_triggers.find(shortcut.id);
        if (given != m_triggers.end())
            return given->second;
        // The lookup is case-sensitive and takes modifiers in capitals: "LOGO" becomes "Super",
        // but "logo" is treated like any other key and becomes "Logo".
        static const QHash<QString, QString> modifiers{{QStringLiteral("CTRL"), QStringLiteral("Ctrl")},
                                                       {QStringLiteral("ALT"), QStringLiteral("Alt")},
                                                       {QStringLiteral("SHIFT"), QStringLiteral("Shift")},
                                                       {QStringLiteral("LOGO"), QStringLiteral("Super")}};
        QStringList words;
        // A part that is no known modifier gets its first letter in upper case and keeps the rest:
        // "CTRL+space" gives "Ctrl+Space" and "LOGO+F5" gives "Super+F5". Without a preferred
        // trigger the split yields one empty part, and the description is empty.
        for (const QString &part :
             shortcut.properties.value(QStringLiteral("preferred_trigger")).toString().split(QLatin1Char('+')))
            words << modifiers.value(part, part.left(1).toUpper() + part.mid(1));
        return words.join(QLatin1Char('+'));
    }

    // Stores the requested shortcuts with a trigger description added to each, and answers with
    // the same list. An unknown session gets response 2 and changes nothing.
    bool bind(const QDBusMessage &message, const QString &sessionPath, const QList<PortalShortcut> &requested)
    {
        const auto session = m_sessions.find(sessionPath);
        if (session == m_sessions.end())
            return respond(message, responseOther, {});
        QList<PortalShortcut> bound;
        for (const PortalShortcut &shortcut : requested) {
            // The properties are copied, so what the caller sent, description and preferred
            // trigger among it, stays in the list for Shortcuts() to report.
            QVariantMap properties = shortcut.properties;
            properties.insert(QStringLiteral("trigger_description"), triggerFor(shortcut));
            bound.append({shortcut.id, properties});
        }
        // Replaces the session's list: shortcuts of an earlier bind that are not requested again
        // are gone.
        session->second = bound;
        return respond(message, responseSuccess, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }

    // Signals leave from the desktop object, not from the session's; their first argument names
    // the session they are meant for.
    void emitSignal(const QString &name, const QList<QVariant> &values)
    {
        QDBusMessage signal = QDBusMessage::createSignal(desktopPath, shortcutsInterface, name);
        signal.setArguments(values);
        m_connection.send(signal);
    }

    // Returns the number of sessions, not of signals: an id bound in two sessions sends four
    // signals and returns 2. An id bound nowhere sends none and returns 0.
    uint activate(const QString &id)
    {
        uint count = 0;
        // Milliseconds since 1970, in 64 bits because the value has long outgrown 32. It is taken
        // once, so every session reports the same press.
        const qulonglong timestamp = static_cast<qulonglong>(QDateTime::currentMSecsSinceEpoch());
        for (const auto &[session, shortcuts] : m_sessions) {
            // Looks for one match only, so a session whose list holds the id twice still gets one
            // press and counts once.
            const bool bound = std::any_of(shortcuts.begin(), shortcuts.end(),
                                           [&](const PortalShortcut &shortcut) { return shortcut.id == id; });
            if (!bound)
                continue;
            const QVariant path = QVariant::fromValue(QDBusObjectPath(session));
            emitSignal(QStringLiteral("Activated"), {path, id, timestamp, QVariantMap()});
            // The release is stamped 50 ms after the press, say 1000 and 1050, but both signals
            // are sent without a wait between them.
            emitSignal(QStringLiteral("Deactivated"), {path, id, timestamp + 50, QVariantMap()});
            ++count;
        }
        return count;
    }

    uint setTrigger(const QString &id, const QString &trigger)
    {
        // Stored even when no session has the id now: triggerFor() looks here first, so a later
        // bind reports this text instead of the preferred trigger.
        m_triggers[id] = trigger;
        uint count = 0;
        // The lists are taken by reference, so the new text lands in m_sessions itself and shows
        // in later ListShortcuts and Shortcuts() answers.
        for (auto &[session, shortcuts] : m_sessions) {
            bool changed = false;
            for (PortalShortcut &shortcut : shortcuts) {
                if (shortcut.id != id)
                    continue;
                shortcut.properties.insert(QStringLiteral("trigger_description"), trigger);
                changed = true;
            }
            if (!changed)
                continue;
            // Carries the session's whole list, the unchanged shortcuts too, and is sent once per
            // session, after all its entries are updated.
            emitSignal(QStringLiteral("ShortcutsChanged"),
                       {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts)});
            ++count;
        }
        return count;
    }

    // Ends the running frontend, so that the next call starts one that reads the .portal file anew.
    bool restartFrontend()
    {
        QDBusConnectionInterface *bus = m_connection.interface();
        const QDBusReply<uint> pid = bus->servicePid(frontendName);
        // No process id means that nobody owns the name. There is nothing to end, and the next
        // start reads the new file anyway.
        if (!pid.isValid())
            return true;
        ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
        const QDeadlineTimer deadline(10000);
        // SIGTERM only asks, so the bus is polled every 20 ms, for up to 10 seconds, until the
        // name is free. Returning earlier could let the test's next call reach the old process,
        // which has read the old file. The wait blocks this thread, so other calls are handled
        // after it.
        while (!deadline.hasExpired()) {
            if (!bus->isServiceRegistered(frontendName).value())
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    bool control(const QDBusMessage &message)
    {
        const QString member = message.member();
        const QList<QVariant> arguments = message.arguments();
        if (member == QLatin1String("SetGlobalShortcutsOffered") && arguments.size() == 1) {
            // The order counts: writePortalFile() reads the flag, and the frontend reads the file
            // when it starts, so the flag comes first, then the file, then the restart. If the
            // file cannot be written the frontend is left running. On either failure the flag
            // stays changed and the sessions stay cleared.
            m_globalShortcuts = arguments.at(0).toBool();
            // Sessions came from the frontend that is about to end. Triggers, screenshot requests
            // and the screenshot result outlive the switch.
            m_sessions.clear();
            if (!writePortalFile() || !restartFrontend()) {
                m_connection.send(message.createErrorReply(QStringLiteral("org.quillbox.TestPortal.Failed"),
                                                           QStringLiteral("The portal did not restart")));
                return true;
            }
            return reply(message, {});
        }
        if (member == QLatin1String("Activate") && arguments.size() == 1)
            return reply(message, {QVariant::fromValue(activate(arguments.at(0).toString()))});
        if (member == QLatin1String("SetTriggerDescription") && arguments.size() == 2)
            return reply(message,
                         {QVariant::fromValue(setTrigger(arguments.at(0).toString(), arguments.at(1).toString()))});
        if (member == QLatin1String("Shortcuts")) {
            QList<BoundShortcut> bound;
            // The rows are ordered by session path, and within a session in the order they were
            // bound. A session with nothing bound adds no row, and a property the caller did not
            // send is listed as an empty string.
            for (const auto &[session, shortcuts] : m_sessions) {
                for (const PortalShortcut &shortcut : shortcuts)
                    bound.append({QDBusObjectPath(session), shortcut.id,
                                  shortcut.properties.value(QStringLiteral("description")).toString(),
                                  shortcut.properties.value(QStringLiteral("preferred_trigger")).toString(),
                                  shortcut.properties.value(QStringLiteral("trigger_description")).toString()});
            }
            return reply(message, {QVariant::fromValue(bound)});
        }
        if (member == QLatin1String("SetScreenshotResult") && arguments.size() == 1) {
            m_screenshotResult = arguments.at(0).toString();
            return reply(message, {});
        }
        if (member == QLatin1String("ScreenshotRequests")) {
            return reply(message, {QVariant::fromValue(m_screenshotRequests)});
        }
        // m_globalShortcuts and the portal file are left alone, so no restart is needed. A client
        // that still holds a session from before gets response 2 when it binds, until it creates a
        // session again.
        if (member == QLatin1String("Reset")) {
            m_sessions.clear();
            m_triggers.clear();
            m_screenshotRequests.clear();
            m_screenshotResult.clear();
            return reply(message, {});
        }
        m_connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                   QStringLiteral("No such control: %1").arg(member)));
        return true;
    }

    QDBusConnection m_connection;
    QString m_portalFile;
    // Must match what the portal file on disk lists; changed only together with a rewrite of that
    // file.
    bool m_globalShortcuts;
    // The shortcuts bound in each session, by the session's object path.
    std::map<QString, QList<PortalShortcut>> m_sessions;
    // Trigger texts given by a test, by shortcut id. They apply across sessions and stay when a
    // session closes.
    std::map<QString, QString> m_triggers;
    // Kept as the test gave it, a word, a path or a URI; it is interpreted anew at each Screenshot
    // call.
    QString m_screenshotResult;
    QList<QVariantMap> m_screenshotRequests;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Qt can marshal these types only once they are registered, so this comes before the object
    // can receive a call. The lists are types of their own and need their own registration.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    qDBusRegisterMetaType<BoundShortcut>();
    qDBusRegisterMetaType<QList<BoundShortcut>>();
    qDBusRegisterMetaType<QList<QVariantMap>>();

    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype fileAt = arguments.indexOf(QStringLiteral("--portal-file"));
    // The second test catches the option standing last with no path after it, which would
    // otherwise read past the end of the list.
    if (fileAt < 0 || fileAt + 1 >= arguments.size()) {
        std::fprintf(stderr, "usage: quillbox_test_portal --portal-file <path> [--no-global-shortcuts]\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Lives on the stack of main() and has to outlast exec(), because the bus connection calls
    // into it.
    TestPortal portal(bus, arguments.at(fileAt + 1), !arguments.contains(QStringLiteral("--no-global-shortcuts")));
    if (!portal.writePortalFile()) {
        std::fprintf(stderr, "quillbox_test_portal: cannot write %s\n", qPrintable(arguments.at(fileAt + 1)));
        return 1;
    }
    // SubPath brings in calls to the objects below the desktop path as well, which is how Close on
    // a session or request arrives here. The control object has nothing below it and is registered
    // for its own path alone.
    if (!bus.registerVirtualObject(desktopPath, &portal, QDBusConnection::SubPath)
        || !bus.registerVirtualObject(controlPath, &portal)) {
        std::fprintf(stderr, "quillbox_test_portal: cannot register its objects\n");
        return 1;
    }
    // The name last: who sees it owned finds the objects in place.
    if (!bus.registerService(backendName)) {
        std::fprintf(stderr, "quillbox_test_portal: cannot own %s\n", qPrintable(backendName));
        return 1;
    }
    return QCoreApplication::exec();
}
