#include "Quillbox/app/Brindlex_MacApp.h"
#include "Quillbox/app/SignInLinkDialog.h"
#include "Quillbox/core/Logger.h"
#include "Quillbox/design/FocusRingFreeStyle.h"
#include "Quillbox/platform/atspibridge/DevicePixelAtspiAdaptor.h"
#include "Quillbox/platform/language/SystemLanguages.h"
#include "Quillbox/platform/launch/DisplayPlatform.h"
#include "Quillbox/platform/launch/SingleInstanceGuard.h"
#include "Quillbox/platform/launch/TakeLaunchArguments.h"
#include "Quillbox/store/SessionService.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    using namespace quillbox;

    // The links leave the process's memory before anything else can take its time.
    const QStringList links = takeLaunchArguments(argc, argv);
    // An X11 client wherever there is an X display, Xwayland included.
    const DisplayPlatform::Choice platform = DisplayPlatform::chooseBeforeApplication();
    QApplication app(argc, argv);
    DisplayPlatform::applicationStarted(platform);
    // Before the accessibility bus is reached, which the event loop does: from the first call on, a screen reader
    // is told places in the screen's own pixels.
    DevicePixelAtspiAdaptor::install();
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setOrganizationName(QStringLiteral("Quillbox"));
    QApplication::setDesktopFileName(QStringLiteral("quillbox"));
    QApplication::setQuitOnLastWindowClosed(false);

    // English carries the plural forms; the user's language, when translated, goes over it.
    const QString translations = SystemLanguages::translationsFolder();
    QTranslator english;
    if (english.load(QStringLiteral("quillbox_en"), translations))
        QApplication::installTranslator(&english);
    QTranslator local;
    if (local.load(QLocale(), QStringLiteral("quillbox"), QStringLiteral("_"), translations))
        QApplication::installTranslator(&local);

    const Logger logger(QStringLiteral("AppDelegate"));

    // A launch while the program runs hands its links over (a deep link opened by the browser), or asks for
    // the popup (a launch without any), and ends.
    const QList<QUrl> launchURLs = SingleInstanceGuard::openedURLs(links);
    SingleInstanceGuard instance;
    switch (instance.start(launchURLs)) {
    case SingleInstanceGuard::Outcome::HandedOver:
        return 0;
    case SingleInstanceGuard::Outcome::Failed:
        logger.error(QStringLiteral("Quillbox is running but did not take the links of this launch"));
        return 1;
    case SingleInstanceGuard::Outcome::Running:
        break;
    }
    logger.info(QStringLiteral("Quillbox started"));
    if (platform == DisplayPlatform::Choice::WithoutX11)
        logger.info(DisplayPlatform::withoutX11Notice());
    FocusRingFreeStyle::install();

    SignInLinkDialog signInLinkDialog;
    SessionService::setSignInConfirmation(&signInLinkDialog);

    Brindlex_MacApp application;
    application.finishLaunching();
    QObject::connect(&instance, &SingleInstanceGuard::urlsOpened, &application.appDelegate(),
                     &Mac_AppDelegate::openLaunch);
    application.appDelegate().openURLs(launchURLs);

    const int status = QApplication::exec();
    SessionService::setSignInConfirmation(nullptr);
    return status;
}
