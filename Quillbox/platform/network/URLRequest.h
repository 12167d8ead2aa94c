#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace quillbox {

// One HTTP request as the program builds it: headers keep the order in which they were set.
// The time-out is an idle time-out: the longest wait for the next data, not a limit on the whole answer.
struct URLRequest {
    using Header = std::pair<QByteArray, QByteArray>;

    QUrl url;
    QByteArray method = "GET";
    QList<Header> headers;
    QByteArray body;
    std::chrono::milliseconds timeout = std::chrono::seconds(60);

    // Replaces a header of the same name (compared without case) in place, or appends it.
    void setHeader(const QByteArray &name, const QByteArray &value);
    std::optional<QByteArray> header(const QByteArray &name) const;

    bool operator==(const URLRequest &other) const = default;
};

} // namespace quillbox
