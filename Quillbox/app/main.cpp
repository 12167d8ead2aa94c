#include "Quillbox/core/Logger.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setOrganizationName(QStringLiteral("Quillbox"));
    QApplication::setQuitOnLastWindowClosed(false);

    const quillbox::Logger logger(QStringLiteral("AppDelegate"));
    logger.info(QStringLiteral("Quillbox started"));

    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
