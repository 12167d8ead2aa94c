#pragma once

#include "Quillbox/platform/hotkey/GlobalHotKeys.h"

#include <QDBusObjectPath>
#include <QHash>
#include <QVariantMap>

#include <map>

class QDBusMessage;

namespace quillbox {

// Global hot keys as shortcuts of the desktop portal (org.freedesktop.portal.GlobalShortcuts), for Wayland
// sessions, where the compositor alone sees every key: KDE Plasma 5.27 and later, GNOME 48 and later and
// others. One portal session is created on the first registration and kept; the registered keys are
// bound there, each combination as its preferred trigger, under the id "hotkey-<id>", again whenever one
// changes. The desktop may bind another key than the one preferred (the user chose one in its settings,
// or another program holds it): it says so when binding, and later through ShortcutsChanged, and
// triggerDescription() gives its words. Each Activated of a registered key is a press; a key no longer
// registered stays bound at the desktop (binding anew may ask the user) but does nothing.
class PortalGlobalHotKeys : public GlobalHotKeys
{
    Q_OBJECT
    Q_DISABLE_COPY(PortalGlobalHotKeys)

public:
    explicit PortalGlobalHotKeys(QObject *parent = nullptr);
    ~PortalGlobalHotKeys() override;

    // Whether the session's desktop portal offers global shortcuts. Asks the portal on the session bus,
    // starting it if need be; blocks for up to a few seconds.
    static bool isOffered();

    // The shortcut's combination in the form the portal's preferred triggers take ("ALT+SHIFT+t").
    static QString triggerOf(Key key);

    bool isAvailable() const override;
    // Succeeds at once: the binding follows; what goes wrong there is logged.
    Registration registerHotKey(Key key, quint32 id) override;
    void unregisterHotKey(HotKeyRef ref) override;
    QString triggerDescription(HotKeyRef ref) const override;

private:
    struct Registered {
        Key key;
        quint32 id = 0;
    };

    // A request's Response is delivered to the handler given for its token.
    using ResponseHandler = void (PortalGlobalHotKeys::*)(uint response, const QVariantMap &results);

    void createSession();
    void sessionCreated(uint response, const QVariantMap &results);
    void bindWhenChanged();
    void shortcutsBound(uint response, const QVariantMap &results);
    // Sends a portal call whose answer comes as a Response with that token; a refused call is answered
    // as a failed request.
    void request(const QString &method, const QList<QVariant> &arguments, const QString &token,
                 ResponseHandler handler);
    // The shortcuts the desktop reported, in a Response's results or a ShortcutsChanged.
    void takeTriggers(const QVariant &shortcuts);

private Q_SLOTS:
    void responded(uint response, const QVariantMap &results, const QDBusMessage &message);
    void activated(const QDBusObjectPath &session, const QString &shortcutId, qulonglong timestamp,
                   const QVariantMap &options);
    void shortcutsChanged(const QDBusObjectPath &session, const QDBusMessage &message);

private:
    std::map<HotKeyRef, Registered> m_shortcuts;
    HotKeyRef m_nextRef = 1;
    QString m_session;
    bool m_creatingSession = false;
    bool m_binding = false;
    bool m_bindPending = false;
    // What the desktop has bound: each shortcut id's preferred trigger and description, as last sent.
    QHash<QString, QString> m_bound;
    // What the desktop reports as each shortcut id's trigger.
    QHash<QString, QString> m_triggers;
    QHash<QString, ResponseHandler> m_pendingRequests;
    quint64 m_nextToken = 1;
};

} // namespace quillbox
