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
    // True when any label names a payment, a secret or a one-time code: lower-cased, it contains a
    // keyword, or its words (split as words() does) hold a keyword's words in a row ("mfaCode",
    // "verification_code", "2FA code").
    static bool isSensitiveLabel(const QStringList &labels);
    // True when what an element tells of itself names such a field: its labels (as read by the field's
    // snapshot) or its naming attributes, or its autofill purpose is a one-time code, a password or card
    // data (autocomplete="one-time-code").
    static bool isSensitiveElement(const QStringList &labels, const QMap<QString, QString> &attributes);
    // The lower-cased words of a name, split at case changes ("oneTimeCode", "OTPCode"), between
    // letters and digits ("2fa" is "2", "fa"), and at every character that is neither.
    static QStringList words(const QString &text);
    // True for an expiry date, a three- or four-digit code, or a card number that passes Luhn, alone
    // or among other words ("Card 4111 1111 1111 1111 exp 12/29").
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
