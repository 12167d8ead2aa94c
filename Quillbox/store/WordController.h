#pragma once

#include "Quillbox/core/Logger.h"
#include "Quillbox/platform/persistence/StoreContext.h"

#include <QList>

namespace quillbox {

// The controller of saved words.
class WordController
{
public:
    // Runs the request in the context and gives the objects in the store's order. A failed fetch
    // is logged and reported through the owner's logger and gives an empty list.
    template<StoredEntity T>
    static QList<T> fetchObjects(const StoreContext &context, const FetchRequest &request, const Logger &logger)
    {
        FetchResult<T> result = context.fetch<T>(request);
        if (result.error) {
            logger.logAndReport(QStringLiteral("Fetch failed: ") + result.error->localizedDescription());
            return {};
        }
        return std::move(result.objects);
    }
};

} // namespace quillbox
