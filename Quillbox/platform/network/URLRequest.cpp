/*
 * Finds headers by a linear scan that ignores case.
 */
#include "Quillbox/platform/network/URLRequest.h"

namespace quillbox {

// The first match keeps its place and its spelling: setting "accept" over "Accept" changes the
// value alone.
void URLRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (Header &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

// A header set to an empty value still yields a value, unlike an absent one.
std::optional<QByteArray> URLRequest::header(const QByteArray &name) const
{
    for (const Header &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return std::nullopt;
}

} // namespace quillbox
