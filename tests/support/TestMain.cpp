#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef QUILLBOX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    testing::InitGoogleMock(&argc, argv);
    quillbox::test::TestEnvironment environment;
#ifdef QUILLBOX_TEST_OFFSCREEN
    qputenv("QT_QPA_PLATFORM", "offscreen");
#elif defined(QUILLBOX_TEST_GUI)
    // Inside the headless desktop: the widgets' tree goes out over AT-SPI from the start.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
#endif
    // Listing runs outside any display, so it must not open one.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
