#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/Mac_GlassButtonStyle.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/StyledButton.h"
#include "support/SpinUntil.h"
#include "tests/desktop/AtspiReader.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

TEST(StyledButtonOverAtspi, AScreenReaderFindsEachButtonByItsNameAndCanFocusIt)
{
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
    close->setAccessibleName(QStringLiteral("Close"));
    layout->addWidget(close);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

    ASSERT_FALSE(test::AtspiReader::accessibilityBusAddress().isEmpty());
    const QList<test::SeenObject> seen = test::AtspiReader::readFromAnotherThread(applicationName);

    for (const QString &name : {QStringLiteral("Paste"), QStringLiteral("Close")}) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<test::SeenObject> button = test::AtspiReader::find(seen, name);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->role, test::pushButtonRole);
        EXPECT_TRUE(button->isFocusable);
    }
}
