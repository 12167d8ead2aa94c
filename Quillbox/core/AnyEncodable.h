#pragma once

#include "Quillbox/platform/network/JsonEncoder.h"

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace quillbox {

// A type-erased request body: it holds a copy of a record and writes exactly what the record
// writes, with no envelope. It only encodes.
class AnyEncodable
{
public:
    template<JsonEncodableRecord T>
    requires(!std::same_as<std::remove_cvref_t<T>, AnyEncodable>) AnyEncodable(T value)
        : m_encodeImpl([record = std::move(value)](JsonEncoder &encoder) { record.encode(encoder); })
    {
    }

    // Throws what the record's encoding throws.
    void encode(JsonEncoder &encoder) const { m_encodeImpl(encoder); }

private:
    std::function<void(JsonEncoder &)> m_encodeImpl;
};

} // namespace quillbox
