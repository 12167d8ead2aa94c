#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>

#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <memory>

using namespace quillbox;

namespace {

// A field as toolkits newer than this system's libatspi publish it: its help (tooltip) text is a
// property on the bus that libatspi has no reader for.
class HelpTextField : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Accessible")
    Q_PROPERTY(QString HelpText READ helpText)

public:
    QString helpText() const { return QStringLiteral("The three digits on the back of your card"); }
};

// The field answers from a connection and a thread of its own, since reading the help text blocks
// the thread that asks.
class HelpTextDesktopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AtspiSession::ensure());
        ASSERT_TRUE(AtspiSession::bus());
        QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
        if (address.isEmpty())
            address = busAddress();
        m_service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("help-text-field")));
        ASSERT_TRUE(m_service->isConnected());
        m_thread.start();
        m_field.moveToThread(&m_thread);
        ASSERT_TRUE(m_service->registerObject(QStringLiteral("/org/example/field"), &m_field,
                                              QDBusConnection::ExportAllProperties));
    }
    void TearDown() override
    {
        if (m_service)
            m_service->unregisterObject(QStringLiteral("/org/example/field"));
        m_thread.quit();
        m_thread.wait();
        m_service.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("help-text-field"));
    }

    static QString busAddress()
    {
        const QDBusMessage call
            = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        return QDBusConnection::sessionBus().call(call).arguments().value(0).toString();
    }

    // The field's element as libatspi would make it from an event naming the field.
    Mac_AXElement fieldElement(const QString &path) const
    {
        AtspiApplication *application = _atspi_application_new(m_service->baseService().toUtf8().constData());
        AtspiAccessible *accessible = _atspi_accessible_new(application, path.toUtf8().constData());
        g_object_unref(application);
        Mac_AXElement element(accessible);
        g_object_unref(accessible);
        return element;
    }

    std::unique_ptr<QDBusConnection> m_service;
    QThread m_thread;
    HelpTextField m_field;
};

TEST_F(HelpTextDesktopTest, TheHelpTextIsReadFromTheBus)
{
    EXPECT_EQ(fieldElement(QStringLiteral("/org/example/field")).helpText(),
              QStringLiteral("The three digits on the back of your card"));
    // An element without one, as every toolkit on this system answers, has none.
    EXPECT_EQ(fieldElement(QStringLiteral("/org/example/nothing")).helpText(), std::nullopt);
}

} // namespace

#include "HelpTextDesktopTest.moc"
