#pragma once

namespace quillbox {

// What the language detection module (libquillbox-language-detection.so, which wraps CLD2) found in
// a text: the codes CLD2 gives its languages ("en", "zh", "iw"), at most three, each with the share
// of the text's letters it attributes to it (in per cent), and whether it trusts the answer as a
// whole. The codes are CLD2's own strings, which stay valid while the module is loaded.
struct DetectedLanguages {
    const char *codes[3] = {};
    int percents[3] = {};
    bool reliable = false;
};

} // namespace quillbox

// The module's one entry point: detects the languages of size bytes of UTF-8, best effort (a short
// text gets a guess marked unreliable). False, leaving found as it was, when CLD2 refuses the text
// (not valid UTF-8, or holding a character it does not take).
extern "C" bool quillbox_detect_languages(const char *utf8, int size, quillbox::DetectedLanguages *found);
