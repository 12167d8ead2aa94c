#pragma once

#include <QString>

#include <optional>

namespace quillbox {

// One read of data we put on the pasteboard: the type handed over and the process that asked.
struct PasteboardRead {
    QString type;
    // None when the display cannot tell who asked (a program on another machine, say).
    std::optional<qint64> processId;
};

} // namespace quillbox
