// A Secret Service that answers and will not store anything, on the session bus it is given:
//   quillbox_fixture_refusing_secret_service locked|none
// "locked": its default collection is locked, as when its user would not unlock it; "none": it has
// no default collection. Items are found nowhere.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>

#include <cstdio>

namespace {

// Served as the default collection: the alias, the list of collections and the exported object
// have to agree on this path.
const QString collectionPath = QStringLiteral("/org/freedesktop/secrets/collection/login");

class Collection : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Collection")
    Q_PROPERTY(QList<QDBusObjectPath> Items READ items)
    Q_PROPERTY(QString Label READ label)
    Q_PROPERTY(bool Locked READ locked)
    Q_PROPERTY(qulonglong Created READ created)
    Q_PROPERTY(qulonglong Modified READ created)

public:
    QList<QDBusObjectPath> items() const { return {}; }
    QString label() const { return QStringLiteral("Login"); }
    // Stays true for the life of the process, so a client that asks again still finds the
    // collection locked.
    bool locked() const { return true; }
    qulonglong created() const { return 0; }
};

class Service : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Service")
    Q_PROPERTY(QList<QDBusObjectPath> Collections READ collections)

public:
    explicit Service(bool hasDefault)
        : m_hasDefault(hasDefault)
    {
    }
    QList<QDBusObjectPath> collections() const
    {
        return m_hasDefault ? QList<QDBusObjectPath>{QDBusObjectPath(collectionPath)} : QList<QDBusObjectPath>{};
    }

public Q_SLOTS:
    // Qt sends the returned value as the first output argument and the non-const reference as the
    // second, so the order of the two matters to the client.
    QDBusVariant OpenSession(const QString &algorithm, const QDBusVariant &, QDBusObjectPath &result)
    {
        // The method runs on after the error, but sendErrorReply marks the reply as delayed, so
        // the values set below are not sent as a second answer.
        if (algorithm != QLatin1String("plain"))
            sendErrorReply(QDBusError::NotSupported, QStringLiteral("only plain sessions"));
        result = QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/session/1"));
        return QDBusVariant(QString());
    }
    QDBusObjectPath ReadAlias(const QString &name)
    {
        const bool known = m_hasDefault && name == QLatin1String("default");
        // A D-Bus object path cannot be empty; "/" is how this interface says that an alias names
        // no collection.
        return QDBusObjectPath(known ? collectionPath : QStringLiteral("/"));
    }
    // Two outputs again: the unlocked matches are returned and the locked ones go into the
    // reference. Both are empty, so a search succeeds and finds nothing.
    QList<QDBusObjectPath> SearchItems(const QMap<QString, QString> &, QList<QDBusObjectPath> &locked)
    {
        locked.clear();
        return {};
    }

private:
    bool m_hasDefault;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Has to come before the objects are exported: SearchItems takes this map, and Qt can only
    // offer a slot whose argument types it knows how to marshal.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    // With no argument value(1) is an empty string, which is treated like "none".
    const bool hasDefault = QCoreApplication::arguments().value(1) == QLatin1String("locked");
    Service service(hasDefault);
    Collection collection;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties;
    // The name is claimed last, so a client that waits for it finds the objects already in place.
    // For "none" the collection is not exported at all.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/secrets"), &service, exported)
        || (hasDefault && !bus.registerObject(collectionPath, &collection, exported))
        || !bus.registerService(QStringLiteral("org.freedesktop.secrets"))) {
        std::fprintf(stderr, "cannot serve on the session bus\n");
        return 1;
    }
    return QCoreApplication::exec();
}

#include "RefusingSecretService.moc"
