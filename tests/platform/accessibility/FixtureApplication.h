#pragma once

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

namespace quillbox::test {

// A fixture application started for one test: commands go to its stdin, one per line, and each is
// answered "ok"; one that counts reads of its password field reports each with a "password-read" line.
class FixtureApplication
{
public:
    explicit FixtureApplication(const QString &program, const QStringList &arguments = {});
    ~FixtureApplication();

    // False when it did not come up in time.
    bool start();
    bool send(const QString &command);
    qint64 pid() const { return m_process.processId(); }
    int passwordReads();
    // How many times a focused field of the fixture was given a selection.
    int selectionsMade();
    // What the last "clipboard-dump" reported: its types with their bytes.
    QString clipboard();
    // Where the last "cursor" command said the field draws its caret, on screen.
    QRect cursor();

private:
    void drain();

    QProcess m_process;
    QString m_program;
    QStringList m_arguments;
    int m_oks = 0;
    int m_passwordReads = 0;
    int m_selections = 0;
    QString m_clipboard;
    QRect m_cursor;
    bool m_ready = false;
};

} // namespace quillbox::test
