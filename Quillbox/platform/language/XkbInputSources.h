#pragma once

#include "Quillbox/platform/language/InputSources.h"

struct _XDisplay;

namespace quillbox {

// The layouts of the X session: the rules names on the root window give the enabled layouts,
// the keyboard's current group the one typed with, the layout registry their languages.
// Without a display there are none.
class XkbInputSources final : public InputSources
{
public:
    XkbInputSources();
    ~XkbInputSources() override;
    XkbInputSources(const XkbInputSources &) = delete;
    XkbInputSources &operator=(const XkbInputSources &) = delete;

    QList<InputSource> enabledInputSources() override;
    std::optional<InputSource> currentInputSource() override;

private:
    _XDisplay *display();

    _XDisplay *m_display = nullptr;
    bool m_opened = false;
};

} // namespace quillbox
