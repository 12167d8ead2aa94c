/*
 * Keeps the state listeners and the process-wide service pointer that concrete backends share.
 * Registration queues a first call for the new listener, and later changes reach it through
 * notifyStateListeners().
 */
#include "Quillbox/platform/cloud/CloudAuth.h"

#include "Quillbox/platform/cloud/EmbeddedCloudAuth.h"
#include "Quillbox/platform/concurrency/MainQueue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace quillbox {

namespace {
// Does not own the service: setShared() deletes nothing, and a destroyed service takes itself out.
CloudAuth *s_shared = nullptr;
}

CloudAuth::CloudAuth(QObject *parent)
    : QObject(parent)
{
}

CloudAuth::~CloudAuth()
{
    // Destroying a service that is not the installed one must leave the installed one in place.
    if (s_shared == this)
        s_shared = nullptr;
}

CloudAuth::ListenerHandle CloudAuth::addStateListener(StateListener listener)
{
    const ListenerHandle handle = m_nextHandle++;
    m_listeners.emplace(handle, std::move(listener));
    // By the time this runs the service may be gone or the listener removed, so it holds a guarded
    // pointer and looks the handle up again.
    MainQueue::post([self = QPointer<CloudAuth>(this), handle]() {
        if (!self)
            return;
        const auto found = self->m_listeners.find(handle);
        if (found != self->m_listeners.end()) {
            // Called through a copy, because a listener that removes itself would otherwise
            // destroy the function while it runs.
            const StateListener listener = found->second;
            listener(*self, self->currentUser());
        }
    });
    return handle;
}

void CloudAuth::removeStateListener(ListenerHandle handle)
{
    m_listeners.erase(handle);
}

void CloudAuth::notifyStateListeners()
{
    // Read once, so all listeners of this round get the same user even if one of them signs out.
    const std::optional<CloudUser> user = currentUser();
    // A listener may add or remove listeners: call a snapshot, skipping any removed meanwhile.
    const auto snapshot = m_listeners;
    for (const auto &[handle, listener] : snapshot) {
        if (m_listeners.count(handle))
            listener(*this, user);
    }
}

CloudAuth &CloudAuth::shared()
{
    // Without a configured backend, the embedded one serves; it lives as long as the application.
    if (!s_shared) {
        Q_ASSERT_X(QThread::currentThread() == QCoreApplication::instance()->thread(), "CloudAuth::shared",
                   "the embedded backend is created on the GUI thread");
        s_shared
            = new EmbeddedCloudAuth(EmbeddedCloudAuth::defaultDatabasePath(), nullptr, QCoreApplication::instance());
    }
    return *s_shared;
}

void CloudAuth::setShared(CloudAuth *auth)
{
    s_shared = auth;
}

bool CloudAuth::isConfigured()
{
    return s_shared != nullptr;
}

} // namespace quillbox
