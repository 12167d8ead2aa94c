#pragma once

#include "Quillbox/platform/hotkey/GlobalHotKeys.h"

#include <QString>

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
    QString triggerDescription(HotKeyRef ref) const override
    {
        const auto found = triggers.find(ref);
        return found == triggers.end() ? QString() : found->second;
    }
    bool letsProgramsChooseKeys() const override { return choosesKeys; }
    void press(quint32 id) { Q_EMIT hotKeyPressed(id); }
    // The desktop binds the registration to another key, as a Wayland desktop may.
    void reportTrigger(HotKeyRef ref, const QString &trigger)
    {
        triggers[ref] = trigger;
        Q_EMIT triggerDescriptionChanged(ref);
    }

    bool available = true;
    // False for a Wayland desktop that lets no program own a key.
    bool choosesKeys = true;
    std::map<HotKeyRef, QString> triggers;
    int refusal = 0;
    std::map<HotKeyRef, std::pair<quint32, quint32>> registered;
    std::vector<quint32> ids;
    HotKeyRef nextRef = 1;
};

} // namespace quillbox::test
