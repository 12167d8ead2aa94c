#pragma once

#include "Quillbox/platform/workspace/URLOpener.h"

#include <QList>

namespace quillbox::test {

// Records every address instead of opening it, answering as told. Installs itself as
// URLOpener::shared() while it lives.
class RecordingURLOpener : public URLOpener
{
public:
    RecordingURLOpener();
    ~RecordingURLOpener() override;

    bool openURL(const QUrl &url) override;

    void setAnswer(bool opened);
    QList<QUrl> openedURLs() const;

private:
    QList<QUrl> m_opened;
    bool m_answer = true;
};

} // namespace quillbox::test
