#pragma once

#include <QLoggingCategory>

namespace quillbox {

// The checker's debug log. Lines carry counts, ranges and language codes, never the user's text.
Q_DECLARE_LOGGING_CATEGORY(checkerLog)

} // namespace quillbox
