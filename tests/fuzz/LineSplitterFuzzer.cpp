// The lines of a body do not depend on how its bytes are cut into pieces.
#include "FuzzCheck.h"
#include "Quillbox/platform/network/LineSplitter.h"

#include <QList>

#include <fuzzer/FuzzedDataProvider.h>

using namespace quillbox;

namespace {

// Collects the lines handed out while feeding, then the unfinished one that finish returns, if
// there is one. Each line is copied out of its view, as the list outlives the callback.
QList<QByteArray> linesOf(const QList<QByteArray> &pieces)
{
    LineSplitter splitter;
    QList<QByteArray> lines;
    for (const QByteArray &piece : pieces) {
        splitter.feed(piece, [&](QByteArrayView line) {
            lines.append(line.toByteArray());
            return true;
        });
    }
    if (const std::optional<QByteArray> last = splitter.finish())
        lines.append(*last);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const std::vector<uint8_t> cuts = provider.ConsumeBytes<uint8_t>(provider.ConsumeIntegralInRange<size_t>(0, 16));
    const std::string body = provider.ConsumeRemainingBytesAsString();
    const QByteArray whole(body.data(), static_cast<qsizetype>(body.size()));

    QList<QByteArray> pieces;
    qsizetype start = 0;
    for (const uint8_t cut : cuts) {
        // Pieces are 0 to 7 bytes long and never run past the end. For "ab\r\ncd" the cuts 3 and 9
        // give "ab\r", "\n" and then "cd", which splits a line break in two.
        const qsizetype length = qMin<qsizetype>(cut % 8, whole.size() - start);
        pieces.append(whole.mid(start, length));
        start += length;
    }
    pieces.append(whole.mid(start));

    // The body fed in one piece is the reference.
    const QList<QByteArray> lines = linesOf({whole});
    FUZZ_CHECK(linesOf(pieces) == lines);
    for (const QByteArray &line : lines)
        FUZZ_CHECK(!line.contains('\n') && !line.contains('\r'));
    return 0;
}
