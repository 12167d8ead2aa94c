#pragma once

#include "Quillbox/platform/network/URLRequest.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace quillbox {

// One request as the network module (libquillbox-network.so, over Qt's network library) runs it
// for URLSession, which opens the module at its first request. Wholly inline, so that the module
// needs nothing of the program's. GUI thread only.
class NetworkTransfer
{
public:
    // Ends a transfer that is still running.
    virtual ~NetworkTransfer() = default;

    // The HTTP status, once the answer's headers have arrived.
    virtual std::optional<int> statusCode() const = 0;
    // The answer's header of that name; nothing where it has none.
    virtual std::optional<QByteArray> rawHeader(const QByteArray &name) const = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    virtual bool isFinished() const = 0;
    // How the finished transfer failed in transport (a URLError::Code); nothing when it did not,
    // an answer of any status being no failure.
    virtual std::optional<int> transportFailure() const = 0;
    // Whether it finished with no error of any kind, an error status included.
    virtual bool finishedWithoutError() const = 0;
    // The most of the answer held while its reader is busy: the rest waits in the network.
    virtual void limitReadBuffer(qint64 size) = 0;
    // Called on each of the transfer's signals (headers, data, the end) until replaced; none with {}.
    virtual void setActivityHandler(std::function<void()> handler) = 0;
};

} // namespace quillbox

// The module's one entry point: the request, started. The caller owns it.
extern "C" quillbox::NetworkTransfer *quillbox_start_network_transfer(const quillbox::URLRequest &request);
