/*
 * Lets a test see which addresses the code under it asks to open and choose whether each attempt
 * reports success.
 */
#include "support/RecordingURLOpener.h"

namespace quillbox::test {

RecordingURLOpener::RecordingURLOpener()
{
    URLOpener::setShared(this);
}

RecordingURLOpener::~RecordingURLOpener()
{
    URLOpener::setShared(nullptr);
}

bool RecordingURLOpener::openURL(const QUrl &url)
{
    // Recorded whatever the answer is, so a refused address still shows in openedURLs().
    m_opened.append(url);
    return m_answer;
}

void RecordingURLOpener::setAnswer(bool opened)
{
    m_answer = opened;
}

QList<QUrl> RecordingURLOpener::openedURLs() const
{
    return m_opened;
}

} // namespace quillbox::test
