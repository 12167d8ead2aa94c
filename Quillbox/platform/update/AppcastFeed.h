#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillbox {

// An appcast: an RSS 2.0 feed whose items are releases. Each item names its version in a
// "shortVersionString" or "version" element or attribute of its enclosure (whatever namespace
// prefix it uses), its notes in "description" and its page in "link" or "releaseNotesLink".
class AppcastFeed
{
public:
    struct Item {
        QString title;
        QString version;
        // Plain text or HTML, as the feed has it.
        QString notes;
        // A web page about the release; empty unless it is an http or https address.
        QUrl page;

        bool operator==(const Item &other) const = default;
    };

    // The items that name a version, in feed order; none when the text is not an RSS feed.
    static std::optional<QList<Item>> parse(const QByteArray &xml);
    // The item with the highest version; none for an empty list.
    static std::optional<Item> newest(const QList<Item> &items);
    // Whether the first version is higher than the second, compared number by number ("1.10" is
    // higher than "1.9"); a version without a leading number is never higher.
    static bool isNewer(const QString &candidate, const QString &current);
};

} // namespace quillbox
