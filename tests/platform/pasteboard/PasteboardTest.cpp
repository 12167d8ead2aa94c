/*
 * Checks that strings, images and HTML put on the clipboard by one route read correctly by the
 * other: Helper and Pasteboard on one side, Qt's QClipboard on the other. The clipboard is state
 * shared by the whole process, so a case fills it before it reads, and that fill must replace what
 * the case before it left. The dataRead signal is watched while data is taken, and the secret mark
 * is tried first against a plain callback and then through the real clipboard.
 */
#include "Quillbox/platform/pasteboard/Pasteboard.h"
#include "Quillbox/core/Helper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStringList>

#include <gtest/gtest.h>

using namespace quillbox;

TEST(Pasteboard, StringsRoundTripAndOtherContentReadsAsNoString)
{
    struct Case {
        const char *name;
        std::function<void()> fill;
        // No value means the pasteboard holds no string; a present but empty QString means it
        // holds an empty one.
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"a string round-trips", [] { Helper::shared().copyString(QStringLiteral("Grüße, 世界\n\"x\"")); },
         QStringLiteral("Grüße, 世界\n\"x\"")},
        {"an empty string is a string", [] { Helper::shared().copyString(QString()); }, QString()},
        {"an image only is no string",
         [] { QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32)); }, std::nullopt},
        {"a cleared pasteboard holds none", [] { Pasteboard::general().clearContents(); }, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.fill();
        EXPECT_EQ(Helper::shared().pasteboardString(), c.expected);
    }
}

TEST(Pasteboard, CopyReplacesEveryEarlierFormat)
{
    // The clipboard takes ownership in setMimeData, so data is not deleted here.
    auto *data = new QMimeData;
    data->setImageData(QImage(2, 2, QImage::Format_RGB32));
    data->setHtml(QStringLiteral("<b>old</b>"));
    QGuiApplication::clipboard()->setMimeData(data);

    Helper::shared().copyString(QStringLiteral("new"));
    const QMimeData *now = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(now->text(), QStringLiteral("new"));
    EXPECT_FALSE(now->hasImage());
    EXPECT_FALSE(now->hasHtml());
}

TEST(Pasteboard, AReaderTakingOurDataIsToldButOurOwnReadsAreNot)
{
    struct Case {
        const char *name;
        std::function<void()> read;
        // The types dataRead must report, in order; an empty list means the read goes unreported.
        QStringList reads;
    };
    const Case cases[] = {
        {"another reader takes the text", [] { QGuiApplication::clipboard()->mimeData()->text(); }, {"text/plain"}},
        {"another reader takes the HTML",
         [] { QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/html")); },
         {"text/html"}},
        {"the list of types is no read", [] { QGuiApplication::clipboard()->mimeData()->formats(); }, {}},
        {"a type we do not offer is no read",
         [] { QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")); },
         {}},
        {"our own reads",
         [] {
             Pasteboard::general().string();
             Pasteboard::general().data(QStringLiteral("text/html"));
             Pasteboard::general().items();
         },
         {}},
    };
    PasteboardItem item;
    item.setData(QStringLiteral("text/plain"), "ours");
    item.setData(QStringLiteral("text/html"), "<b>ours</b>");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the connection is made, so nothing the write itself does can be counted
        // as a read.
        Pasteboard::general().writeItems({item});
        QStringList reads;
        // The lambda refers to locals of this loop pass, so the connection has to be cut before
        // they go out of scope. Without a receiver object it runs directly inside the emitting
        // call, so reads can be compared as soon as c.read() returns.
        const QMetaObject::Connection connection
            = QObject::connect(&Pasteboard::general(), &Pasteboard::dataRead, [&](const PasteboardRead &read) {
                  reads.append(read.type);
                  // Offscreen, every reader is in this process.
                  EXPECT_EQ(read.processId, QCoreApplication::applicationPid());
              });
        c.read();
        QObject::disconnect(connection);
        EXPECT_EQ(reads, c.reads);
    }
}

// A password manager's mark, as every read of the pasteboard honours it: an item marked secret, or
// one whose mark cannot be read (refused, empty, or not answered in time), gives no text and no data.
TEST(Pasteboard, AMarkedSecretOrAnUnreadableMarkReadsAsNothing)
{
    const QString mark = QString::fromLatin1(PasteboardItem::secretMarkType);
    struct Case {
        const char *name;
        // No value stands for a mark that is refused, as opposed to one that arrives with no
        // bytes; both count as secret.
        std::optional<QByteArray> mark;
        bool secret;
    };
    const Case cases[] = {
        {"marked secret", QByteArray("secret"), true},
        {"marked secret with a line break", QByteArray("secret\n"), true},
        {"a mark that cannot be read", std::nullopt, true},
        {"a mark handed over empty", QByteArray(), true},
        {"a mark that says something else", QByteArray("public"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the order of the requests, to show that the mark is asked for first although it
        // stands second in the list of types.
        QStringList asked;
        const std::optional<PasteboardItem> read = PasteboardItem::readUnlessSecret(
            {QStringLiteral("text/plain"), mark}, [&](const QString &type) -> std::optional<QByteArray> {
                asked.append(type);
                return type == mark ? c.mark : std::optional(QByteArray("hunter2"));
            });
        EXPECT_EQ(!read, c.secret);
        // A secret ends the reading at the mark: the text is not even asked for.
        EXPECT_EQ(asked, c.secret ? QStringList{mark} : (QStringList{mark, QStringLiteral("text/plain")}));
        if (read) {
            // An item put back keeps its mark.
            EXPECT_EQ(read->data(mark), c.mark);
        }
    }

    PasteboardItem secret;
    secret.setData(QStringLiteral("text/plain"), "hunter2");
    secret.setData(QStringLiteral("text/html"), "<b>hunter2</b>");
    Pasteboard::general().writeItems({secret.markedSecret()});
    // Seen through Qt, the mark is ordinary data on the clipboard, so other programs can find it
    // too.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(mark), QByteArray("secret"));
    EXPECT_EQ(Pasteboard::general().string(), std::nullopt);
    EXPECT_EQ(Pasteboard::general().data(QStringLiteral("text/html")), std::nullopt);
    EXPECT_TRUE(Pasteboard::general().items().isEmpty());
    // markedSecret() gave back a marked item and left this one as it was, so the same content now
    // reads normally: it was the mark that hid it.
    Pasteboard::general().writeItems({secret});
    EXPECT_EQ(Pasteboard::general().string(), QStringLiteral("hunter2"));
}
