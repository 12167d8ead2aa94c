#pragma once

#include "Quillbox/checker/model/CheckerCloudStore.h"
#include "Quillbox/checker/model/Mac_CheckerAppMode.h"

#include <QSet>
#include <QString>

#include <optional>

namespace quillbox {

class UserDefaults;

// The checker's three settings: checking on or off, the application mode and the selected
// applications. Kept in the user defaults, where they also serve while nobody is signed in, and
// mirrored into users/{uid}/checkerSettings/main of the signed-in user, whose document wins while
// it exists. Every assignment is stored at once, and the change callback follows every change the
// store makes or takes. GUI thread only.
class Mac_CheckerSettingsStore : public CheckerCloudStore
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_CheckerSettingsStore)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(quillbox::Mac_CheckerAppMode appMode READ appMode WRITE setAppMode NOTIFY appModeChanged)
    Q_PROPERTY(QSet<QString> selectedBundleIDs READ selectedBundleIDs WRITE setSelectedBundleIDs NOTIFY
                   selectedBundleIDsChanged)

public:
    static constexpr auto enabledKey = "checker.isEnabled";
    static constexpr auto modeKey = "checker.appMode";
    // The selected applications of either mode, not only excluded ones.
    static constexpr auto selectedAppsKey = "checker.disabledBundleIDs";

    // Reads the user defaults and, when someone is signed in, starts following their document.
    Mac_CheckerSettingsStore(CloudAuth &auth, CloudDocuments &documents, UserDefaults &defaults,
                             QObject *parent = nullptr);
    ~Mac_CheckerSettingsStore() override;

    // Over the shared cloud services and the standard user defaults; made on first use.
    static Mac_CheckerSettingsStore &shared();
    static CloudDocumentReference settingsDocument(const QString &uid);

    bool isEnabled() const;
    void setIsEnabled(bool isEnabled);
    Mac_CheckerAppMode appMode() const;
    void setAppMode(Mac_CheckerAppMode appMode);
    // Application ids (ApplicationIdResolver).
    QSet<QString> selectedBundleIDs() const;
    void setSelectedBundleIDs(const QSet<QString> &selectedBundleIDs);

    // Stores the set even when the id was selected already.
    void addBundleID(const QString &bundleID);
    // Whether a field of the application may be checked.
    bool isAllowed(const std::optional<QString> &bundleID) const;

Q_SIGNALS:
    void isEnabledChanged();
    void appModeChanged();
    void selectedBundleIDsChanged();

protected:
    CloudListenerRegistration listen(const QString &uid) override;
    void clearAccountState() override;

private:
    void persist();
    void push();
    void handleSnapshot(const CloudDocumentSnapshot &snapshot);
    void applyRemote(const CloudFields &fields);

    UserDefaults &m_defaults;
    bool m_isEnabled = true;
    Mac_CheckerAppMode m_appMode = Mac_CheckerAppMode::blocklist;
    QSet<QString> m_selectedBundleIDs;
    bool m_isApplyingRemote = false;
};

} // namespace quillbox
