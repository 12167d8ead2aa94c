/*
 * Implements the two sides of a translation and the key by which whole translations are compared.
 * Both sides share one template, where the side type only picks the defaults key for the language
 * code. Assigning a code swaps the value, compares old with new and writes the shared defaults;
 * construction and text changes do none of this.
 */
#include "Quillbox/core/TranslatedText.h"

#include "Quillbox/core/SharedDefaults.h"
#include "Quillbox/core/UnicodeText.h"

namespace quillbox {

template<typename Side>
TranslatedWord<Side>::TranslatedWord(QString text, std::optional<QString> languageCode, bool isLanguageCodeChanged)
    : m_text(std::move(text))
    , m_languageCode(std::move(languageCode))
    , m_isLanguageCodeChanged(isLanguageCodeChanged)
{
}

template<typename Side>
const QString &TranslatedWord<Side>::text() const
{
    return m_text;
}

template<typename Side>
void TranslatedWord<Side>::setText(QString text)
{
    m_text = std::move(text);
}

template<typename Side>
const std::optional<QString> &TranslatedWord<Side>::languageCode() const
{
    return m_languageCode;
}

template<typename Side>
void TranslatedWord<Side>::setLanguageCode(std::optional<QString> languageCode)
{
    // The new code must be in place before the call, because didSetLanguageCode reads it from the
    // member.
    const std::optional<QString> oldCode = std::exchange(m_languageCode, std::move(languageCode));
    didSetLanguageCode(oldCode);
}

template<typename Side>
bool TranslatedWord<Side>::isLanguageCodeChanged() const
{
    return m_isLanguageCodeChanged;
}

template<typename Side>
void TranslatedWord<Side>::didSetLanguageCode(const std::optional<QString> &oldCode)
{
    // Two absent codes are the same, and an absent one differs from a present one. The new code is
    // dereferenced only when both are present.
    const bool same = oldCode.has_value() == m_languageCode.has_value()
        && (!oldCode || canonicallyEqual(*oldCode, *m_languageCode));
    m_isLanguageCodeChanged = !same;
    // Stored again even when unchanged.
    writeSharedString(m_languageCode, QString::fromLatin1(Side::defaultsKey));
}

// The member definitions are visible only here, so the header's extern declarations need these
// instantiations to link.
template class TranslatedWord<translatedtext::SourceSide>;
template class TranslatedWord<translatedtext::TargetSide>;

TranslatedText::TranslatedText(SourceWord source, TargetWord target)
    : id(QUuid::createUuid())
    , createdAt(QDateTime::currentDateTime())
    , source(std::move(source))
    , target(std::move(target))
{
}

QString TranslatedText::key() const
{
    return translationKey(source.languageCode(), source.text(), target.languageCode(), target.text());
}

QString TranslatedText::translationKey(const std::optional<QString> &sourceCode, const QString &sourceText,
                                       const std::optional<QString> &targetCode, const QString &targetText)
{
    // Source "en", "cat" and target "de", "Katze" give "en#cat#de#Katze"; without a source code
    // the key starts with "#".
    const QChar separator = QLatin1Char('#');
    return sourceCode.value_or(QString()) + separator + sourceText + separator + targetCode.value_or(QString())
        + separator + targetText;
}

bool TranslatedText::operator==(const TranslatedText &other) const
{
    return canonicallyEqual(key(), other.key());
}

} // namespace quillbox
