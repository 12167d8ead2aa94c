#pragma once

#include "Quillbox/platform/persistence/PersistentStore.h"

namespace quillbox {

// The model of the local store: its five entities and the schema history that brings any
// earlier file to the current version.
class BrindlexModel
{
public:
    static constexpr auto name = "Brindlex";

    static QList<const EntityDescription *> entities();
    static QList<PersistentStore::Migration> migrations();
};

} // namespace quillbox
