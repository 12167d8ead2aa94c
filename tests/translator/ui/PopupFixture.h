#pragma once

#include "Quillbox/app/Mac_MenuBarPopupWindow.h"
#include "Quillbox/platform/speech/SpeechSynthesizer.h"
#include "Quillbox/shell/AppState.h"
#include "Quillbox/store/RecentLanguageStore.h"
#include "Quillbox/translator/model/Mac_MainViewModel.h"
#include "Quillbox/translator/ui/Mac_MainView.h"
#include "support/FakeSpeechEngine.h"

#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace quillbox::test {

// The popup as the application object builds it, shown, over a store of recent languages of its
// own, with a speech service that only records and a record of the windows it opened.
class PopupFixture : public testing::Test
{
protected:
    PopupFixture()
        : store(folder.filePath(QStringLiteral("RecentLanguages.sqlite")))
    {
        view = new Mac_MainView({
            .appState = &state,
            .modelContext = &store,
            .openWindow = [this](Mac_RegularWindowID id) { opened.append(id); },
            .speechSynthesizer = std::make_unique<SpeechSynthesizer>(std::make_unique<FakeSpeechEngine>()),
        });
        window = std::make_unique<Mac_MenuBarPopupWindow>(view);
        view->viewModel().setModelContext(&store);
    }

    Mac_MainViewModel &vm() { return view->viewModel(); }

    // A press and release at a point of a widget, delivered to its window as the pointer would.
    void click(const QWidget *widget, QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF inWindow = widget->mapTo(widget->window(), point);
        QWindow *handle = widget->window()->windowHandle();
        QMouseEvent press(QEvent::MouseButtonPress, inWindow, inWindow, button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, inWindow, inWindow, button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &release);
    }
    void click(const QWidget *widget) { click(widget, widget->rect().center()); }

    QTemporaryDir folder;
    RecentLanguageStore store;
    AppState state;
    Mac_MainView *view = nullptr;
    std::unique_ptr<Mac_MenuBarPopupWindow> window;
    QList<Mac_RegularWindowID> opened;
};

} // namespace quillbox::test
