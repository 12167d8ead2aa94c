#include "Quillbox/platform/accessibility/Mac_SensitiveFieldGuard.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace quillbox {

namespace {

constexpr std::array<QStringView, 39> kSensitiveKeywords = {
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
    u"otp",
    u"pin code",
    u"pincode",
};

// Attributes toolkits and browsers expose for what names a field: the element's id and name, its input
// type and its autofill purpose.
constexpr std::array<QStringView, 8> kNamingAttributes = {
    u"id", u"name", u"html-id", u"html-name", u"input-type", u"text-input-type", u"autocomplete", u"autofill-type",
};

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
        for (QStringView keyword : kSensitiveKeywords) {
            if (lower.contains(keyword))
                return true;
        }
    }
    return false;
}

bool Mac_SensitiveFieldGuard::isSensitiveValue(const QString &value)
{
    static const QRegularExpression expiry(QStringLiteral("^(0[1-9]|1[0-2])\\s*/\\s*\\d{2,4}$"));
    static const QRegularExpression code(QStringLiteral("^\\d{3,4}$"));
    const QString trimmed = value.trimmed();
    if (expiry.match(trimmed).hasMatch() || code.match(trimmed).hasMatch())
        return true;
    QString digits;
    for (QChar c : trimmed) {
        if (c.isDigit())
            digits.append(c);
        else if (c != u' ' && c != u'-')
            return false;
    }
    if (digits.size() < 13 || digits.size() > 19)
        return false;
    return passesLuhn(digits);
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
