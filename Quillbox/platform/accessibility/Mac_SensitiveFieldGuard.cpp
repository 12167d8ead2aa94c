#include "Quillbox/platform/accessibility/Mac_SensitiveFieldGuard.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace quillbox {

namespace {

constexpr std::array<QStringView, 45> sensitiveFieldKeywords = {
    u"card number",
    u"cardnumber",
    u"credit card",
    u"debit card",
    u"cc-number",
    u"card no",
    u"cvv",
    u"cvc",
    u"cvv2",
    u"cvc2",
    u"csc",
    u"security code",
    u"card verification",
    u"cardholder",
    u"expiration",
    u"expiry",
    u"exp date",
    u"exp.",
    u"mm/yy",
    u"mm / yy",
    u"mm/yyyy",
    u"iban",
    u"sort code",
    u"routing number",
    u"account number",
    u"password",
    u"passwd",
    u"passcode",
    u"passphrase",
    u"secret",
    u"api key",
    u"apikey",
    u"access token",
    u"auth token",
    u"one-time code",
    u"one time code",
    u"one time",
    u"otp",
    u"2fa",
    u"mfa",
    u"verification",
    u"verify",
    u"sms code",
    u"pin code",
    u"pincode",
};

// Attributes toolkits and browsers expose for what names a field: the element's id and name, its input
// type and its autofill purpose.
constexpr std::array<QStringView, 8> kNamingAttributes = {
    u"id", u"name", u"html-id", u"html-name", u"input-type", u"text-input-type", u"autocomplete", u"autofill-type",
};

// The autofill purposes of a one-time code, a password and card data.
constexpr std::array<QStringView, 8> kSecretAutofillPurposes = {
    u"one-time-code", u"current-password", u"new-password", u"cc-number",
    u"cc-csc",        u"cc-exp",           u"cc-exp-month", u"cc-exp-year",
};

enum class CharKind { Separator, Lower, Upper, Digit };

CharKind kindOf(QChar c)
{
    if (c.isDigit())
        return CharKind::Digit;
    if (c.isUpper())
        return CharKind::Upper;
    if (c.isLetter())
        return CharKind::Lower;
    return CharKind::Separator;
}

// The keywords as words, made once.
const QList<QStringList> &keywordWords()
{
    static const QList<QStringList> words = [] {
        QList<QStringList> list;
        for (QStringView keyword : sensitiveFieldKeywords)
            list.append(Mac_SensitiveFieldGuard::words(keyword.toString()));
        return list;
    }();
    return words;
}

bool containsRun(const QStringList &words, const QStringList &run)
{
    if (run.isEmpty())
        return false;
    for (qsizetype start = 0; start + run.size() <= words.size(); ++start) {
        if (std::equal(run.begin(), run.end(), words.begin() + start))
            return true;
    }
    return false;
}

// A run of 13 to 19 digits, whole or in groups split by spaces or hyphens, that stands as a word of
// its own and passes the Luhn check: a card number, also among other words. One pass over the text.
bool holdsCardNumber(const QString &text)
{
    qsizetype index = 0;
    while (index < text.size()) {
        if (!text.at(index).isDigit() || (index > 0 && text.at(index - 1).isLetterOrNumber())) {
            ++index;
            continue;
        }
        QString digits;
        qsizetype end = index;
        qsizetype at = index;
        for (; at < text.size(); ++at) {
            const QChar c = text.at(at);
            if (c.isDigit()) {
                digits.append(c);
                end = at + 1;
            } else if (c != u' ' && c != u'-') {
                break;
            }
        }
        const bool standsAlone = end == text.size() || !text.at(end).isLetterOrNumber();
        if (standsAlone && digits.size() >= 13 && digits.size() <= 19 && Mac_SensitiveFieldGuard::passesLuhn(digits))
            return true;
        index = at;
    }
    return false;
}

} // namespace

QStringList Mac_SensitiveFieldGuard::attributeLabels(const QMap<QString, QString> &attributes)
{
    QStringList labels;
    for (QStringView key : kNamingAttributes) {
        const QString value = attributes.value(key.toString());
        if (value.isEmpty())
            continue;
        labels.append(value);
        QString spaced = value;
        spaced.replace(u'-', u' ').replace(u'_', u' ');
        if (spaced != value)
            labels.append(spaced);
    }
    return labels;
}

bool Mac_SensitiveFieldGuard::hasLetter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

bool Mac_SensitiveFieldGuard::isSensitiveLabel(const QStringList &labels)
{
    for (const QString &label : labels) {
        const QString lower = label.toLower();
        const QStringList labelWords = words(label);
        for (qsizetype index = 0; index < qsizetype(sensitiveFieldKeywords.size()); ++index) {
            if (lower.contains(sensitiveFieldKeywords[index]) || containsRun(labelWords, keywordWords().at(index)))
                return true;
        }
    }
    return false;
}

bool Mac_SensitiveFieldGuard::isSensitiveElement(const QStringList &labels, const QMap<QString, QString> &attributes)
{
    for (const QString &key : {QStringLiteral("autocomplete"), QStringLiteral("autofill-type")}) {
        const QStringList purposes = attributes.value(key).toLower().split(u' ', Qt::SkipEmptyParts);
        for (QStringView purpose : kSecretAutofillPurposes) {
            if (purposes.contains(purpose))
                return true;
        }
    }
    return isSensitiveLabel(labels + attributeLabels(attributes));
}

QStringList Mac_SensitiveFieldGuard::words(const QString &text)
{
    QStringList words;
    QString word;
    CharKind previous = CharKind::Separator;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text.at(index);
        const CharKind kind = kindOf(c);
        const bool nextIsLower = index + 1 < text.size() && kindOf(text.at(index + 1)) == CharKind::Lower;
        // A break at a separator, between letters and digits, before an upper-case letter that follows a
        // lower-case one ("mfaCode"), and before the last capital of a run followed by lower case ("OTPCode").
        const bool breaks = kind == CharKind::Separator || (previous == CharKind::Digit) != (kind == CharKind::Digit)
            || (previous == CharKind::Lower && kind == CharKind::Upper)
            || (previous == CharKind::Upper && kind == CharKind::Upper && nextIsLower);
        if (breaks && !word.isEmpty())
            words.append(std::exchange(word, QString()).toLower());
        if (kind != CharKind::Separator)
            word.append(c);
        previous = kind;
    }
    if (!word.isEmpty())
        words.append(word.toLower());
    return words;
}

bool Mac_SensitiveFieldGuard::isSensitiveValue(const QString &value)
{
    static const QRegularExpression expiry(QStringLiteral("^(0[1-9]|1[0-2])\\s*/\\s*\\d{2,4}$"));
    static const QRegularExpression code(QStringLiteral("^\\d{3,4}$"));
    const QString trimmed = value.trimmed();
    return expiry.match(trimmed).hasMatch() || code.match(trimmed).hasMatch() || holdsCardNumber(trimmed);
}

bool Mac_SensitiveFieldGuard::passesLuhn(const QString &digits)
{
    int sum = 0;
    for (qsizetype position = 0; position < digits.size(); ++position) {
        const int digit = digits.at(digits.size() - 1 - position).digitValue();
        if (digit < 0)
            return false;
        if (position % 2 == 1)
            sum += digit >= 5 ? digit * 2 - 9 : digit * 2;
        else
            sum += digit;
    }
    return sum % 10 == 0;
}

} // namespace quillbox
