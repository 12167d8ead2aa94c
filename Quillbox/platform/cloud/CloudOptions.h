#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillbox {

// What the Firebase backends need of a project, from its options file: an XML property list
// whose top-level dictionary holds the strings API_KEY, PROJECT_ID and GOOGLE_APP_ID.
struct CloudOptions {
    QString apiKey;
    QString projectId;
    QString appId;

    // None when the file cannot be read, is no property list, or lacks one of the three keys.
    static std::optional<CloudOptions> fromFile(const QString &path);
    static std::optional<CloudOptions> fromPropertyList(const QByteArray &xml);

    bool operator==(const CloudOptions &other) const = default;
};

} // namespace quillbox
