#include "Quillbox/platform/pasteboard/Pasteboard.h"
#include "Quillbox/core/Helper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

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
