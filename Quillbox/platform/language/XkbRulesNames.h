#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

// The keyboard configuration an X server publishes on its root window (_XKB_RULES_NAMES): the
// rules file, the model, the comma-separated layouts with their variants, and the options.
struct XkbRulesNames {
    QString rules;
    QString model;
    QStringList layouts;
    // One per layout, empty where the layout has none.
    QStringList variants;
    QString options;

    // The property's bytes: five strings, each ended by a NUL. None when it holds no layout.
    static std::optional<XkbRulesNames> parse(const QByteArray &property);
    bool operator==(const XkbRulesNames &other) const = default;
};

} // namespace quillbox
