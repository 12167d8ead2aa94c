// Token verification: a made-up token never verifies, and a signed token verifies in its own
// spelling only, whatever is changed in it.
#include "FuzzCheck.h"
#include "Quillbox/platform/cloud/JsonWebToken.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quillbox;

namespace {

const QByteArray key = QByteArrayLiteral("fuzzing-key");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    if (provider.ConsumeBool()) {
        const std::string made = provider.ConsumeRemainingBytesAsString();
        const QString token = QString::fromUtf8(made.data(), static_cast<qsizetype>(made.size()));
        FUZZ_CHECK(JsonWebToken::verify(token, key).status != JsonWebToken::Status::Valid);
        return 0;
    }
    const QString subject = QString::fromStdString(provider.ConsumeRandomLengthString(32));
    const QString token = JsonWebToken::sign({{QStringLiteral("sub"), subject}}, key);
    FUZZ_CHECK(JsonWebToken::verify(token, key).status == JsonWebToken::Status::Valid);

    // A few edits: replace, insert or remove one character at a place the input picks.
    QString changed = token;
    const int edits = provider.ConsumeIntegralInRange(1, 3);
    for (int edit = 0; edit < edits && !changed.isEmpty(); ++edit) {
        const qsizetype at = provider.ConsumeIntegralInRange<qsizetype>(0, changed.size() - 1);
        const QChar character = QLatin1Char(static_cast<char>(provider.ConsumeIntegralInRange(0x20, 0x7e)));
        switch (provider.ConsumeIntegralInRange(0, 2)) {
        case 0:
            changed[at] = character;
            break;
        case 1:
            changed.insert(at, character);
            break;
        default:
            changed.remove(at, 1);
            break;
        }
    }
    if (changed != token)
        FUZZ_CHECK(JsonWebToken::verify(changed, key).status != JsonWebToken::Status::Valid);
    return 0;
}
