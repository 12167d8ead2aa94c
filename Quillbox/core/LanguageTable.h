#pragma once

#include "Quillbox/core/AvailableLanguage.h"

#include <QList>

namespace quillbox {

// The fixed table of offered languages, built once on first use. Codes are unique, names are not.
const QList<AvailableLanguage> &languageTable();

} // namespace quillbox
