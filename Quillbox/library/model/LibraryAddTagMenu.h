#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace quillbox {

// What the add-tag dropdown lists for a query and where it opens beside the add-tag button: the
// dropdown and its overlay derive the same rows from these, so the estimate matches what is drawn.
class LibraryAddTagMenu
{
public:
    static constexpr qreal width = 260;
    static constexpr qreal rowPitch = 32;
    static constexpr int visibleRows = 6;

    // The facets of the tag counts and the library's tag names, each once, in string order.
    static QList<QString> offeredTags(const QHash<QString, int> &tagCounts, const QList<QString> &tagNames);
    // The tags not on the entry (ignoring case and diacritics) that contain the trimmed query
    // (every such tag for an empty query), in the order given.
    static QList<QString> matchingTags(const QList<QString> &tags, const QList<QString> &entryTags,
                                       const QString &query);
    // Some tag is the trimmed, non-empty query ignoring case and diacritics.
    static bool hasExactMatch(const QList<QString> &tags, const QString &query);
    static bool showsCreateRow(const QList<QString> &tags, const QString &query);
    // The height of the scrolling list: six rows at most, one for "No tags yet", none when only
    // the create row can answer the query.
    static qreal listHeight(qsizetype matchingCount, const QString &query);

    // The estimated height of the whole dropdown for the overlay's placement.
    static qreal estimatedHeight(const QList<QString> &offered, const QList<QString> &entryTags, const QString &query);
    // The dropdown's top leading corner in the pane: at the button's leading edge kept 12 pt
    // inside the pane, above the button when 72 pt remain above it, else below.
    static QPointF placement(qreal paneWidth, const QRectF &button, qreal height);
};

} // namespace quillbox
