#pragma once

#include "Quillbox/platform/language/TextRange.h"

#include <QString>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END
struct UText;

namespace quillbox {

// Walks the words of a text by the Unicode word rules: "don't" and "l'homme" stay whole, numbers
// and runs of spaces or punctuation are not words. The text must outlive the iterator.
class WordIterator
{
public:
    explicit WordIterator(const QString &text);
    ~WordIterator();
    WordIterator(const WordIterator &) = delete;
    WordIterator &operator=(const WordIterator &) = delete;

    // The first word that starts at or after from, as a UTF-16 range of the text.
    std::optional<TextRange> nextWord(qsizetype from);

private:
    const QString &m_text;
    UText *m_utext = nullptr;
    std::unique_ptr<icu::BreakIterator> m_iterator;
};

} // namespace quillbox
