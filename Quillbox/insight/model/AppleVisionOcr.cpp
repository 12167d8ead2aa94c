#include "Quillbox/insight/model/AppleVisionOcr.h"

#include "Quillbox/platform/concurrency/FutureFinished.h"
#include "Quillbox/platform/language/SystemLanguages.h"
#include "Quillbox/platform/ocr/RecognitionWorker.h"
#include "Quillbox/platform/ocr/TextRecognizer.h"
#include "Quillbox/store/RecentLanguageStore.h"

namespace quillbox {

AppleVisionOcr &AppleVisionOcr::shared()
{
    static AppleVisionOcr instance;
    return instance;
}

QStringList AppleVisionOcr::userLanguageCodes()
{
    QStringList codes;
    const QStringList preferred = SystemLanguages::preferredLanguages();
    if (!preferred.isEmpty())
        codes.append(preferred.constFirst());
    for (const Mac_RecentLanguage &language : RecentLanguageStore::shared().mostUsed(maxUserLanguages))
        codes.append(language.code);
    return codes;
}

QStringList AppleVisionOcr::recognitionLanguages(const QStringList &codes, const QStringList &available)
{
    static const QString english = QStringLiteral("eng");
    QStringList names;
    for (const QString &code : codes) {
        const std::optional<QString> name = TextRecognizer::engineLanguage(code);
        if (!name || *name == english || !available.contains(*name) || names.contains(*name))
            continue;
        names.append(*name);
        if (names.size() == maxUserLanguages)
            break;
    }
    if (available.contains(english))
        names.append(english);
    return names;
}

QCoro::Task<QList<RecognizedText>> AppleVisionOcr::createRequest(QImage image) const
{
    // The store is read here, on the caller's thread; the engine runs on the recognition thread.
    const QStringList codes = userLanguageCodes();
    // The future is made and awaited apart: GCC 12 destroys the temporaries of a co_await expression
    // twice, and the work's copy of the picture, released once too often, was freed while in use.
    QFuture<QList<RecognizedText>> future
        = RecognitionWorker::run([this, image = std::move(image), codes]() { return recognizeText(image, codes); });
    FutureFinished<QList<RecognizedText>> finished{future, {}};
    co_await finished;
    co_return future.result();
}

QList<RecognizedText> AppleVisionOcr::recognizeText(const QImage &image, const QStringList &languageCodes) const
{
    const QStringList languages = recognitionLanguages(languageCodes, TextRecognizer::availableLanguages());
    return makeRecognizedTexts(TextRecognizer::recognizeInDetectedScript(image, languages));
}

QList<RecognizedText> AppleVisionOcr::makeRecognizedTexts(const std::optional<QList<RecognizedLine>> &lines)
{
    QList<RecognizedText> boxes;
    for (const RecognizedLine &line : lines.value_or(QList<RecognizedLine>()))
        boxes.append(RecognizedText::fromLine(line));
    return boxes;
}

} // namespace quillbox
