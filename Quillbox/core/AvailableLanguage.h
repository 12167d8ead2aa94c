#pragma once

#include <QString>

#include <optional>

namespace quillbox {

// One language the program offers.
struct AvailableLanguage {
    // The code used everywhere: translator, gateway requests, dictionary lookup, stored words.
    QString code;
    // The English name, also the key under which the name is localised.
    QString name;
    // A language-and-region code, present for a few languages only.
    std::optional<QString> marketCode;

    bool operator==(const AvailableLanguage &) const = default;
};

} // namespace quillbox
