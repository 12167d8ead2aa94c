/*
 * Turns the gateway's marked-up plain text into a word analysis. The text is split at the markers,
 * the outer two sections are cut into lines and filtered by their bullet or number, and
 * makeWordAnalysis wraps the results into the finished record. Lines without the expected prefix
 * are skipped, so a stray heading does no harm.
 */
#include "Quillbox/core/AnalysisParser.h"

#include "Quillbox/core/UnicodeText.h"

namespace quillbox {

namespace {

const QString sectionMarker = QStringLiteral("<<<SECTION>>>");

// The section's lines, each trimmed of white space; a CR LF pair yields an empty line between.
QStringList trimmedLines(const QString &section)
{
    const QString text = trimmedWhiteSpaceAndLineBreaks(section);
    QStringList lines;
    qsizetype start = 0;
    // The loop runs one step past the last character so that the final line, which has no break
    // after it, is appended too. An empty section therefore gives one empty line.
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index == text.size() || isLineBreak(text.at(index).unicode())) {
            lines.append(trimmedWhiteSpace(text.mid(start, index - start)));
            start = index + 1;
        }
    }
    return lines;
}

bool isBullet(QChar character)
{
    return character == QChar(0x2022) || character == QLatin1Char('-') || character == QLatin1Char('*');
}

QStringList translationLines(const QString &section)
{
    QStringList translations;
    for (const QString &line : trimmedLines(section)) {
        // The empty check must come first, because front() needs a character to read.
        if (line.isEmpty() || !isBullet(line.front()))
            continue;
        qsizetype start = 0;
        // Skips a whole run of bullets and blanks, not just one: "- * hola" starts at index 4 and
        // gives "hola". A line of bullets alone ends up empty and is dropped below.
        while (
            start < line.size()
            && (isBullet(line.at(start)) || line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t')))
            ++start;
        const QString translation = trimmedWhiteSpace(line.mid(start));
        if (!translation.isEmpty())
            translations.append(translation);
    }
    return translations;
}

// Where the text after a leading number and its full stop begins, or -1 without both.
// Digits of every script count, those outside the BMP too.
qsizetype afterNumber(const QString &line)
{
    // For "12. bank" the index stops at 2, on the full stop, and 3 is returned; the caller trims
    // the space that follows. "12" and ". bank" both give -1.
    qsizetype index = 0;
    while (index < line.size()) {
        char32_t character = line.at(index).unicode();
        qsizetype width = 1;
        // A digit outside the BMP takes two UTF-16 units, so the pair is joined before the test
        // and the index moves by 2.
        if (QChar::isHighSurrogate(character) && index + 1 < line.size() && line.at(index + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(line.at(index), line.at(index + 1));
            width = 2;
        }
        if (!QChar::isDigit(character))
            break;
        index += width;
    }
    if (index == 0 || index == line.size() || line.at(index) != QLatin1Char('.'))
        return -1;
    return index + 1;
}

QStringList meaningLines(const QString &section)
{
    QStringList meanings;
    for (const QString &line : trimmedLines(section)) {
        const qsizetype start = afterNumber(line);
        if (start < 0)
            continue;
        const QString meaning = trimmedWhiteSpace(line.mid(start));
        if (!meaning.isEmpty())
            meanings.append(meaning);
    }
    return meanings;
}

} // namespace

AIGatewayWordAnalysisClient::Response parseAnalysisSections(const QString &text)
{
    // Empty parts are kept because a section is known only by its position: text that opens with a
    // marker has no translations, and what follows is still the analysis. It also means
    // sections.at(0) exists even for empty text.
    const QStringList sections = text.split(sectionMarker, Qt::KeepEmptyParts, Qt::CaseSensitive);
    AIGatewayWordAnalysisClient::Response response;
    response.translations = translationLines(sections.at(0));
    if (sections.size() < 2)
        return response;
    response.analysis = trimmedWhiteSpaceAndLineBreaks(sections.at(1));
    if (sections.size() < 3)
        return response;
    // Anything after a third marker is ignored.
    response.meanings = meaningLines(sections.at(2));
    return response;
}

std::optional<WordAnalysis> makeWordAnalysis(const QString &rawText, const QString &sourceText)
{
    const AIGatewayWordAnalysisClient::Response response = parseAnalysisSections(rawText);
    WordAnalysis analysis;
    for (const QString &translation : response.translations)
        analysis.translationExamples.append(TranslationExample(sourceText, translation));
    for (const QString &meaning : response.meanings)
        analysis.possibleMeanings.append(PossibleMeaning(meaning));
    if (!response.analysis.isEmpty()) {
        analysis.wordAnalysis = response.analysis;
    } else if (!analysis.translationExamples.isEmpty() || !analysis.possibleMeanings.isEmpty()) {
        // Examples or meanings alone are still worth showing, so the missing analysis gets a
        // placeholder text.
        analysis.wordAnalysis = QStringLiteral("Analysis not available");
    } else {
        return std::nullopt;
    }
    return analysis;
}

} // namespace quillbox
