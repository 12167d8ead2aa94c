// A second X client for the hot-key tests: registers the combination given as "keyCode:modifiers",
// trying as many times as a second argument says (once without it), prints "held" or "failed <status>",
// and keeps the grab until its standard input closes.
#include "Quillbox/platform/hotkey/X11GlobalHotKeys.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList pieces = QGuiApplication::arguments().value(1).split(QLatin1Char(':'));
    if (pieces.size() != 2)
        return 2;
    const int attempts = qMax(1, QGuiApplication::arguments().value(2).toInt());
    quillbox::X11GlobalHotKeys hotKeys;
    quillbox::GlobalHotKeys::Registration registration;
    for (int attempt = 0; attempt < attempts && registration.ref == 0; ++attempt)
        registration = hotKeys.registerHotKey({.keyCode = pieces[0].toUInt(), .modifiers = pieces[1].toUInt()}, 1);
    if (registration.ref == 0)
        std::printf("failed %d\n", registration.status);
    else
        std::printf("held\n");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&]() {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            QGuiApplication::quit();
    });
    return QGuiApplication::exec();
}
