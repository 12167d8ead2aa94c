/*
 * Turns recognised lines into boxes and later fills in their translations, matched by original
 * text.
 */
#include "Quillbox/insight/model/RecognizedText.h"

#include "Quillbox/platform/ocr/RecognizedLine.h"

#include <QHash>

namespace quillbox {

RecognizedText RecognizedText::fromLine(const RecognizedLine &line)
{
    // The corners run clockwise from the top left.
    return RecognizedText{QUuid::createUuid(), line.text,        std::nullopt,   line.topLeft,
                          line.topRight,       line.bottomRight, line.bottomLeft};
}

void applyImageTranslations(QList<RecognizedText> &boxes, const QList<AITranslationText> &answer)
{
    // The first item of each text wins.
    QHash<QString, const AITranslationText *> firstItems;
    for (const AITranslationText &item : answer) {
        // Composed form lets "é" match "e" with a combining accent.
        const QString key = item.original.normalized(QString::NormalizationForm_C);
        if (!firstItems.contains(key))
            firstItems.insert(key, &item);
    }
    for (RecognizedText &box : boxes) {
        const AITranslationText *item = firstItems.value(box.original.normalized(QString::NormalizationForm_C));
        // A box with no match, or whose first item has no translation, gets its original text, so
        // every box ends with a value.
        box.translated = item && item->translated ? *item->translated : box.original;
    }
}

} // namespace quillbox
