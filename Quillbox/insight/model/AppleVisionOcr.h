#pragma once

#include "Quillbox/insight/model/RecognizedText.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QStringList>

#include <optional>

namespace quillbox {

struct RecognizedLine;

// On-device recognition of the lines of text in an image. It holds no state, so one instance
// serves every request; the image window uses shared().
class AppleVisionOcr
{
public:
    // How many of the user's languages join English in one recognition.
    static constexpr int maxUserLanguages = 3;

    static AppleVisionOcr &shared();

    // The user's languages as codes: the locale's language, then the most used recent languages.
    // GUI thread (it reads the recent-language store).
    static QStringList userLanguageCodes();
    // The engine's names of those codes that are installed, in order and without repeats, at most
    // maxUserLanguages of them, then English when installed. They order the languages of the
    // script found in an image, and are read with when no script is found.
    static QStringList recognitionLanguages(const QStringList &codes, const QStringList &available);

    // Recognises on the recognition thread and resumes on the caller's; boxes in the engine's order. Never
    // fails: any failure gives an empty list.
    QCoro::Task<QList<RecognizedText>> createRequest(QImage image) const;
    // The same work on the calling thread, for the codes of the user's languages.
    QList<RecognizedText> recognizeText(const QImage &image, const QStringList &languageCodes) const;

private:
    // A box for each line, in the engine's order; none when recognition failed.
    static QList<RecognizedText> makeRecognizedTexts(const std::optional<QList<RecognizedLine>> &lines);
};

} // namespace quillbox
