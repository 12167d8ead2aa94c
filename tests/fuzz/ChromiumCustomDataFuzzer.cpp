// Clipboard custom data comes from any program: parsing never reads outside the bytes (the
// sanitizers watch), and what build writes parses back to the first entry that looks like a delta.
#include "FuzzCheck.h"
#include "Quillbox/checker/model/Mac_ChromiumCustomData.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quillbox;

namespace {

QString consumeString(FuzzedDataProvider &provider)
{
    const std::string bytes = provider.ConsumeRandomLengthString(64);
    QString text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Mac_ChromiumCustomData::parse(raw);

    FuzzedDataProvider provider(data, size);
    QList<std::pair<QString, QString>> pairs;
    const int count = provider.ConsumeIntegralInRange<int>(1, 6);
    for (int i = 0; i < count; ++i)
        pairs.append({consumeString(provider), consumeString(provider)});

    std::optional<QString> expected;
    for (const auto &[type, value] : pairs) {
        if (!type.isValidUtf16() || !value.isValidUtf16())
            return 0;
        const QString lowered = type.toLower();
        if (!expected && (lowered.contains(u"quill") || lowered.contains(u"texty") || value.contains(u"\"ops\"")))
            expected = value;
    }
    FUZZ_CHECK(Mac_ChromiumCustomData::parse(Mac_ChromiumCustomData::build(pairs)) == expected);
    return 0;
}
