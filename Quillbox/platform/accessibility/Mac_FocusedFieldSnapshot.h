#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <QCoroTask>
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
    std::optional<QString> placeholder;
    // Empty when not read, or when the field shows only its placeholder.
    QString value;
    std::optional<TextRange> selectedRange;

    // Terminals, password managers and this program itself.
    static const QSet<QString> &excludedCheckerApps();

    // Nothing when no element holds the focus.
    static std::optional<Mac_FocusedFieldSnapshot> capture(const QSet<QString> &excluded = excludedCheckerApps());
    // The guard's half, reading no text: refused unread when the owner cannot be told or is this
    // program (before anything is asked of it), is excluded, or the role, states or labels say so.
    static Mac_FocusedFieldSnapshot inspect(const Mac_AXElement &element,
                                            const QSet<QString> &excluded = excludedCheckerApps());
    // The same half with its questions awaited while the GUI thread runs on.
    static QCoro::Task<Mac_FocusedFieldSnapshot> inspectWithoutBlocking(Mac_AXElement element,
                                                                        QSet<QString> excluded = excludedCheckerApps());
    // Takes a read of the field's text; a text that is only the placeholder counts as empty.
    void setText(Mac_AXElement::TextState state);
    // Whether the field may be checked: refuses what the guard refused unread, then sensitive values
    // and fields without a selection. (The checker refuses a value that reads as an address.)
    static bool classify(const Mac_FocusedFieldSnapshot &snapshot);
};

} // namespace quillbox
