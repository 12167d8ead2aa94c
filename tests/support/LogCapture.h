#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace quillbox::test {

// Records the Qt log messages of one category while it lives (and still lets them through).
class LogCapture
{
public:
    struct Message {
        QtMsgType type;
        QString text;
    };

    explicit LogCapture(const char *category);
    ~LogCapture();

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Message> messages() const;
    // The texts alone, in order.
    QStringList texts() const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

    QByteArray m_category;
    QList<Message> m_messages;
    QtMessageHandler m_previous;
};

} // namespace quillbox::test
