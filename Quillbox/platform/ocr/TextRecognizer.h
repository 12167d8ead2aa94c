#pragma once

#include "Quillbox/platform/ocr/RecognizedLine.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

// Text recognition over Tesseract 5 and its installed language data. Every call starts an engine of
// its own on the calling thread, so calls may run on several threads at once; none belongs on the
// GUI thread. Languages are the engine's names ("eng", "deu", "chi_sim").
class TextRecognizer
{
public:
    // The engine's name of a language code such as "de", "de-DE", "zh-Hans" or "pt_BR"; none for a
    // code it has no data name for. Says nothing about what is installed.
    static std::optional<QString> engineLanguage(const QString &code);

    // The installed languages as the engine lists them; empty when no engine can start.
    static QStringList availableLanguages();

    // The text lines of the image in the engine's reading order, each without its trailing line
    // break. Nothing when a language is not in availableLanguages() (refused before anything is
    // loaded) or no engine can start (logged once per process); an image without text gives an
    // empty list.
    static std::optional<QList<RecognizedLine>> recognize(const QImage &image, const QStringList &languages);
};

} // namespace quillbox
