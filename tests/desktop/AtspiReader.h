#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>

#include <optional>

namespace quillbox::test {

// AT-SPI's role and state numbers, as its D-Bus interface defines them.
constexpr uint pushButtonRole = 43;
constexpr uint focusableState = 11;

struct AtspiReference {
    QString service;
    QString path;
};

// What a screen reader finds of one object.
struct SeenObject {
    QString name;
    uint role = 0;
    bool isFocusable = false;
};

// Reads the accessibility tree over the AT-SPI bus, as a screen reader does: the application with the
// display name, then everything below it. Blocking D-Bus calls, so it runs off the GUI thread, which
// answers them.
class AtspiReader
{
public:
    explicit AtspiReader(const QString &busAddress);
    ~AtspiReader();

    QList<SeenObject> objectsOf(const QString &applicationName);

    // The address of the session's accessibility bus; empty when none answers.
    static QString accessibilityBusAddress();
    // Reads the application's objects from a thread of its own while the GUI thread answers, trying for
    // a few seconds until the application has registered; nothing when it never does.
    static QList<SeenObject> readFromAnotherThread(const QString &applicationName);
    // The first object of that name.
    static std::optional<SeenObject> find(const QList<SeenObject> &seen, const QString &name);

private:
    QDBusMessage call(const AtspiReference &object, const QString &interface, const QString &method,
                      const QVariantList &arguments = {});
    QList<AtspiReference> children(const AtspiReference &object);
    QString name(const AtspiReference &object);
    SeenObject describe(const AtspiReference &object);

    QDBusConnection m_bus;
};

} // namespace quillbox::test
