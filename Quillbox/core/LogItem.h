#pragma once

#include <QString>

#include <concepts>
#include <exception>

namespace quillbox {

// One logged value, with its ordinary form (for the console line) and its debug form (for the report).
class LogItem
{
public:
    LogItem(const QString &text);
    LogItem(const char *text);
    LogItem(bool value);
    template<std::integral Integer>
    requires(!std::same_as<Integer, bool>) LogItem(Integer value)
        : m_text(QString::number(value))
        , m_quoted(false)
    {
    }
    LogItem(double value);
    // An error by its description.
    LogItem(const std::exception &error);

    QString text() const;
    // A text in double quotation marks with backslash escapes; anything else as in text().
    QString debugText() const;

private:
    QString m_text;
    bool m_quoted;
};

} // namespace quillbox
