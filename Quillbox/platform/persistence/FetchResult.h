#pragma once

#include "Quillbox/platform/persistence/StoreError.h"

#include <QList>

#include <optional>

namespace quillbox {

// The rows a fetch found, in the store's order, or why it failed.
template<typename T>
struct FetchResult {
    QList<T> objects;
    std::optional<StoreError> error;

    bool ok() const { return !error; }
};

} // namespace quillbox
