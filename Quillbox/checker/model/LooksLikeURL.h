#pragma once

#include <QString>

namespace quillbox {

// True for text that reads as a web or mail address: "https://...", "www....", or a dotted name
// ending in two or more letters, optionally with a path, port, query or fragment.
bool looksLikeURL(const QString &text);

} // namespace quillbox
