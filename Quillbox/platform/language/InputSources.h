#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

// A keyboard layout the user can switch to, with the languages it is made for (ISO 639-1 codes
// such as "en" where one exists, most important first).
struct InputSource {
    QString identifier;
    QStringList languages;

    bool operator==(const InputSource &other) const = default;
};

// The keyboard layouts of the session. Read afresh on every call, so a layout the user adds
// counts from the next call on.
class InputSources
{
public:
    virtual ~InputSources();

    // Every enabled layout, in the session's order.
    virtual QList<InputSource> enabledInputSources() = 0;
    // The layout typed with now; none when there is no keyboard to ask.
    virtual std::optional<InputSource> currentInputSource() = 0;

    // The session's layouts (XkbInputSources) unless a test put others in place.
    static InputSources &shared();
    // Tests: the given sources answer until this is called again; nullptr restores the session's.
    static void setShared(InputSources *sources);
};

} // namespace quillbox
