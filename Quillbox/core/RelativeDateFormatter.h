#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

namespace quillbox {

// Full-style relative dates ("3 minutes ago") in the largest calendar unit that fits, in the user's
// locale as ICU words them ("vor 3 Minuten" in German). The clock is the shared scheduler's.
class RelativeDateFormatter
{
    Q_DECLARE_TR_FUNCTIONS(RelativeDateFormatter)

public:
    // A date in the future, or an invalid one, reads as now.
    static QString relativeDateText(const QDateTime &date);
    static QString relativeDateText(const QDateTime &date, const QDateTime &now);

private:
    // The quantity of that ICU relative unit ago, or the English text's plural form.
    static QString ago(int quantity, int unit, const char *english);
};

// The same as RelativeDateFormatter::relativeDateText.
QString relativeDateText(const QDateTime &date);

} // namespace quillbox
