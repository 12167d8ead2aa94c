#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"

#include "Quillbox/platform/accessibility/Mac_AXFocusTracker.h"
#include "Quillbox/platform/accessibility/Mac_SensitiveFieldGuard.h"
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"

#include <QCoreApplication>

namespace quillbox {

const QSet<QString> &Mac_FocusedFieldSnapshot::excludedApps()
{
    static const QSet<QString> apps
        = {// terminals
           QStringLiteral("org.gnome.Terminal"), QStringLiteral("org.gnome.Console"), QStringLiteral("org.kde.konsole"),
           QStringLiteral("xfce4-terminal"), QStringLiteral("com.gexperts.Tilix"), QStringLiteral("kitty"),
           QStringLiteral("Alacritty"), QStringLiteral("org.wezfurlong.wezterm"), QStringLiteral("xterm"),
           QStringLiteral("debian-xterm"), QStringLiteral("terminator"),
           // password managers
           QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("com.bitwarden.desktop"),
           QStringLiteral("1password"), QStringLiteral("org.gnome.World.Secrets"),
           QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("enpass"),
           // this program
           QStringLiteral("quillbox"), QStringLiteral("Quillbox")};
    return apps;
}

std::optional<Mac_FocusedFieldSnapshot> Mac_FocusedFieldSnapshot::capture(const QSet<QString> &excluded)
{
    Mac_AXElement element = Mac_AXFocusTracker::shared().focusedElement();
    if (element.isNull())
        return std::nullopt;

    Mac_FocusedFieldSnapshot snapshot;
    snapshot.element = element;
    snapshot.pid = element.processId();
    if (snapshot.pid) {
        snapshot.appId = ApplicationIdResolver::shared().applicationId({*snapshot.pid, {}});
        snapshot.appName = element.applicationName();
    }
    snapshot.role = element.roleName();
    snapshot.isPassword = element.isPasswordRole();
    snapshot.isTextRole = element.isTextRole();

    const bool ownProcess = snapshot.pid && *snapshot.pid == QCoreApplication::applicationPid();
    const bool excludedApp = snapshot.appId && excluded.contains(*snapshot.appId);
    if (ownProcess || excludedApp || snapshot.isPassword || !snapshot.isTextRole || !element.states().editable) {
        snapshot.refusedUnread = true;
        return snapshot;
    }
    const std::optional<QString> placeholder = element.placeholder();
    QStringList labels = element.labelledByNames();
    if (placeholder)
        labels.prepend(*placeholder);
    if (std::optional<QString> name = element.name())
        labels.append(*name);
    if (std::optional<QString> description = element.description())
        labels.append(*description);
    if (Mac_SensitiveFieldGuard::isSensitiveLabel(labels)) {
        snapshot.refusedUnread = true;
        return snapshot;
    }

    const std::optional<int> count = element.characterCount();
    if (count && *count > 0) {
        snapshot.value = element.text().value_or(QString());
        if (placeholder && snapshot.value == *placeholder)
            snapshot.value.clear();
    }
    snapshot.selectedRange = element.selectedRange(snapshot.value);
    return snapshot;
}

bool Mac_FocusedFieldSnapshot::accepts(const Mac_FocusedFieldSnapshot &snapshot)
{
    if (snapshot.refusedUnread || snapshot.isPassword || !snapshot.isTextRole || !snapshot.role)
        return false;
    if (Mac_SensitiveFieldGuard::isSensitiveValue(snapshot.value))
        return false;
    return snapshot.selectedRange.has_value();
}

} // namespace quillbox
