// The floor of the popup benchmark: a bare Qt Widgets program that shows one frameless 560 x 400
// window when its global hot key (shift+alt+T) is pressed, as the popup is shown, and hides it on
// Escape. It grabs the key through the program's own hot key layer and logs the same line once it
// has, so that both are started, shown and hidden the same way.
#include "Quillbox/platform/hotkey/GlobalHotKeys.h"

#include <QApplication>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    using namespace quillbox;
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(560, 400);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, &window, &QWidget::hide);

    // 17 is T; shift 0x0200, option 0x0800.
    constexpr quint32 keyT = 17, shiftOption = 0x0200 | 0x0800;
    GlobalHotKeys &hotKeys = GlobalHotKeys::shared();
    QObject::connect(&hotKeys, &GlobalHotKeys::hotKeyPressed, &window, [&window] {
        // Pressed inside the display's event handling: shown after it.
        QTimer::singleShot(0, &window, [&window] {
            window.setVisible(!window.isVisible());
            if (window.isVisible())
                window.activateWindow();
        });
    });
    if (hotKeys.registerHotKey({keyT, shiftOption}, 1).ref == 0) {
        std::fputs("bench_popup_floor: the hot key could not be grabbed\n", stderr);
        return 1;
    }
    std::fputs("Registered global hotkey\n", stderr);
    std::fflush(stderr);
    return application.exec();
}
