/*
 * Shows two buttons in a window and reads them back over the AT-SPI bus, as a screen reader would.
 * The window stays with the GUI thread while the bus is read from another one, so the GUI thread
 * is free to answer the reader's calls. What was read lands in one list, which is searched by name
 * once the reading is over.
 */
#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/Mac_GlassButtonStyle.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/StyledButton.h"
#include "support/AtspiTreeReader.h"
#include "support/SpinUntil.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

using test::AtspiObject;
using test::AtspiTreeReader;

TEST(StyledButtonOverAtspi, AScreenReaderFindsEachButtonByItsNameAndCanFocusIt)
{
    // The process id keeps this tree apart from that of another run on the same bus.
    const QString applicationName = QStringLiteral("quillbox-buttons-%1").arg(QCoreApplication::applicationPid());
    // The root of the application's tree carries this name.
    QCoreApplication::setApplicationName(applicationName);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(new StyledButton(
        Mac_GlassButtonStyle({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14},
                             Mac_GlassButtonVariant::defaultVariant),
        ButtonLabel().symbol(QStringLiteral("clipboard")).text(QStringLiteral("Paste"))));
    auto *close = new StyledButton(Mac_IconButtonStyle({.size = 28, .cornerRadius = 6, .iconSize = 14}),
                                   ButtonLabel().symbol(QStringLiteral("xmark")));
    // This label has a symbol but no text, so the name searched for below is set by hand; the
    // other button is found by its label's text.
    close->setAccessibleName(QStringLiteral("Close"));
    layout->addWidget(close);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

    const QString address = AtspiTreeReader::accessibilityBusAddress();
    ASSERT_FALSE(address.isEmpty());
    QList<AtspiObject> seen;
    // Connected here and used from the reading thread: QtDBus connections may be shared that way.
    AtspiTreeReader atspi(address);
    ASSERT_TRUE(test::offGuiThread([&] {
        // The application registers with the registry shortly after it starts.
        for (int attempt = 0; attempt < 50 && seen.isEmpty(); ++attempt) {
            seen = atspi.objectsOf(applicationName, 200);
            // Fifty empty attempts add up to about five seconds of pauses, after which the list
            // stays empty and the lookups fail.
            if (seen.isEmpty())
                QThread::msleep(100);
        }
    }));

    const auto find = [&seen](const QString &name) -> std::optional<AtspiObject> {
        for (const AtspiObject &object : seen) {
            if (object.name == name)
                return object;
        }
        return std::nullopt;
    };
    for (const QString &name : {QStringLiteral("Paste"), QStringLiteral("Close")}) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<AtspiObject> button = find(name);
        // Stops here when the name was not found, since the next lines dereference the optional.
        ASSERT_TRUE(button);
        EXPECT_EQ(button->role, AtspiTreeReader::pushButtonRole);
        EXPECT_TRUE(button->isFocusable);
    }
}
