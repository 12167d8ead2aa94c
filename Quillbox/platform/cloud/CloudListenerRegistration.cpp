/*
 * Owns one cleanup callback and runs it at most once: on remove(), on destruction, or when another
 * registration is assigned over it. Moving hands the callback on and leaves the source inactive.
 */
#include "Quillbox/platform/cloud/CloudListenerRegistration.h"

#include <utility>

namespace quillbox {

CloudListenerRegistration::CloudListenerRegistration(std::function<void()> remover)
    : m_remover(std::move(remover))
{
}

CloudListenerRegistration::~CloudListenerRegistration()
{
    remove();
}

CloudListenerRegistration::CloudListenerRegistration(CloudListenerRegistration &&other) noexcept
    : m_remover(std::exchange(other.m_remover, {}))
{
}

CloudListenerRegistration &CloudListenerRegistration::operator=(CloudListenerRegistration &&other) noexcept
{
    if (this != &other) {
        remove();
        m_remover = std::exchange(other.m_remover, {});
    }
    return *this;
}

void CloudListenerRegistration::remove()
{
    // m_remover is emptied before the call, so a remover that re-enters remove() finds nothing
    // left to run.
    if (auto remover = std::exchange(m_remover, {}))
        remover();
}

bool CloudListenerRegistration::isActive() const
{
    return bool(m_remover);
}

} // namespace quillbox
