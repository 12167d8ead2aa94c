#include "support/TestEnvironment.h"

#include <QLocale>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef QUILLBOX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// Gives every case its own home and puts back what it changed, so each case runs as it would alone.
class CaseIsolation : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override { quillbox::test::TestEnvironment::beginCase(); }
    void OnTestEnd(const testing::TestInfo &) override { quillbox::test::TestEnvironment::endCase(); }
};

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleMock(&argc, argv);
    quillbox::test::TestEnvironment environment;
    testing::UnitTest::GetInstance()->listeners().Append(new CaseIsolation);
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
    // Dates and numbers read as in English whatever the machine's locale; a case about another sets it.
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
