/*
 * Holds the checker's on/off switch, its application mode and the selected applications, saved
 * locally and mirrored in one cloud document per account. Stored values are loaded first, then the
 * listener starts. Each change goes through a setter, which signals, saves locally and, for a
 * local change, writes to the cloud and notifies. Values arriving from the cloud take the same
 * setters with a flag raised that holds back the write and the notification, so they are not
 * echoed to where they came from.
 */
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"

#include "Quillbox/platform/cloud/CloudFieldReader.h"
#include "Quillbox/platform/defaults/UserDefaults.h"
#include "Quillbox/store/CloudUserArea.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace quillbox {

namespace {

// A field of the wrong type is skipped on its own; the document's other fields still apply.
template<typename Read>
auto readOrSkip(Read read) -> decltype(read())
{
    // The return type is the reader's own optional, so a field that cannot be read looks the same
    // to the caller as one with no value. Other exceptions pass through.
    try {
        return read();
    } catch (const CloudDocumentsError &) {
        return std::nullopt;
    }
}

// A QSet has no defined iteration order; sorting makes equal sets produce equal lists wherever
// they are written.
QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

Mac_CheckerSettingsStore::Mac_CheckerSettingsStore(CloudAuth &auth, CloudDocuments &documents, UserDefaults &defaults,
                                                   QObject *parent)
    : CheckerCloudStore(auth, documents, parent)
    , m_defaults(defaults)
{
    const QString enabled = QString::fromLatin1(enabledKey);
    // With nothing stored, checking is on. Likewise any stored mode other than "allowlist", a
    // missing one included, counts as the blocklist.
    m_isEnabled = m_defaults.boolValue(enabled, true);
    m_appMode = m_defaults.stringValue(QString::fromLatin1(modeKey)) == QLatin1String("allowlist")
        ? Mac_CheckerAppMode::allowlist
        : Mac_CheckerAppMode::blocklist;
    const QStringList selected = m_defaults.stringList(QString::fromLatin1(selectedAppsKey));
    m_selectedBundleIDs = QSet<QString>(selected.begin(), selected.end());
    // Comes last, so that anything the listener sets off finds the stored values already loaded
    // rather than the members' initial ones.
    start();
}

Mac_CheckerSettingsStore::~Mac_CheckerSettingsStore() = default;

Mac_CheckerSettingsStore &Mac_CheckerSettingsStore::shared()
{
    static QPointer<Mac_CheckerSettingsStore> instance;
    if (!instance)
        instance = new Mac_CheckerSettingsStore(CloudAuth::shared(), CloudDocuments::shared(), UserDefaults::standard(),
                                                QCoreApplication::instance());
    return *instance;
}

CloudDocumentReference Mac_CheckerSettingsStore::settingsDocument(const QString &uid)
{
    return CloudUserArea::collection(uid, QStringLiteral("checkerSettings")).document(QStringLiteral("main"));
}

bool Mac_CheckerSettingsStore::isEnabled() const
{
    return m_isEnabled;
}

void Mac_CheckerSettingsStore::setIsEnabled(bool isEnabled)
{
    const bool changed = m_isEnabled != isEnabled;
    m_isEnabled = isEnabled;
    // Only the signal depends on a real change. Setting the same value again still saves it and,
    // for a local change, writes it to the cloud once more.
    if (changed)
        Q_EMIT isEnabledChanged();
    persist();
}

Mac_CheckerAppMode Mac_CheckerSettingsStore::appMode() const
{
    return m_appMode;
}

void Mac_CheckerSettingsStore::setAppMode(Mac_CheckerAppMode appMode)
{
    const bool changed = m_appMode != appMode;
    m_appMode = appMode;
    if (changed)
        Q_EMIT appModeChanged();
    persist();
}

QSet<QString> Mac_CheckerSettingsStore::selectedBundleIDs() const
{
    return m_selectedBundleIDs;
}

void Mac_CheckerSettingsStore::setSelectedBundleIDs(const QSet<QString> &selectedBundleIDs)
{
    const bool changed = m_selectedBundleIDs != selectedBundleIDs;
    m_selectedBundleIDs = selectedBundleIDs;
    if (changed)
        Q_EMIT selectedBundleIDsChanged();
    persist();
}

void Mac_CheckerSettingsStore::addBundleID(const QString &bundleID)
{
    // Works on a copy and hands it to the setter, which compares it with the current set to decide
    // whether to signal and then saves it.
    QSet<QString> selected = m_selectedBundleIDs;
    selected.insert(bundleID);
    setSelectedBundleIDs(selected);
}

// With one application A selected, the allowlist mode allows A alone and the blocklist mode allows
// everything except A. An application without a bundle id cannot be in the selection, so it is
// refused under the allowlist and allowed under the blocklist. While the checker is off, nothing
// is allowed.
bool Mac_CheckerSettingsStore::isAllowed(const std::optional<QString> &bundleID) const
{
    if (!m_isEnabled)
        return false;
    const bool allowlist = m_appMode == Mac_CheckerAppMode::allowlist;
    if (!bundleID)
        return !allowlist;
    return m_selectedBundleIDs.contains(*bundleID) == allowlist;
}

void Mac_CheckerSettingsStore::persist()
{
    m_defaults.setValue(QString::fromLatin1(enabledKey), m_isEnabled);
    m_defaults.setValue(QString::fromLatin1(modeKey), checkerAppModeRawValue(m_appMode));
    m_defaults.setValue(QString::fromLatin1(selectedAppsKey), sortedList(m_selectedBundleIDs));
    // Values from the cloud and the reset for a departing account are still saved locally above,
    // but stop here: pushing them would write back what was just received, or put the reset values
    // in an account's document.
    if (m_isApplyingRemote)
        return;
    push();
    notifyChange();
}

void Mac_CheckerSettingsStore::push()
{
    // The account followed, never one the store has not reset its values for yet.
    const std::optional<QString> &uid = followedUid();
    if (!uid)
        return;
    // All three values go up together whichever one changed, so the document a first push creates
    // is complete.
    documents().setMergeWithoutWaiting(
        settingsDocument(*uid),
        CloudFields{
            {QStringLiteral("isEnabled"), m_isEnabled},
            {QStringLiteral("appMode"), checkerAppModeRawValue(m_appMode)},
            {QStringLiteral("selectedBundleIDs"), CloudValue::stringList(sortedList(m_selectedBundleIDs))},
        });
}

CloudListenerRegistration Mac_CheckerSettingsStore::listen(const QString &uid)
{
    return documents().addDocumentListener(
        settingsDocument(uid),
        [self = QPointer<Mac_CheckerSettingsStore>(this), uid](const std::optional<CloudDocumentSnapshot> &snapshot,
                                                               const std::optional<CloudDocumentsError> &error) {
            // An answer for an account the store no longer follows changes nothing.
            if (!self || !self->isFollowing(uid))
                return;
            // An error says nothing about the document: the local values must not overwrite it.
            if (error || !snapshot)
                return;
            self->handleSnapshot(*snapshot);
        });
}

void Mac_CheckerSettingsStore::handleSnapshot(const CloudDocumentSnapshot &snapshot)
{
    // An existing document wins over the local values; they are pushed only when there is none.
    if (snapshot.exists()) {
        applyRemote(snapshot.fields());
        return;
    }
    // Confirmed missing: the local values become the account's first settings document.
    push();
}

void Mac_CheckerSettingsStore::applyRemote(const CloudFields &fields)
{
    const CloudFieldReader reader(fields);
    // Raised around all three setters, so each saves locally without pushing. A field that yields
    // no value leaves the current setting as it is.
    m_isApplyingRemote = true;
    if (const std::optional<bool> enabled
        = readOrSkip([&] { return reader.optionalBool(QStringLiteral("isEnabled")); }))
        setIsEnabled(*enabled);
    if (const std::optional<QString> raw
        = readOrSkip([&] { return reader.optionalString(QStringLiteral("appMode")); })) {
        // A mode string this program does not recognise is ignored and the current mode stays.
        if (const std::optional<Mac_CheckerAppMode> mode = checkerAppModeFromRawValue(*raw))
            setAppMode(*mode);
    }
    if (const std::optional<QList<QString>> ids
        = readOrSkip([&] { return reader.optionalStringList(QStringLiteral("selectedBundleIDs")); }))
        setSelectedBundleIDs(QSet<QString>(ids->begin(), ids->end()));
    // Lowered again before the notification, so a change made in response to it counts as local
    // and reaches the cloud. The callback runs once for the whole document, not once per field.
    m_isApplyingRemote = false;
    notifyChange();
}

void Mac_CheckerSettingsStore::clearAccountState()
{
    // The values in force came from the account that went; none of them may be shown, used or
    // written for the next one (or while nobody is signed in).
    m_isApplyingRemote = true;
    // These match what the constructor falls back to when nothing is stored: on, blocklist,
    // nothing selected. The setters also overwrite the local copy, so the next start does not load
    // the departed account's choices.
    setIsEnabled(true);
    setAppMode(Mac_CheckerAppMode::blocklist);
    setSelectedBundleIDs({});
    m_isApplyingRemote = false;
}

} // namespace quillbox
