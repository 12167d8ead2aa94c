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

    // The same, read with the installed languages of the script that the engine's orientation and
    // script detection finds in the image (scriptLanguages(), in the order of the fallback). When
    // the detection is unsure, has no data or finds a script with no installed language, the
    // fallback is read with instead, which is logged once per reason.
    static std::optional<QList<RecognizedLine>> recognizeInDetectedScript(const QImage &image,
                                                                          const QStringList &fallback);

    // The installed languages of a script as the detection names it ("Latin", "Cyrillic", "Han",
    // "Japanese", "Hiragana"): those among the preferred first, in their order, then the others as
    // available lists them, at most four; English last for Latin. Empty when none is installed.
    static QStringList scriptLanguages(const QString &script, const QStringList &available,
                                       const QStringList &preferred);
};

} // namespace quillbox
