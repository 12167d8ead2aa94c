#pragma once

#include "Quillbox/platform/hotkey/GlobalHotKeys.h"

#include <map>
#include <utility>
#include <vector>

namespace quillbox::test {

// Hot keys of a pretend display: registrations are recorded, presses are made by the test.
class FakeGlobalHotKeys : public GlobalHotKeys
{
public:
    bool isAvailable() const override { return available; }
    Registration registerHotKey(Key key, quint32 id) override
    {
        if (refusal != 0)
            return {.ref = 0, .status = refusal};
        registered.emplace(nextRef, std::make_pair(key.keyCode, key.modifiers));
        ids.push_back(id);
        return {.ref = nextRef++, .status = 0};
    }
    void unregisterHotKey(HotKeyRef ref) override { registered.erase(ref); }
    void press(quint32 id) { Q_EMIT hotKeyPressed(id); }

    bool available = true;
    int refusal = 0;
    std::map<HotKeyRef, std::pair<quint32, quint32>> registered;
    std::vector<quint32> ids;
    HotKeyRef nextRef = 1;
};

} // namespace quillbox::test
