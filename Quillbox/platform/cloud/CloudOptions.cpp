/*
 * Reads project settings from an XML property list in one streaming pass: the top-level
 * dictionary's strings are collected by key, then the three needed ones are picked out. Any
 * failure on the way gives nullopt.
 */
#include "Quillbox/platform/cloud/CloudOptions.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace quillbox {

std::optional<CloudOptions> CloudOptions::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromPropertyList(file.readAll());
}

std::optional<CloudOptions> CloudOptions::fromPropertyList(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("plist"))
        return std::nullopt;
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("dict"))
        return std::nullopt;
    // The top-level dictionary's string entries; nested values are skipped whole.
    QHash<QString, QString> strings;
    // A property list pairs entries by position, a key element and then its value. Clearing the
    // key after a value keeps a later value without its own key from being stored under the old
    // one.
    QString key;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("key")) {
            key = reader.readElementText();
        } else if (reader.name() == QLatin1String("string")) {
            strings.insert(key, reader.readElementText());
            key.clear();
        } else {
            reader.skipCurrentElement();
            key.clear();
        }
    }
    // readNextStartElement() returns false on malformed XML as well as at the dictionary's end, so
    // the loop's ending alone does not prove success.
    if (reader.hasError())
        return std::nullopt;
    CloudOptions options{strings.value(QStringLiteral("API_KEY")), strings.value(QStringLiteral("PROJECT_ID")),
                         strings.value(QStringLiteral("GOOGLE_APP_ID"))};
    if (options.apiKey.isEmpty() || options.projectId.isEmpty() || options.appId.isEmpty())
        return std::nullopt;
    return options;
}

} // namespace quillbox
