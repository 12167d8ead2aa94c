#pragma once

namespace quillbox {

// An error type of a layer above that some of whose values stand for a cancellation (a transport
// error with the cancelled code), so isCancellation() recognises them without knowing the layer.
class CancellationAware
{
public:
    virtual bool isCancellation() const noexcept = 0;

protected:
    ~CancellationAware() = default;
};

} // namespace quillbox
