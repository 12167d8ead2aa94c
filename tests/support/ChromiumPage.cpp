/*
 * Launches Chromium as a child process on a page written to a temporary directory, and stops it
 * again when the object is destroyed.
 */
#include "support/ChromiumPage.h"

#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace quillbox::test {

namespace {

QString chromium()
{
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

} // namespace

ChromiumPage::ChromiumPage()
{
    m_browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ChromiumPage::~ChromiumPage()
{
    if (m_browser.state() == QProcess::NotRunning)
        return;
    // terminate only asks the browser to exit, so after ten seconds kill forces it. The last wait
    // lets the process end before m_profile, destroyed after this body, removes the directory it
    // was using.
    m_browser.terminate();
    if (!m_browser.waitForFinished(10000))
        m_browser.kill();
    m_browser.waitForFinished(5000);
}

bool ChromiumPage::installed()
{
    return !chromium().isEmpty();
}

bool ChromiumPage::start(const QByteArray &html)
{
    QFile page(m_profile.filePath(QStringLiteral("page.html")));
    if (!page.open(QIODevice::WriteOnly) || page.write(html) != html.size())
        return false;
    // Closing flushes buffered content to disk, so the browser finds the whole page; the file name
    // stays available afterwards.
    page.close();
    m_browser.setProgram(chromium());
    m_browser.setArguments({QStringLiteral("--no-sandbox"), QStringLiteral("--no-first-run"),
                            QStringLiteral("--disable-gpu"), QStringLiteral("--password-store=basic"),
                            QStringLiteral("--force-renderer-accessibility"),
                            QStringLiteral("--user-data-dir=") + m_profile.filePath(QStringLiteral("profile")),
                            QStringLiteral("--window-position=0,0"), QStringLiteral("--window-size=800,600"),
                            QUrl::fromLocalFile(page.fileName()).toString()});
    m_browser.start();
    return m_browser.waitForStarted(10000);
}

} // namespace quillbox::test
