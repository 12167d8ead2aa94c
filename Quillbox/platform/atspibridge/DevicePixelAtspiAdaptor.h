#pragma once

#include <QAccessible>
#include <QDBusVirtualObject>
#include <QPointer>

namespace quillbox {

// Qt's accessibility bridge gives every place and size in the program's logical pixels and takes every
// point in them, while screen readers, magnifiers and every other client of the accessibility bus count the
// screen's device pixels. Where the program's windows are scaled (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS),
// this adaptor takes the bridge's objects on the bus: it answers the calls that carry a place, a size or a
// point itself, from the same accessible interfaces mapped as the windows themselves are mapped to the
// screen, and hands every other call to Qt's bridge unchanged.
class DevicePixelAtspiAdaptor : public QDBusVirtualObject, public QAccessible::ActivationObserver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DevicePixelAtspiAdaptor)

public:
    // Takes the bridge's objects when some screen is scaled; at scale 1 Qt's answers are already in device
    // pixels, and nothing is installed. Call after the application object is made and before the event loop
    // runs, which is where Qt's bridge reaches the accessibility bus.
    static void install();

    ~DevicePixelAtspiAdaptor() override;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    void accessibilityActiveChanged(bool active) override;

private:
    explicit DevicePixelAtspiAdaptor(QObject *parent);

    // Puts this adaptor at the bridge's path on the accessibility bus, before Qt's bridge registers there.
    void registerOnBus();
    // Qt's own handler of the bridge's objects, which this adaptor hands calls on to.
    QDBusVirtualObject *qtAdaptor() const;
    // Answers a call that carries a place, a size or a point; false for any other call.
    bool answerPlaced(const QDBusMessage &message, const QDBusConnection &connection);

    mutable QPointer<QDBusVirtualObject> m_qtAdaptor;
    bool m_registered = false;
};

} // namespace quillbox
