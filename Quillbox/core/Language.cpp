#include "Quillbox/core/Language.h"

#include "Quillbox/core/LanguageTable.h"
#include "Quillbox/core/UnicodeText.h"

#include <algorithm>

namespace quillbox {

Language::Language(std::optional<QString> code)
    : m_code(std::move(code))
{
}

const std::optional<QString> &Language::code() const
{
    return m_code;
}

std::optional<QString> Language::localizedName() const
{
    if (!m_code)
        return std::nullopt;
    // The table's codes are composed already; compose the wrapped one so that equivalent spellings match.
    const QString code = canonicalForm(*m_code);
    const auto &table = languageTable();
    const auto row = std::find_if(table.begin(), table.end(),
                                  [&](const AvailableLanguage &language) { return language.code == code; });
    if (row == table.end())
        return std::nullopt;
    // Without a translation this is the English name itself.
    return tr(row->name.toUtf8().constData());
}

} // namespace quillbox
