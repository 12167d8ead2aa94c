#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <QSet>
#include <QString>

#include <optional>

namespace quillbox {

// The focused field of another application as it is now: its owner, role, text and selection.
// The guard runs in two halves: what the role, states and labels tell is decided before any text is
// read, so a password, card-number or code field, or a field of an application that is never
// read, never has its text requested at all.
struct Mac_FocusedFieldSnapshot {
    Mac_AXElement element;
    // The id the application rules know the owner by; none when it tells nothing about itself.
    std::optional<QString> appId;
    std::optional<QString> appName;
    std::optional<qint64> pid;
    std::optional<QString> role;
    bool isPassword = false;
    bool isTextRole = false;
    // Decided from role, states and labels alone; when true, value and selectedRange stay empty.
    bool refusedUnread = false;
    // Empty when not read, or when the field shows only its placeholder.
    QString value;
    std::optional<TextRange> selectedRange;

    // Terminals, password managers and this program itself.
    static const QSet<QString> &excludedApps();

    // Nothing when no element holds the focus.
    static std::optional<Mac_FocusedFieldSnapshot> capture(const QSet<QString> &excluded = excludedApps());
    // Whether the field may be checked: refuses what the guard refused unread, then sensitive values
    // and fields without a selection. (The checker refuses a value that reads as an address.)
    static bool accepts(const Mac_FocusedFieldSnapshot &snapshot);
};

} // namespace quillbox
