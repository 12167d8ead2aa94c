#pragma once

#include <QString>

namespace quillbox {

// The program's login item: an XDG autostart entry, $XDG_CONFIG_HOME/autostart/quillbox.desktop,
// written from the program's own desktop entry. It counts as enabled when the file exists and
// neither hides nor disables itself. The file is the desktop's record; nothing else is kept.
class LoginItem
{
public:
    struct Paths {
        // The entry written; autostartPath() unless a test names another.
        QString autostartEntry = autostartPath();
        // The program's own desktop entry it is made from; found beside the program or among the
        // installed applications when empty. Without one a minimal entry is written.
        QString sourceEntry;
        // What the entry starts; the running program unless given.
        QString program;
    };

    LoginItem();
    explicit LoginItem(Paths paths);

    static QString autostartPath();

    bool isEnabled() const;
    // Writes or removes the entry; false when the file could not be written or removed.
    bool setEnabled(bool enabled) const;

private:
    QString sourceEntry() const;
    QString program() const;

    Paths m_paths;
};

} // namespace quillbox
