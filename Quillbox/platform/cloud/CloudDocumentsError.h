#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quillbox {

// A failure of the document database or of decoding a document into a record.
class CloudDocumentsError : public std::exception
{
public:
    enum class Code { PermissionDenied, InvalidArgument, Unavailable, Internal, Decoding };

    CloudDocumentsError(Code code, QString description);

    Code code() const;
    // The text shown or logged for the failure.
    QString description() const;
    // The error as an error object: domain, code and the description as its user information.
    QString fullDescription() const;
    const char *what() const noexcept override;

    static QString codeName(Code code);

private:
    Code m_code;
    QString m_description;
    QByteArray m_what;
};

} // namespace quillbox
