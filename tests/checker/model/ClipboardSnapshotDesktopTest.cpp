#include "Quillbox/checker/model/AXTextWriter.h"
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
    QCoro::Task<QList<PasteboardItem>> reading = AXTextWriter::snapshotPasteboard(Pasteboard::general());
    const qint64 stallInCall = clock.elapsed();
    if (test::spinUntil([&] { return reading.isReady(); }, 30s))
        snapshot.items = QCoro::waitFor(reading);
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

// A mark its owner lists but does not hand over may be a secret's: nothing further is read.
TEST(ClipboardSnapshot, AMarkListedButNotHandedOverCountsAsSecret)
{
    ClipboardOwner owner(QStringLiteral("refused"));
    ASSERT_TRUE(owner.waitUntilReady());
    const Snapshot snapshot = takeSnapshot();
    ASSERT_TRUE(snapshot.items);
    EXPECT_TRUE(snapshot.items->isEmpty());
    EXPECT_FALSE(owner.asked().contains(QStringLiteral("text/plain")));
}

// The clipboard is claimed anew while it is read: a password manager's secret replaces words of no
// secret after the first type. The snapshot holds the one or the other, never a type of each.
TEST(ClipboardSnapshot, AClipboardClaimedAnewWhileReadIsReadOverFromItsNewOwner)
{
    ClipboardOwner owner(QStringLiteral("swaps"));
    ASSERT_TRUE(owner.waitUntilReady());
    const Snapshot snapshot = takeSnapshot();
    ASSERT_TRUE(snapshot.items);
    for (const PasteboardItem &item : *snapshot.items)
        for (const auto &[type, bytes] : item.entries)
            EXPECT_NE(bytes, QByteArray("hunter2")) << type.toStdString();
    // Read over from the secret's owner, it is not kept; read whole before the swap, it is the words.
    if (!snapshot.items->isEmpty()) {
        ASSERT_EQ(snapshot.items->size(), 1);
        EXPECT_EQ(snapshot.items->first().data(QStringLiteral("text/plain")), QByteArray("public words"));
    }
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
