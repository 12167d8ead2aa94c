/*
 * Turns a QSqlError into a plain description and number, preferring the database's text over the
 * driver's. A native code that is missing or not a number becomes 0.
 */
#include "Quillbox/platform/persistence/StoreError.h"

#include <QSqlError>

namespace quillbox {

StoreError::StoreError(QString description, int code)
    : m_description(std::move(description))
    , m_code(code)
{
}

StoreError StoreError::fromSql(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return StoreError(text, numeric ? code : 0);
}

QString StoreError::localizedDescription() const
{
    return m_description;
}

QString StoreError::fullDescription() const
{
    // Both arguments are substituted in one pass, so a "%1" inside the description is left as it
    // is.
    return QStringLiteral("Error Domain=StoreError Code=%1 \"%2\" UserInfo={NSLocalizedDescription=%2}")
        .arg(QString::number(m_code), m_description);
}

int StoreError::code() const
{
    return m_code;
}

} // namespace quillbox
