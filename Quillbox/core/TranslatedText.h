#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

namespace translatedtext {
struct SourceSide {
    // The shared default that remembers this side's language.
    static constexpr auto defaultsKey = "sourceLangCode";
};
struct TargetSide {
    static constexpr auto defaultsKey = "targetLangCode";
};
} // namespace translatedtext

// One side of a translation: its text and language code. Every assignment of the code
// (not the construction) records whether it changed and stores it in the shared defaults
// under the side's key, so assignments belong on the GUI thread.
template<typename Side>
class TranslatedWord
{
public:
    TranslatedWord() = default;
    TranslatedWord(QString text, std::optional<QString> languageCode, bool isLanguageCodeChanged = false);

    const QString &text() const;
    void setText(QString text);

    // A missing source code means that the language is to be detected.
    const std::optional<QString> &languageCode() const;
    void setLanguageCode(std::optional<QString> languageCode);

    // True when the last assignment of the code changed it.
    bool isLanguageCodeChanged() const;

private:
    void didSetLanguageCode(const std::optional<QString> &oldCode);

    QString m_text;
    std::optional<QString> m_languageCode;
    bool m_isLanguageCodeChanged = false;
};

// The pair of texts that the translator edits and shows. Equal exactly when the keys are
// canonically equal; identity, dates and change flags take no part.
struct TranslatedText {
    using SourceWord = TranslatedWord<translatedtext::SourceSide>;
    using TargetWord = TranslatedWord<translatedtext::TargetSide>;

    // A fresh id, made now, never checked.
    explicit TranslatedText(SourceWord source = {}, TargetWord target = {});

    QUuid id;
    QDateTime createdAt;
    SourceWord source;
    TargetWord target;
    std::optional<QDateTime> lastCheckedAt;

    // The key that identifies a translation in the store, the cloud and the library:
    // source code, "#", source text, "#", target code, "#", target text, nothing trimmed or escaped.
    QString key() const;
    // The same key from its four parts; an absent code counts as empty.
    static QString translationKey(const std::optional<QString> &sourceCode, const QString &sourceText,
                                  const std::optional<QString> &targetCode, const QString &targetText);

    bool operator==(const TranslatedText &other) const;
};

extern template class TranslatedWord<translatedtext::SourceSide>;
extern template class TranslatedWord<translatedtext::TargetSide>;

} // namespace quillbox
