#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quillbox {

// The failure of the streamed gateway calls and of the request builders. Its description is the
// generic one that names the type and the case's code; readableText() is for a consumer that wants
// to say more.
class AIGatewayError : public std::exception
{
public:
    // In this order: the numeric code is the position, from 0.
    enum class Case { HttpStatus, ServerStream, InvalidURL, InvalidResponse };

    static AIGatewayError httpStatus(int statusCode);
    static AIGatewayError serverStream(QString reason);
    static AIGatewayError invalidURL();
    static AIGatewayError invalidResponse();

    static QString domain();

    Case errorCase() const;
    int code() const;
    // The payload of HttpStatus; 0 otherwise.
    int statusCode() const;
    // The payload of ServerStream; empty otherwise.
    QString reason() const;

    // "The operation couldn't be completed. (quillbox.AIGatewayError error <code>.)"
    QString description() const;
    QString readableText() const;
    const char *what() const noexcept override;

private:
    AIGatewayError(Case errorCase, int statusCode, QString reason);

    Case m_case;
    int m_statusCode;
    QString m_reason;
    QByteArray m_what;
};

} // namespace quillbox
