// Inline Markdown: valid UTF-16 in, valid UTF-16 out and never longer; invalid text gives nothing.
#include "FuzzCheck.h"
#include "Quillbox/core/MarkdownAttributedString.h"

using namespace quillbox;

namespace {

bool isValidUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // Mostly UTF-8, where the syntax characters are dense; sometimes raw UTF-16 with lone surrogates.
    const char *bytes = reinterpret_cast<const char *>(data) + 1;
    const qsizetype length = static_cast<qsizetype>(size - 1);
    const QString text = data[0] % 4 == 0 ? QString(reinterpret_cast<const QChar *>(bytes), length / 2)
                                          : QString::fromUtf8(bytes, length);

    const AttributedString rendered = markdownAttributedString(text);
    const QString shown = rendered.plainText();
    if (!isValidUtf16(text)) {
        FUZZ_CHECK(rendered.isEmpty());
        return 0;
    }
    FUZZ_CHECK(shown.size() <= text.size());
    FUZZ_CHECK(isValidUtf16(shown));
    for (const AttributedString::Run &run : rendered.runs())
        FUZZ_CHECK(!run.text.isEmpty());
    return 0;
}
