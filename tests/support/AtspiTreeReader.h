#pragma once

#include <QDBusConnection>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quillbox::test {

// One object of an application's accessibility tree as a screen reader sees it.
struct AtspiObject {
    QString service;
    QString path;
    QString name;
    QString description;
    uint role = 0;
    bool isFocusable = false;
    // The name of the top-level window the object lies in.
    QString window;
};

// Reads and works an application's accessibility tree over the AT-SPI bus, as a screen reader
// does. Its calls block on D-Bus, so use it off the GUI thread that answers them (offGuiThread).
class AtspiTreeReader
{
public:
    // AT-SPI's role and state numbers, as its D-Bus interface defines them.
    static constexpr uint pushButtonRole = 43;
    static constexpr uint textRole = 61;
    static constexpr uint documentTextRole = 94;
    static constexpr uint focusableState = 11;

    explicit AtspiTreeReader(const QString &busAddress);
    ~AtspiTreeReader();
    AtspiTreeReader(const AtspiTreeReader &) = delete;
    AtspiTreeReader &operator=(const AtspiTreeReader &) = delete;

    // The accessibility bus of the session; empty when none answers.
    static QString accessibilityBusAddress();

    // Everything below the application of that display name, breadth first.
    QList<AtspiObject> objectsOf(const QString &applicationName, int limit = 2000);
    // The object's first action (a button's press).
    bool doAction(const AtspiObject &object);
    // Replaces the text of an editable object.
    bool setTextContents(const AtspiObject &object, const QString &text);
    // AT-SPI's coordinate types: from the top left of the screen, or of the object's window.
    static constexpr uint screenCoordinates = 0;
    static constexpr uint windowCoordinates = 1;
    // The rectangle, in device pixels, of one character of a text object (the offset counts code points),
    // and of an object itself; none when the application does not answer.
    std::optional<QRect> characterExtents(const QString &service, const QString &path, int offset,
                                          uint coordinates = screenCoordinates);
    std::optional<QRect> extents(const QString &service, const QString &path, uint coordinates = screenCoordinates);
    // The deepest object below that one at a point, as a magnifier or a mouse review finds it; none when
    // nothing is there or the application does not answer.
    std::optional<AtspiObject> accessibleAtPoint(const AtspiObject &within, const QPoint &point, uint coordinates);
    // The offset, in code points, of the character of a text object at a point.
    std::optional<int> offsetAtPoint(const AtspiObject &text, const QPoint &point, uint coordinates);
    // The object's parent, as the application tells it; none once the object has gone.
    std::optional<AtspiObject> parent(const QString &service, const QString &path);

private:
    struct Reference {
        QString service;
        QString path;
    };
    QList<Reference> children(const Reference &object);
    QString stringProperty(const Reference &object, const QString &property);
    AtspiObject describe(const Reference &object, const QString &window);

    QDBusConnection m_bus;
};

// Runs work on a thread of its own while the GUI thread keeps answering; false on time-out.
bool offGuiThread(const std::function<void()> &work, std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace quillbox::test
