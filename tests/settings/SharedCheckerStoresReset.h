#pragma once

#include "Quillbox/checker/model/Mac_CheckerCustomRulesStore.h"
#include "Quillbox/checker/model/Mac_CheckerIgnoreWordsStore.h"
#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"

namespace quillbox::test {

// A settings window's checker pages make the checker's shared stores over the case's authentication
// service and settings. Held after those in a fixture, this deletes the stores with the case, as the
// program's go with the program, so that no answer of the case's cloud listener reaches them later.
struct SharedCheckerStoresReset {
    SharedCheckerStoresReset() = default;
    SharedCheckerStoresReset(const SharedCheckerStoresReset &) = delete;
    SharedCheckerStoresReset &operator=(const SharedCheckerStoresReset &) = delete;
    ~SharedCheckerStoresReset()
    {
        delete &Mac_CheckerSettingsStore::shared();
        delete &Mac_CheckerCustomRulesStore::shared();
        delete &Mac_CheckerIgnoreWordsStore::shared();
    }
};

} // namespace quillbox::test
