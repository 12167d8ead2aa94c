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
        Pasteboard::general().writeItems({item});
        QStringList reads;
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
