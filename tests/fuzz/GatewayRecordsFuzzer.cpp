// The strict decoder over the gateway's records: a text decodes exactly when its own compact
// re-serialisation does, to the same record, and a record with a JSON form reads its form back.
#include "FuzzCheck.h"
#include "Quillbox/core/AITranslationText.h"
#include "Quillbox/core/GrammarResponse.h"
#include "Quillbox/core/GrammarSpansResponse.h"
#include "Quillbox/core/ImageTranslateResponse.h"
#include "Quillbox/core/MsftAlternative.h"
#include "Quillbox/core/SSEChunk.h"
#include "Quillbox/core/SSEError.h"
#include "Quillbox/core/WordAnalysis.h"
#include "Quillbox/platform/network/JsonDecoder.h"

#include <QJsonDocument>

#include <optional>

using namespace quillbox;

namespace {

// Turns the decoder's exception into an empty optional, so that two outcomes can be compared. Only
// JsonDecodingError is caught; another exception escapes and ends the run as a finding.
template<typename T>
std::optional<T> decoded(const QByteArray &text)
{
    try {
        return JsonDecoder::decode<T>(text);
    } catch (const JsonDecodingError &) {
        return std::nullopt;
    }
}

// What the decoder saw, written back compactly; nothing when the text is no JSON document.
std::optional<QByteArray> reserialised(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.toJson(QJsonDocument::Compact);
}

// For records that can be compared directly: both texts must fail to decode, or both must give
// equal records.
template<typename T>
void checkResponse(const QByteArray &text)
{
    const std::optional<T> record = decoded<T>(text);
    const std::optional<QByteArray> again = reserialised(text);
    if (!again) {
        // Text that Qt does not parse as JSON must not decode either.
        FUZZ_CHECK(!record);
        return;
    }
    const std::optional<T> other = decoded<T>(*again);
    FUZZ_CHECK(other == record);
}

// For records with toJson: the two decodings are compared by success alone, and the content is
// checked through the JSON form, which must survive being written, decoded and written again.
template<typename T>
void checkStoredForm(const QByteArray &text)
{
    const std::optional<T> record = decoded<T>(text);
    const std::optional<QByteArray> again = reserialised(text);
    // Without a JSON document there must be no record; otherwise both texts decode or neither
    // does.
    FUZZ_CHECK(!again ? !record : decoded<T>(*again).has_value() == record.has_value());
    if (!record)
        return;
    const QJsonObject form = record->toJson();
    const std::optional<T> readBack = decoded<T>(QJsonDocument(form).toJson(QJsonDocument::Compact));
    FUZZ_CHECK(readBack && readBack->toJson() == form);
}

} // namespace

// The first byte picks the record type and the rest is the text. A first byte of 123 gives 123 % 8
// = 3, a GrammarSpansResponse. A seed file therefore needs one extra byte in front of its JSON.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    switch (data[0] % 8) {
    case 0:
        checkResponse<SSEChunk>(text);
        break;
    case 1:
        checkResponse<SSEError>(text);
        break;
    case 2:
        checkResponse<GrammarResponse>(text);
        break;
    case 3:
        checkResponse<GrammarSpansResponse>(text);
        break;
    case 4:
        checkResponse<ImageTranslateResponse>(text);
        break;
    case 5:
        checkStoredForm<WordAnalysis>(text);
        break;
    case 6:
        checkStoredForm<AITranslationText>(text);
        break;
    default:
        checkStoredForm<MsftAlternative>(text);
        break;
    }
    return 0;
}
