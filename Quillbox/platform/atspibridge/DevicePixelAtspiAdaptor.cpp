#include "Quillbox/platform/atspibridge/DevicePixelAtspiAdaptor.h"
#include "Quillbox/platform/atspibridge/AtspiObjectReference.h"

#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QRect>
#include <QWindow>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <QtGui/private/qspiaccessiblebridge_p.h>
#include <qpa/qplatformintegration.h>

namespace quillbox {

namespace {

// Where the bridge's objects are on the bus: the application at root, every other object at its
// accessibility id.
const QString objectsPath = QStringLiteral("/org/a11y/atspi/accessible");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString nullPath = QStringLiteral("/org/a11y/atspi/null");
const QString componentInterface = QStringLiteral("org.a11y.atspi.Component");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
// AT-SPI's coordinates from the top left of the screen and of the object's window; Qt's bridge takes every
// other type as the screen's, and so does this adaptor.
constexpr uint screenCoordinates = 0;
constexpr uint windowCoordinates = 1;

// Qt's bridge, when the platform's accessibility is AT-SPI.
QSpiAccessibleBridge *qtBridge()
{
    QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? dynamic_cast<QSpiAccessibleBridge *>(integration->accessibility()) : nullptr;
}

QAccessibleInterface *objectAt(const QString &path)
{
    if (path == rootPath)
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    if (!path.startsWith(objectsPath + QLatin1Char('/')))
        return nullptr;
    bool isNumber = false;
    const QAccessible::Id id = QStringView(path).mid(objectsPath.size() + 1).toUInt(&isNumber);
    return isNumber ? QAccessible::accessibleInterface(id) : nullptr;
}

QString pathOf(QAccessibleInterface *object)
{
    if (!object || !object->isValid())
        return nullPath;
    if (object->role() == QAccessible::Application)
        return rootPath;
    return objectsPath + QLatin1Char('/') + QString::number(QAccessible::uniqueId(object));
}

// The top-level window the object is drawn in; none for the application itself.
const QWindow *windowOf(QAccessibleInterface *object)
{
    const QWindow *window = object->window();
    while (window && window->parent())
        window = window->parent();
    return window;
}

// Where window coordinates count from, in device pixels: the window's top left as the display server has it;
// the screen's origin for screen coordinates and for an object in no window.
QPoint originOf(const QWindow *window, uint coordinateType)
{
    if (coordinateType != windowCoordinates || !window)
        return {};
    return QHighDpi::toNativeGlobalPosition(window->geometry().topLeft(), window);
}

// A box given in logical screen pixels, in the device pixels of that coordinate type, mapped as the object's
// window is mapped to the screen.
QRect deviceBox(QAccessibleInterface *object, const QRect &logical, uint coordinateType)
{
    const QWindow *window = windowOf(object);
    return QHighDpi::toNativeGlobalPosition(logical, window).translated(-originOf(window, coordinateType));
}

// A point given in the device pixels of that coordinate type, in logical screen pixels.
QPoint logicalPoint(QAccessibleInterface *object, const QPoint &device, uint coordinateType)
{
    const QWindow *window = windowOf(object);
    return QHighDpi::fromNativeGlobalPosition(device + originOf(window, coordinateType), window);
}

QVariantList boxReply(const QRect &box)
{
    return {box.x(), box.y(), box.width(), box.height()};
}

} // namespace

DevicePixelAtspiAdaptor::DevicePixelAtspiAdaptor(QObject *parent)
    : QDBusVirtualObject(parent)
{
    qDBusRegisterMetaType<AtspiObjectReference>();
}

DevicePixelAtspiAdaptor::~DevicePixelAtspiAdaptor()
{
    QAccessible::removeActivationObserver(this);
}

void DevicePixelAtspiAdaptor::install()
{
    static QPointer<DevicePixelAtspiAdaptor> installed;
    if (installed || !QHighDpiScaling::isActive() || !qtBridge())
        return;
    installed = new DevicePixelAtspiAdaptor(QCoreApplication::instance());
    QAccessible::installActivationObserver(installed);
}

void DevicePixelAtspiAdaptor::accessibilityActiveChanged(bool active)
{
    // Qt's bridge tells of its turning active just before it registers its own handler at the same path, which
    // then finds the path taken: every call, the first included, comes here.
    if (active)
        registerOnBus();
}

void DevicePixelAtspiAdaptor::registerOnBus()
{
    QSpiAccessibleBridge *bridge = qtBridge();
    if (m_registered || !bridge)
        return;
    QDBusConnection bus = bridge->dBusConnection();
    if (!bus.isConnected())
        return;
    m_registered = bus.registerVirtualObject(objectsPath, this, QDBusConnection::SubPath);
    if (!m_registered)
        qWarning("The accessibility bridge's objects were registered before the program could scale their places: "
                 "screen readers are told them in logical pixels");
}

QDBusVirtualObject *DevicePixelAtspiAdaptor::qtAdaptor() const
{
    if (m_qtAdaptor)
        return m_qtAdaptor;
    if (QSpiAccessibleBridge *bridge = qtBridge()) {
        for (QDBusVirtualObject *adaptor :
             bridge->findChildren<QDBusVirtualObject *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (adaptor != this)
                m_qtAdaptor = adaptor;
        }
    }
    return m_qtAdaptor;
}

QString DevicePixelAtspiAdaptor::introspect(const QString &path) const
{
    QDBusVirtualObject *qt = qtAdaptor();
    return qt ? qt->introspect(path) : QString();
}

bool DevicePixelAtspiAdaptor::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (answerPlaced(message, connection))
        return true;
    QDBusVirtualObject *qt = qtAdaptor();
    return qt && qt->handleMessage(message, connection);
}

bool DevicePixelAtspiAdaptor::answerPlaced(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString interfaceName = message.interface();
    if (interfaceName != componentInterface && interfaceName != textInterface)
        return false;
    QAccessibleInterface *object = objectAt(message.path());
    if (!object || !object->isValid())
        return false;
    const QString member = message.member();
    const QString signature = message.signature();
    const QVariantList arguments = message.arguments();
    const auto reply = [&](const QVariantList &values) { return connection.send(message.createReply(values)); };
    if (interfaceName == componentInterface) {
        if (member == QLatin1String("GetExtents") && signature == QLatin1String("u"))
            return reply({QVariant::fromValue(deviceBox(object, object->rect(), arguments.at(0).toUInt()))});
        if (member == QLatin1String("GetPosition") && signature == QLatin1String("u")) {
            const QRect box = deviceBox(object, object->rect(), arguments.at(0).toUInt());
            return reply({box.x(), box.y()});
        }
        if (member == QLatin1String("GetSize") && signature.isEmpty()) {
            const QRect box = deviceBox(object, object->rect(), screenCoordinates);
            return reply({box.width(), box.height()});
        }
        if (member == QLatin1String("Contains") && signature == QLatin1String("iiu")) {
            const QPoint point(arguments.at(0).toInt(), arguments.at(1).toInt());
            return reply({deviceBox(object, object->rect(), arguments.at(2).toUInt()).contains(point)});
        }
        if (member == QLatin1String("GetAccessibleAtPoint") && signature == QLatin1String("iiu")) {
            const QPoint point = logicalPoint(object, QPoint(arguments.at(0).toInt(), arguments.at(1).toInt()),
                                              arguments.at(2).toUInt());
            // The deepest object there, below this one.
            QAccessibleInterface *found = nullptr;
            for (QAccessibleInterface *child = object->childAt(point.x(), point.y()); child;
                 child = child->childAt(point.x(), point.y()))
                found = child;
            const AtspiObjectReference reference{connection.baseService(), QDBusObjectPath(pathOf(found))};
            return reply({QVariant::fromValue(reference)});
        }
        return false;
    }
    QAccessibleTextInterface *text = object->textInterface();
    if (!text)
        return false;
    if (member == QLatin1String("GetCharacterExtents") && signature == QLatin1String("iu"))
        return reply(
            boxReply(deviceBox(object, text->characterRect(arguments.at(0).toInt()), arguments.at(1).toUInt())));
    if (member == QLatin1String("GetRangeExtents") && signature == QLatin1String("iiu")) {
        const int start = arguments.at(0).toInt();
        // -1 for the end of the text.
        const int end = arguments.at(1).toInt() == -1 ? text->characterCount() : arguments.at(1).toInt();
        if (end <= start)
            return reply(boxReply(QRect(-1, -1, 0, 0)));
        QRect logical;
        for (int offset = start; offset < end; ++offset)
            logical |= text->characterRect(offset);
        return reply(boxReply(deviceBox(object, logical, arguments.at(2).toUInt())));
    }
    if (member == QLatin1String("GetOffsetAtPoint") && signature == QLatin1String("iiu")) {
        const QPoint point
            = logicalPoint(object, QPoint(arguments.at(0).toInt(), arguments.at(1).toInt()), arguments.at(2).toUInt());
        return reply({text->offsetAtPoint(point)});
    }
    return false;
}

} // namespace quillbox
