#pragma once

#include "Quillbox/platform/cloud/CloudValue.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillbox {

// A rule the user writes in plain language for the grammar check to honour, stored as
// users/{uid}/checkerCustomRules/{id}.
struct Mac_CheckerCustomRule {
    // Also the name of its document.
    QString id;
    QString name;
    QString instruction;
    bool enabled = false;
    std::optional<QDateTime> createdAt;
    // One of the two sample rules, not yet taken over by the user.
    bool isSample = false;

    // None for a document without "id" or "name", with a field of the wrong type, or whose id
    // could not name a document of its own (a "/" in it would address another one).
    static std::optional<Mac_CheckerCustomRule> fromFields(const CloudFields &fields);
    // "createdAt" only when present; the instruction goes to "description".
    CloudFields toFields() const;

    bool operator==(const Mac_CheckerCustomRule &other) const = default;
};

} // namespace quillbox
