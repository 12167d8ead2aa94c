#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace quillbox {

// Tells fields that must never be checked (payment data, secrets, one-time codes) from their
// labels and their value. Holds no state.
class Mac_SensitiveFieldGuard
{
public:
    // True when any label, lower-cased, contains a payment, secret or one-time-code keyword.
    static bool isSensitiveLabel(const QStringList &labels);
    // True for an expiry date, a three- or four-digit code, or a card number that passes Luhn.
    static bool isSensitiveValue(const QString &value);
    // The object attributes that name a field the way a label does (its id, its name, its input type),
    // each also with its hyphens and underscores read as spaces ("one-time-code" as "one time code").
    static QStringList attributeLabels(const QMap<QString, QString> &attributes);
    // Whether the text has a letter in any script; one without has nothing to check.
    static bool hasLetter(const QString &text);
    // The Luhn check over a string of digits; an empty string passes, a non-digit fails.
    static bool passesLuhn(const QString &digits);
};

} // namespace quillbox
