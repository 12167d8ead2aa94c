#pragma once

#include "Quillbox/checker/model/WriteBackField.h"
#include "Quillbox/platform/pasteboard/PasteboardItem.h"

#include <QCoroTask>
#include <QList>
#include <QPointF>

#include <memory>

namespace quillbox {

class Mac_RichReplacementProvider;
class Pasteboard;

// Writes an accepted replacement into another application's field: an accessibility write first,
// then a paste of the verified selection, then a paste over the whole of a short single-line field.
// Every delayed step runs on the shared scheduler; nothing is returned, the outcome shows only in
// the field. Writes run one at a time: one asked for while another runs waits for it to end.
// GUI thread only.
class AXTextWriter
{
public:
    struct Request {
        std::shared_ptr<WriteBackField> element;
        // What the span covers in fieldText.
        QString expectedText;
        // May be empty: a deletion.
        QString replacement;
        // The span's range in UTF-16 units of fieldText.
        qsizetype location = 0;
        qsizetype length = 0;
        // The field's text when the span was found.
        QString fieldText;
        // Just left and just right of the span, global device pixels; none without a drawn rectangle.
        std::optional<QPointF> startPoint;
        std::optional<QPointF> endPoint;
        int attempt = 0;
        // The span is written by its offsets where the field offers that, and selected only for the
        // ways that write over a selection (the overlay's Apply). Without it the field's selection is
        // taken as the caller left it.
        bool writeByOffsets = false;
    };

    static void replaceSpan(Request request);
    // Whether a write runs or waits for one to end.
    static bool isWriting();

    // The rich replacement providers in the order they are asked: Slack's, then HTML for every other.
    static const QList<const Mac_RichReplacementProvider *> &providers();

    static bool writeTookEffect(WriteBackField &element, const QString &expectedText,
                                const std::optional<QString> &valueBefore);
    static std::optional<QString> replacingRange(const QString &text, qsizetype location, qsizetype length,
                                                 const QString &replacement);
    // Every type of every item as it reads now: at once when the item is our own, later when another
    // program's item is read off the GUI thread. An item a password manager marked secret is read no
    // further than its mark, and not kept.
    static QCoro::Task<QList<PasteboardItem>> snapshotPasteboard(const Pasteboard &pasteboard);
    // A new item with every type of the item; none when it has no type.
    static std::optional<PasteboardItem> copyPasteboardItem(const PasteboardItem &item);
    // Clears the pasteboard, then writes the items when there are any.
    static void restoreItems(const QList<PasteboardItem> &items, Pasteboard &pasteboard);
    // The same on the general pasteboard.
    static void restorePasteboard(const QList<PasteboardItem> &items);
};

} // namespace quillbox
