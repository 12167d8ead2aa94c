#pragma once

#include "Quillbox/platform/accessibility/Mac_AXObserverController.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"

#include <QString>

#include <functional>
#include <optional>

namespace quillbox {

// What the checker engine hears of the other applications: the focused field, the frontmost
// application and its activations, the observer of one application's field, and the accessibility
// permission. The standard one is AT-SPI with the window manager behind it. GUI thread only.
class CheckerDesktop
{
public:
    using ChangeKind = Mac_AXObserverController::ChangeKind;

    struct Application {
        std::optional<QString> appId;
        std::optional<QString> name;
        qint64 pid = 0;
    };

    virtual ~CheckerDesktop();

    static CheckerDesktop &standard();

    // The attached application's focused field as its observer last heard it, asking nothing of the
    // application: none before the field's first read is in, or while nothing is attached.
    virtual std::optional<Mac_FocusedFieldSnapshot> heardField() = 0;
    virtual std::optional<Application> frontmostApplication() = 0;
    // The id this program's own fields carry.
    virtual std::optional<QString> ownApplicationId() = 0;
    // Whether the field's own spell checker marks a character of the range of text as misspelled.
    virtual bool marksMisspelled(const Mac_AXElement &field, const QString &text, TextRange range) = 0;
    // Whether the field's text has a place on the screen to draw at: the application tells where its
    // characters are, with some size, and puts the field inside the window the window manager shows.
    // The log tells once per application why one has none.
    virtual bool placesText(const Mac_FocusedFieldSnapshot &field) = 0;

    // Observes the process's focused field (nothing when none); each change reaches onChange.
    virtual void attach(std::optional<qint64> pid, std::function<void(ChangeKind)> onChange) = 0;
    virtual void detach() = 0;

    // Each time another application becomes active, with its process id when known; until stopped.
    virtual void watchActivations(std::function<void(std::optional<qint64>)> onActivate) = 0;
    virtual void stopWatchingActivations() = 0;

    // The trust test, answered now.
    virtual bool isProcessTrusted() = 0;
    // Asks at once and then every second until trusted, reporting each change of the answer.
    virtual void startPermissionPolling(std::function<void(bool trusted)> onChange) = 0;
    virtual void stopPermissionPolling() = 0;
};

} // namespace quillbox
