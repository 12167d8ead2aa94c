/*
 * Works out the rows, heights and position of the add-tag dropdown from its arguments alone,
 * keeping no state. The offered tags are narrowed by the entry's tags and the query, the row count
 * gives the height, and the height decides the placement. Each step trims the query in the same
 * way, so a blank query counts as empty throughout.
 */
#include "Quillbox/library/model/LibraryAddTagMenu.h"

#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/library/model/LibraryDataAssembly.h"
#include "Quillbox/library/model/LibraryTags.h"

#include <QSet>

#include <algorithm>

namespace quillbox {

namespace {

bool isSameTagAsAny(const QString &tag, const QList<QString> &tags)
{
    return std::any_of(tags.begin(), tags.end(),
                       [&](const QString &other) { return LibraryTags::equalIgnoringCaseAndDiacritics(tag, other); });
}

} // namespace

QList<QString> LibraryAddTagMenu::offeredTags(const QHash<QString, int> &tagCounts, const QList<QString> &tagNames)
{
    QList<QString> offered = LibraryDataAssembly::sortedFacets(tagCounts);
    // Names are compared exactly here, so "Food" and "food" are both offered.
    QSet<QString> seen(offered.begin(), offered.end());
    for (const QString &name : tagNames) {
        if (!seen.contains(name)) {
            seen.insert(name);
            offered.append(name);
        }
    }
    // Names appended above broke the order, so the whole list is sorted again.
    LibraryDataAssembly::sortInStringOrder(offered);
    return offered;
}

QList<QString> LibraryAddTagMenu::matchingTags(const QList<QString> &tags, const QList<QString> &entryTags,
                                               const QString &query)
{
    const QString trimmed = trimmedWhiteSpaceAndLineBreaks(query);
    QList<QString> matching;
    for (const QString &tag : tags) {
        if (isSameTagAsAny(tag, entryTags))
            continue;
        if (!trimmed.isEmpty() && !LibraryTags::localizedCaseInsensitiveContains(tag, trimmed))
            continue;
        matching.append(tag);
    }
    return matching;
}

bool LibraryAddTagMenu::hasExactMatch(const QList<QString> &tags, const QString &query)
{
    const QString trimmed = trimmedWhiteSpaceAndLineBreaks(query);
    return !trimmed.isEmpty() && isSameTagAsAny(trimmed, tags);
}

bool LibraryAddTagMenu::showsCreateRow(const QList<QString> &tags, const QString &query)
{
    // Pass the offered tags, not the matching ones: a tag already on the entry is missing from the
    // matches, yet must still suppress the create row.
    return !trimmedWhiteSpaceAndLineBreaks(query).isEmpty() && !hasExactMatch(tags, query);
}

qreal LibraryAddTagMenu::listHeight(qsizetype matchingCount, const QString &query)
{
    // Nine matches give 32 * 6 = 192, three give 96.
    if (matchingCount > 0)
        return rowPitch * qreal(std::min<qsizetype>(matchingCount, visibleRows));
    return trimmedWhiteSpaceAndLineBreaks(query).isEmpty() ? rowPitch : 0;
}

qreal LibraryAddTagMenu::estimatedHeight(const QList<QString> &offered, const QList<QString> &entryTags,
                                         const QString &query)
{
    const bool queryIsEmpty = trimmedWhiteSpaceAndLineBreaks(query).isEmpty();
    qsizetype listed = std::min<qsizetype>(matchingTags(offered, entryTags, query).size(), visibleRows);
    if (queryIsEmpty && listed == 0)
        listed = 1;
    if (!showsCreateRow(offered, query))
        return rowPitch * qreal(listed) + 42;
    // Three matches plus a create row give 96 + 89 = 185; without that row they give 138.
    return listed > 0 ? rowPitch * qreal(listed) + 89 : 74;
}

QPointF LibraryAddTagMenu::placement(qreal paneWidth, const QRectF &button, qreal height)
{
    // In a pane 400 wide, x is at most 128; below 272 the left margin shrinks, down to 0.
    const qreal x = std::min(std::max(paneWidth - width - 12, 0.0), std::max(button.left(), 12.0));
    const qreal above = button.top() - height - 6;
    return {x, above >= 72 ? above : button.bottom() + 6};
}

} // namespace quillbox
