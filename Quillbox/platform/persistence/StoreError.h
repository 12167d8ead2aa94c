#pragma once

#include <QString>

class QSqlError;

namespace quillbox {

// Why a store operation failed: the database's own text and code where it gave one.
class StoreError
{
public:
    explicit StoreError(QString description, int code = 0);
    static StoreError fromSql(const QSqlError &error);

    // The text shown or logged for the failure.
    QString localizedDescription() const;
    // The error as an error object: domain, code and the description as its user information.
    QString fullDescription() const;
    int code() const;

    bool operator==(const StoreError &other) const = default;

private:
    QString m_description;
    int m_code;
};

} // namespace quillbox
