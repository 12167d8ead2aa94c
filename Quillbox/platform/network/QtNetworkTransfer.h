#pragma once

#include "Quillbox/platform/network/NetworkTransfer.h"

#include <QMetaObject>

class QNetworkReply;

namespace quillbox {

// A transfer of Qt's network library, in the network module; its replies come from one manager
// that lives for the process.
//
// Qt reports an error status (400 and above) as the reply's error when the answer has been read, just
// before the reply finishes; an abort() in between would set a second error, which Qt refuses with
// "Internal problem, this method must only be called once". Such a reply is only deleted, which ends
// it quietly; any other unfinished reply is aborted, which closes its connection at once.
class QtNetworkTransfer : public NetworkTransfer
{
public:
    explicit QtNetworkTransfer(const URLRequest &request);
    ~QtNetworkTransfer() override;
    QtNetworkTransfer(const QtNetworkTransfer &) = delete;
    QtNetworkTransfer &operator=(const QtNetworkTransfer &) = delete;

    std::optional<int> statusCode() const override;
    std::optional<QByteArray> rawHeader(const QByteArray &name) const override;
    qint64 bytesAvailable() const override;
    QByteArray readAll() override;
    bool isFinished() const override;
    std::optional<int> transportFailure() const override;
    bool finishedWithoutError() const override;
    void limitReadBuffer(qint64 size) override;
    void setActivityHandler(std::function<void()> handler) override;

private:
    QNetworkReply *m_reply;
    QMetaObject::Connection m_connections[3];
};

} // namespace quillbox
