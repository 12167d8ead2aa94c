#pragma once

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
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

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace quillbox::bench
