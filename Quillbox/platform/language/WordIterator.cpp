#include "Quillbox/platform/language/WordIterator.h"

#include <unicode/brkiter.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace quillbox {

namespace {

// The word rules are the same for every locale we check; cloning the prototype is cheap.
const icu::BreakIterator *wordPrototype()
{
    thread_local std::unique_ptr<icu::BreakIterator> prototype = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return prototype.get();
}

bool isWordStatus(int32_t status)
{
    // Letters, kana and ideographs; numbers and everything else are not spelled.
    return status >= UBRK_WORD_LETTER && status < UBRK_WORD_IDEO_LIMIT;
}

} // namespace

WordIterator::WordIterator(const QString &text)
    : m_text(text)
{
    const icu::BreakIterator *prototype = wordPrototype();
    if (!prototype)
        return;
    UErrorCode status = U_ZERO_ERROR;
    m_utext = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(m_text.utf16()), m_text.size(), &status);
    if (U_FAILURE(status)) {
        m_utext = nullptr;
        return;
    }
    m_iterator.reset(prototype->clone());
    if (m_iterator)
        m_iterator->setText(m_utext, status);
    if (U_FAILURE(status))
        m_iterator.reset();
}

WordIterator::~WordIterator()
{
    m_iterator.reset();
    if (m_utext)
        utext_close(m_utext);
}

std::optional<TextRange> WordIterator::nextWord(qsizetype from)
{
    if (!m_iterator || from >= m_text.size())
        return std::nullopt;
    // isBoundary leaves the iterator on from, or on the boundary after it.
    if (from <= 0)
        m_iterator->first();
    else
        m_iterator->isBoundary(static_cast<int32_t>(from));
    qsizetype start = m_iterator->current();
    for (qsizetype end = m_iterator->next(); end != icu::BreakIterator::DONE; end = m_iterator->next()) {
        if (isWordStatus(m_iterator->getRuleStatus()))
            return TextRange{start, end - start};
        start = end;
    }
    return std::nullopt;
}

} // namespace quillbox
