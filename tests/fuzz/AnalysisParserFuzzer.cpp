// A streamed prefix of a word analysis: the examples on its complete lines are the whole text's
// first examples, and once the prefix holds the first marker, all of them.
#include "FuzzCheck.h"
#include "Quillbox/core/AnalysisParser.h"
#include "Quillbox/core/UnicodeText.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quillbox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const size_t cutAt = provider.ConsumeIntegral<uint16_t>();
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    const QString whole = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));

    // The prefix up to and with the last line break before the cut: its lines are complete.
    qsizetype end = qMin<qsizetype>(static_cast<qsizetype>(cutAt), whole.size());
    while (end > 0 && !isLineBreak(whole.at(end - 1).unicode()))
        --end;
    const QString prefix = whole.left(end);

    const QStringList all = parseAnalysisSections(whole).translations;
    const QStringList streamed = parseAnalysisSections(prefix).translations;
    const qsizetype marker = whole.indexOf(QStringLiteral("<<<SECTION>>>"));
    if (marker >= 0 && marker < end)
        FUZZ_CHECK(streamed == all);
    else
        FUZZ_CHECK(streamed == all.mid(0, streamed.size()));
    return 0;
}
