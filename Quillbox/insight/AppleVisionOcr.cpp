/*
 * Recognizes text in an image, preferring the languages the user works with. createRequest()
 * gathers language codes on the calling thread, then recognizeText() runs on a worker, where the
 * codes become engine languages and the recognized lines become boxes.
 */
#include "Quillbox/insight/AppleVisionOcr.h"

#include "Quillbox/platform/language/SystemLanguages.h"
#include "Quillbox/platform/ocr/TextRecognizer.h"
#include "Quillbox/store/RecentLanguageStore.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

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
    // May repeat the system language added above; recognitionLanguages() drops duplicates.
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
        // English is passed over here because it is added last, outside the limit. Codes that map
        // to deu, eng, deu and fra, all available and within the limit, give deu, fra, eng.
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
    // The store is read here, on the caller's thread; the engine runs on the worker.
    const QStringList codes = userLanguageCodes();
    // The lambda owns the image and the codes but holds a bare this, so the object must outlive
    // the worker's run.
    co_return co_await QtConcurrent::run(
        [this, image = std::move(image), codes]() { return recognizeText(image, codes); });
}

QList<RecognizedText> AppleVisionOcr::recognizeText(const QImage &image, const QStringList &languageCodes) const
{
    const QStringList languages = recognitionLanguages(languageCodes, TextRecognizer::availableLanguages());
    const std::optional<QList<RecognizedLine>> lines = TextRecognizer::recognize(image, languages);
    QList<RecognizedText> boxes;
    // An empty optional gives an empty list, so callers see the same result as for an image
    // without text.
    for (const RecognizedLine &line : lines.value_or(QList<RecognizedLine>()))
        boxes.append(RecognizedText::fromLine(line));
    return boxes;
}

} // namespace quillbox
