#pragma once

#include <functional>

namespace quillbox {

// The registration of a snapshot listener. remove() stops further calls; so does destroying
// the registration, so an owner that goes away takes its listener with it.
class CloudListenerRegistration
{
public:
    CloudListenerRegistration() = default;
    explicit CloudListenerRegistration(std::function<void()> remover);
    ~CloudListenerRegistration();
    CloudListenerRegistration(CloudListenerRegistration &&other) noexcept;
    CloudListenerRegistration &operator=(CloudListenerRegistration &&other) noexcept;
    CloudListenerRegistration(const CloudListenerRegistration &) = delete;
    CloudListenerRegistration &operator=(const CloudListenerRegistration &) = delete;

    void remove();
    bool isActive() const;

private:
    std::function<void()> m_remover;
};

} // namespace quillbox
