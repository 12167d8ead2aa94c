/*
 * Reads an RSS feed of releases into items and finds the highest version among them. parse() walks
 * the rss, channel and item levels and leaves each item to readItem(), which merges the
 * enclosure's attributes with the child elements. newest() relies on isNewer(), which compares
 * versions as numbers, not as text.
 */
#include "Quillbox/platform/update/AppcastFeed.h"

#include <QVersionNumber>
#include <QXmlStreamReader>

namespace quillbox {

namespace {

QUrl webPage(const QString &text)
{
    // Surrounding white space is dropped; a relative address, another scheme or a missing host
    // gives an empty URL.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    return url.isValid() && web && !url.host().isEmpty() ? url : QUrl();
}

// Reads one <item>; the reader stands on its start element and ends on its end element.
AppcastFeed::Item readItem(QXmlStreamReader &reader)
{
    AppcastFeed::Item item;
    QString version;
    QString shortVersion;
    QUrl notesPage;
    while (reader.readNextStartElement()) {
        // This is the local name, so elements with a namespace prefix match as well.
        const QStringView name = reader.name();
        if (name == QLatin1String("enclosure")) {
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                // Attributes only fill a gap, while the child elements below overwrite, so a
                // filled version element wins whether it comes before or after the enclosure.
                if (attribute.name() == QLatin1String("version") && version.isEmpty())
                    version = attribute.value().toString().trimmed();
                else if (attribute.name() == QLatin1String("shortVersionString") && shortVersion.isEmpty())
                    shortVersion = attribute.value().toString().trimmed();
            }
            // Moves to the enclosure's end, so that the loop goes on with its next sibling.
            reader.skipCurrentElement();
        } else if (name == QLatin1String("title")) {
            item.title = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == QLatin1String("version")) {
            // A nested element here is a reader error, which makes parse() reject the whole feed.
            version = reader.readElementText().trimmed();
        } else if (name == QLatin1String("shortVersionString")) {
            shortVersion = reader.readElementText().trimmed();
        } else if (name == QLatin1String("description")) {
            item.notes = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == QLatin1String("link")) {
            item.page = webPage(reader.readElementText());
        } else if (name == QLatin1String("releaseNotesLink")) {
            notesPage = webPage(reader.readElementText());
        } else {
            reader.skipCurrentElement();
        }
    }
    // With version "2045" and short version "2.1", the item gets "2.1".
    item.version = shortVersion.isEmpty() ? version : shortVersion;
    // A link that webPage() turned down counts as missing, so the release notes page takes its
    // place.
    if (item.page.isEmpty())
        item.page = notesPage;
    return item;
}

} // namespace

std::optional<QList<AppcastFeed::Item>> AppcastFeed::parse(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("rss"))
        return std::nullopt;
    QList<Item> items;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("channel")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("item")) {
                reader.skipCurrentElement();
                continue;
            }
            Item item = readItem(reader);
            if (!item.version.isEmpty())
                items.append(std::move(item));
        }
    }
    // The loops end on malformed XML just as they do at the end of the feed, so items read before
    // an error are discarded here. A well-formed feed without items gives an empty list instead.
    if (reader.hasError())
        return std::nullopt;
    return items;
}

std::optional<AppcastFeed::Item> AppcastFeed::newest(const QList<Item> &items)
{
    std::optional<Item> newest;
    for (const Item &item : items) {
        // Of equal versions the earlier item stays, since only a strictly newer one replaces it.
        if (!newest || isNewer(item.version, newest->version))
            newest = item;
    }
    return newest;
}

bool AppcastFeed::isNewer(const QString &candidate, const QString &current)
{
    // Normalised, so that "1.2.0" is the same version as "1.2".
    const QVersionNumber candidateNumber = QVersionNumber::fromString(candidate).normalized();
    // Text that does not begin with a number is never newer; nor is "0.0", which normalises to
    // nothing.
    if (candidateNumber.isNull())
        return false;
    // Segments compare as numbers, so "1.10" is newer than "1.9". A suffix is not compared:
    // "1.2-beta" counts as "1.2".
    return QVersionNumber::compare(candidateNumber, QVersionNumber::fromString(current).normalized()) > 0;
}

} // namespace quillbox
