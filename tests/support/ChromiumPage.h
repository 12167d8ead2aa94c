#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

namespace quillbox::test {

// Chromium (Debian's package) showing one local page in a private profile, its renderer's
// accessibility on (the headless desktop turns the session's accessibility flag on before it starts).
class ChromiumPage
{
public:
    ChromiumPage();
    ~ChromiumPage();
    ChromiumPage(const ChromiumPage &) = delete;
    ChromiumPage &operator=(const ChromiumPage &) = delete;

    // False where Chromium is not installed.
    static bool installed();

    // Writes the page and starts the browser on it; false when it did not start.
    bool start(const QByteArray &html);
    qint64 pid() const { return m_browser.processId(); }

private:
    QTemporaryDir m_profile;
    QProcess m_browser;
};

} // namespace quillbox::test
