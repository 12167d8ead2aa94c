/*
 * Writes one pasteboard item that offers the replacement as plain text and as a delta inside
 * Chromium's custom data. Before that write it reads the delta the copy left on the same
 * pasteboard and takes over its attributes if exactly one run holds text. A missing or malformed
 * delta costs only the formatting: the replacement is still written, without attributes.
 */
#include "Quillbox/checker/model/Mac_SlackQuillProvider.h"

#include "Quillbox/checker/model/Mac_ChromiumCustomData.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/pasteboard/Pasteboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace quillbox {

namespace {

// Slack's ids on this platform: its desktop entry, its Flatpak and the id it has elsewhere.
const QSet<QString> &slackIds()
{
    static const QSet<QString> ids
        = {QStringLiteral("com.tinyspeck.slackmacgap"), QStringLiteral("slack"), QStringLiteral("com.slack.Slack")};
    return ids;
}

// Tells a real text run from the bare line breaks of a delta: "\n" and an empty string answer
// false, "a\n" answers true.
bool hasTextBesideLineBreaks(const QString &text)
{
    for (const char32_t character : text.toUcs4()) {
        if (!isLineBreak(character))
            return true;
    }
    return false;
}

} // namespace

bool Mac_SlackQuillProvider::handles(const std::optional<QString> &appId) const
{
    // Without an application id there is no match.
    return appId && slackIds().contains(*appId);
}

bool Mac_SlackQuillProvider::writeReplacement(const QString &replacement, const QString &, Pasteboard &pasteboard) const
{
    QJsonObject operation{{QStringLiteral("insert"), replacement}};
    // Read before writeItems below, because the copied delta sits on the pasteboard that is about
    // to be written.
    if (const std::optional<QJsonObject> attributes = copiedAttributes(pasteboard))
        operation.insert(QStringLiteral("attributes"), *attributes);
    const QJsonObject delta{{QStringLiteral("ops"), QJsonArray{operation}}};
    const QString json = QString::fromUtf8(QJsonDocument(delta).toJson(QJsonDocument::Compact));

    PasteboardItem item;
    item.setData(QStringLiteral("text/plain"), replacement.toUtf8());
    item.setData(Mac_ChromiumCustomData::type(),
                 Mac_ChromiumCustomData::build(
                     {{QStringLiteral("public.utf8-plain-text"), replacement}, {QStringLiteral("slack/texty"), json}}));
    // A fix on its way into a field is no copy of the user's: clipboard managers are not to keep it.
    pasteboard.writeItems({item.markedSecret()});
    return true;
}

std::optional<QJsonObject> Mac_SlackQuillProvider::copiedAttributes(const Pasteboard &pasteboard)
{
    const std::optional<QByteArray> data = pasteboard.data(Mac_ChromiumCustomData::type());
    if (!data)
        return std::nullopt;
    const std::optional<QString> deltaText = Mac_ChromiumCustomData::parse(*data);
    if (!deltaText)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(deltaText->toUtf8());
    if (!document.isObject() || !document.object().value(QStringLiteral("ops")).isArray())
        return std::nullopt;
    const QJsonArray operations = document.object().value(QStringLiteral("ops")).toArray();
    QList<QJsonObject> runs;
    for (const QJsonValue &value : operations) {
        // One malformed operation gives up the formatting of the whole delta, as the count of runs
        // could no longer be relied on.
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject operation = value.toObject();
        const QJsonValue insert = operation.value(QStringLiteral("insert"));
        // An insert that is not a string is passed over and does not count as a run. "Hi" in bold
        // followed by "\n" is one run and yields the bold attributes; a second operation with text
        // makes two, and the size test below then yields nothing.
        if (!operation.isEmpty() && insert.isString() && hasTextBesideLineBreaks(insert.toString()))
            runs.append(operation);
    }
    if (runs.size() != 1)
        return std::nullopt;
    const QJsonValue attributes = runs.first().value(QStringLiteral("attributes"));
    if (!attributes.isObject() || attributes.toObject().isEmpty())
        return std::nullopt;
    return attributes.toObject();
}

} // namespace quillbox
