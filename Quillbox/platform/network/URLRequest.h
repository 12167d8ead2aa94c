#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace quillbox {

// One HTTP request as the program builds it: headers keep the order in which they were set. Every
// answer is bounded three ways: the time-out is the longest wait for the next data, the deadline
// the longest the whole answer may take from the request on, and the size the most body bytes
// taken. Each kind of request sets the bounds that suit it.
struct URLRequest {
    using Header = std::pair<QByteArray, QByteArray>;

    QUrl url;
    QByteArray method = "GET";
    QList<Header> headers;
    QByteArray body;
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    // Zero for none. A streamed answer restarts it as it sees fit (URLSession::Bytes).
    std::chrono::milliseconds deadline = std::chrono::seconds(120);
    qint64 maximumBodySize = 8 * 1024 * 1024;
    // Where a redirect may lead. Most requests carry a credential (a bearer token, a key, a refresh
    // token in the body), which a redirect to another origin would hand to it: they follow redirects
    // within their own origin only, and one elsewhere fails as an answer that cannot be read.
    enum class Redirects { SameOrigin, AnyOrigin };
    Redirects redirects = Redirects::SameOrigin;

    // Replaces a header of the same name (compared without case) in place, or appends it.
    void setHeader(const QByteArray &name, const QByteArray &value);
    std::optional<QByteArray> header(const QByteArray &name) const;

    bool operator==(const URLRequest &other) const = default;
};

} // namespace quillbox
