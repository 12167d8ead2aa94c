#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quillbox {

// A failure of the authentication service; callers use only its description.
class CloudAuthError : public std::exception
{
public:
    explicit CloudAuthError(QString description);

    QString description() const;
    const char *what() const noexcept override;

private:
    QString m_description;
    QByteArray m_what;
};

} // namespace quillbox
