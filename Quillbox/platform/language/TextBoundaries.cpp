#include "Quillbox/platform/language/TextBoundaries.h"

#include <QLoggingCategory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(boundariesLog, "platform.language")

// Building the iterator (rules plus the abbreviation filter) costs far more than running it, so
// each thread keeps one and only hands it a new text.
icu::BreakIterator *sentenceIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        icu::Locale locale = icu::Locale::getDefault();
        UErrorCode status = U_ZERO_ERROR;
        locale.setKeywordValue("ss", "standard", status);
        status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createSentenceInstance(locale, status));
        if (U_FAILURE(status)) {
            qCWarning(boundariesLog) << "No sentence iterator:" << u_errorName(status);
            made.reset();
        }
        return made;
    }();
    return iterator.get();
}

} // namespace

QList<TextRange> TextBoundaries::sentences(const QString &text)
{
    QList<TextRange> ranges;
    icu::BreakIterator *iterator = sentenceIterator();
    if (text.isEmpty() || !iterator)
        return ranges;
    // The iterator reads the QString's own UTF-16 units, so its offsets are ours.
    UErrorCode status = U_ZERO_ERROR;
    UText *utext = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &status);
    if (U_FAILURE(status))
        return ranges;
    iterator->setText(utext, status);
    if (U_SUCCESS(status)) {
        qsizetype start = iterator->first();
        for (qsizetype end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
            ranges.append({start, end - start});
            start = end;
        }
    }
    // The iterator's shallow copy of the text is replaced before its next use.
    utext_close(utext);
    return ranges;
}

} // namespace quillbox
