#pragma once

#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace quillbox::bench {

// Reads the fixture's output until the line comes, for at most 30 s.
inline bool awaitLine(QProcess &process, const QByteArray &expected)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == expected)
                return true;
        }
        process.waitForReadyRead(100);
    }
    return false;
}

// Starts the Qt fixture window, gives its field ("single" or "multi") the focus and the text, and
// waits, for at most 30 s, for a snapshot of the focused field that holds the text. None, with a
// line on stderr, when the fixture does not start or its field is not found.
inline std::optional<Mac_FocusedFieldSnapshot> startFixtureWithField(QProcess &fixture, const QString &program,
                                                                     const QByteArray &field, const QString &text)
{
    fixture.start(program, {});
    if (!awaitLine(fixture, "ready")) {
        std::fprintf(stderr, "the fixture window did not start\n");
        return std::nullopt;
    }
    fixture.write("focus " + field + "\n");
    fixture.write("set " + field + " " + text.toUtf8() + "\n");
    awaitLine(fixture, "ok");
    awaitLine(fixture, "ok");
    std::optional<Mac_FocusedFieldSnapshot> snapshot;
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 30000) {
        QCoreApplication::processEvents();
        snapshot = Mac_FocusedFieldSnapshot::capture();
        if (snapshot && snapshot->value == text)
            return snapshot;
    }
    std::fprintf(stderr, "the fixture's field was not found (%s, %lld units)\n",
                 snapshot && snapshot->role ? qPrintable(*snapshot->role) : "none",
                 snapshot ? qlonglong(snapshot->value.size()) : -1LL);
    return std::nullopt;
}

// Runs the event loop until the condition holds, for at most timeout.
inline bool spinUntil(const std::function<bool()> &condition, int timeoutMilliseconds = 120'000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Runs the event loop for the time.
inline void runFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace quillbox::bench
