#pragma once

#include "Quillbox/checker/model/Mac_RichReplacementProvider.h"

#include <QJsonObject>

namespace quillbox {

// For the Slack desktop application: a Quill delta in Chromium's web custom data, carrying the
// formatting of the copied text when it was one run.
class Mac_SlackQuillProvider : public Mac_RichReplacementProvider
{
public:
    bool handles(const std::optional<QString> &appId) const override;
    bool writeReplacement(const QString &replacement, const QString &copiedText, Pasteboard &pasteboard) const override;

    // The attributes of the copied delta's only text run; nothing for several runs or none.
    static std::optional<QJsonObject> copiedAttributes(const Pasteboard &pasteboard);
};

} // namespace quillbox
