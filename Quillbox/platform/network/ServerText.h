#pragma once

#include <QString>

namespace quillbox {

// Text a server sent (an error message, a reply body), made fit for a log line: at most
// maximumLength of its characters, then "…" when there were more, with line breaks, other control
// characters and backslashes escaped, so that what a server says can neither fill a log nor forge
// its lines.
namespace ServerText {

constexpr qsizetype maximumLength = 200;

QString forLog(const QString &text);

} // namespace ServerText

} // namespace quillbox
