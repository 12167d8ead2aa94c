#include "Quillbox/checker/writeback/AXTextWriter.h"
#include "Quillbox/platform/pasteboard/Pasteboard.h"
#include "support/SpinUntil.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

// The clipboard of another program as the write-back saves it before its copy.

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

class ClipboardOwner
{
public:
    explicit ClipboardOwner(const QString &item)
    {
        m_process.setProgram(QStringLiteral(QUILLBOX_CLIPBOARD_OWNER));
        m_process.setArguments({item});
        m_process.start();
    }
    ~ClipboardOwner()
    {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }
    ClipboardOwner(const ClipboardOwner &) = delete;
    ClipboardOwner &operator=(const ClipboardOwner &) = delete;

    bool waitUntilReady()
    {
        return test::spinUntil([&] { return read().contains(QLatin1String("ready")); }, 10s);
    }
    // The types asked of it, in order. It writes each before it answers, so once a snapshot is
    // taken, its lines are on their way: the wait is for the first.
    QStringList asked()
    {
        test::spinUntil([&] { return read().join(u'\n').contains(QLatin1String("asked ")); }, 5s);
        QStringList types;
        for (const QString &line : read())
            if (line.startsWith(QLatin1String("asked ")))
                types.append(line.mid(6));
        return types;
    }

private:
    const QStringList &read()
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        m_lines = m_output.split(u'\n', Qt::SkipEmptyParts);
        return m_lines;
    }

    QProcess m_process;
    QString m_output;
    QStringList m_lines;
};

struct Snapshot {
    std::optional<QList<PasteboardItem>> items;
    // The longest the GUI thread went without turning its event loop while the snapshot was read.
    qint64 longestStallMs = 0;
    qint64 elapsedMs = 0;
};

Snapshot takeSnapshot()
{
    Snapshot snapshot;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTurn = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        snapshot.longestStallMs = qMax(snapshot.longestStallMs, clock.elapsed() - lastTurn);
        lastTurn = clock.elapsed();
    });
    ticks.start(5);
    AXTextWriter::snapshotPasteboard(Pasteboard::general(),
                                     [&](QList<PasteboardItem> items) { snapshot.items = std::move(items); });
    const qint64 stallInCall = clock.elapsed();
    test::spinUntil([&] { return snapshot.items.has_value(); }, 30s);
    snapshot.elapsedMs = clock.elapsed();
    snapshot.longestStallMs = qMax(snapshot.longestStallMs, stallInCall);
    return snapshot;
}

TEST(ClipboardSnapshot, APasswordManagersSecretIsReadNoFurtherThanItsMark)
{
    ClipboardOwner owner(QStringLiteral("marked"));
    ASSERT_TRUE(owner.waitUntilReady());
    const Snapshot snapshot = takeSnapshot();
    ASSERT_TRUE(snapshot.items);
    EXPECT_TRUE(snapshot.items->isEmpty());
    EXPECT_EQ(owner.asked(), QStringList{QStringLiteral("x-kde-passwordManagerHint")});
}

TEST(ClipboardSnapshot, ALargeImageIsReadWithoutHoldingTheGuiThread)
{
    ClipboardOwner owner(QStringLiteral("image"));
    ASSERT_TRUE(owner.waitUntilReady());
    const Snapshot snapshot = takeSnapshot();
    std::cout << "8 MB image read in " << snapshot.elapsedMs << " ms; the GUI thread's longest stall was "
              << snapshot.longestStallMs << " ms" << std::endl;
    ASSERT_TRUE(snapshot.items);
    ASSERT_EQ(snapshot.items->size(), 1);
    const PasteboardItem &item = snapshot.items->first();
    EXPECT_EQ(item.data(QStringLiteral("text/plain")), QByteArray("a picture"));
    EXPECT_EQ(item.data(QStringLiteral("image/png")), QByteArray(8 * 1024 * 1024, 'q'));
    EXPECT_TRUE(owner.asked().contains(QStringLiteral("image/png")));
    // Read on the GUI thread, the image held it for the whole read. A loaded machine can keep any thread
    // from running for a while, and it slows the read as much: the stall is measured against the read.
    EXPECT_LT(snapshot.longestStallMs * 4, snapshot.elapsedMs);
}

} // namespace
