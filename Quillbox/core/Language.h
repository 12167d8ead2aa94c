#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace quillbox {

// A language code wrapped for its display name. Callers make one on the spot for a code.
class Language
{
    Q_DECLARE_TR_FUNCTIONS(Language)

public:
    explicit Language(std::optional<QString> code);

    const std::optional<QString> &code() const;

    // The localised English name of the code's row in the language table; absent for no code and
    // for a code outside the table, even a valid one.
    std::optional<QString> localizedName() const;

private:
    std::optional<QString> m_code;
};

} // namespace quillbox
