#pragma once

#include "Quillbox/core/AttributedString.h"

namespace quillbox {

// Inline-only Markdown: strong, emphasis, code spans, strikethrough, backslash escapes; link and
// autolink texts stay plain. Whitespace is kept as it stands and block syntax (headings, lists,
// quotes) is plain text. Text that is not valid UTF-16 is rejected with an empty result.
AttributedString markdownAttributedString(const QString &text);

} // namespace quillbox
