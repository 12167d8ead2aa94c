// The checker's text work on one keystroke's worth of input: local spelling of a long field
// beside Hunspell's own loop over the same words, segmentation with the sentence cache, placing
// the gateway's findings in one long sentence, and the card's diff of two long texts.
#include "Quillbox/checker/model/GrammarSpanResolution.h"
#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/checker/model/Mac_LocalSpellChecker.h"
#include "Quillbox/checker/model/Mac_SentenceSegmenter.h"
#include "Quillbox/checker/model/Mac_SentenceSpanCache.h"
#include "Quillbox/checker/model/TextCheck.h"
#include "Quillbox/checker/ui/Mac_TextDiff.h"

#include <QRegularExpression>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <hunspell/hunspell.hxx>

using namespace quillbox;

namespace {

const QStringList vocabulary
    = QStringLiteral(
          "the people would like to know which house was built near the river while their children played "
          "outside with friends after school every afternoon because weather stayed warm during summer and "
          "everyone agreed that small towns offer quiet streets good neighbours fresh bread simple pleasures")
          .split(u' ');

// 2,000 words, every 33rd misspelled by swapping two letters (3 %).
QString englishField()
{
    QStringList words;
    for (int i = 0; i < 2000; ++i) {
        QString word = vocabulary.at((i * 7) % vocabulary.size());
        if (i % 33 == 32 && word.size() > 3)
            std::swap(word[1], word[2]);
        words.append(word);
    }
    return words.join(u' ') + u'.';
}

// Misspellings the dictionary has not been asked about: letters of longer words swapped.
QStringList freshMisspellings()
{
    QStringList fresh;
    for (const QString &word : QStringLiteral("yesterday beautiful different important remember tomorrow "
                                              "restaurant character question business together interesting")
                                   .split(u' ')) {
        for (qsizetype i = 1; i + 1 < word.size(); ++i) {
            QString misspelled = word;
            std::swap(misspelled[i], misspelled[i + 1]);
            if (misspelled != word)
                fresh.append(misspelled);
        }
    }
    return fresh;
}

// A field scanned again after one keystroke: the words are those of the last scan, with one
// new misspelling whose guesses Hunspell works out afresh.
void LocalSpelling2000Words(benchmark::State &state)
{
    const QString text = englishField();
    const QSet<QString> user{QStringLiteral("en")};
    Mac_LocalSpellChecker::scan(text, QStringLiteral("en"), user); // loads the dictionary and its guesses
    const QStringList fresh = freshMisspellings();
    static qsizetype keystroke = 0; // across repetitions too: every scan meets a new word
    for (auto _ : state) {
        const QString typed = QString(text).insert(0, fresh.at(keystroke++ % fresh.size()) + u' ');
        benchmark::DoNotOptimize(Mac_LocalSpellChecker::scan(typed, QStringLiteral("en"), user));
    }
}
BENCHMARK(LocalSpelling2000Words)->Unit(benchmark::kMillisecond);

// The same walk over a field without misspellings: what the scan costs beside Hunspell's guesses.
void LocalSpelling2000CorrectWords(benchmark::State &state)
{
    QStringList words;
    for (int i = 0; i < 2000; ++i)
        words.append(vocabulary.at((i * 7) % vocabulary.size()));
    const QString correct = words.join(u' ') + u'.';
    const QSet<QString> user{QStringLiteral("en")};
    for (auto _ : state)
        benchmark::DoNotOptimize(Mac_LocalSpellChecker::scan(correct, QStringLiteral("en"), user));
}
BENCHMARK(LocalSpelling2000CorrectWords)->Unit(benchmark::kMillisecond);

// The floor of LocalSpelling2000Words: Hunspell's own loop over the same words after the same
// keystroke, asking guesses for the one new misspelling as the scan must.
void HunspellSpellLoop2000Words(benchmark::State &state)
{
    Hunspell hunspell("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
    std::vector<std::string> words;
    for (const QString &word : englishField().split(QRegularExpression(QStringLiteral("[ .]")), Qt::SkipEmptyParts))
        words.push_back(word.toStdString());
    const QStringList fresh = freshMisspellings();
    static qsizetype keystroke = 0;
    for (auto _ : state) {
        const std::string typed = fresh.at(keystroke++ % fresh.size()).toStdString();
        int wrong = 0;
        for (const std::string &word : words)
            wrong += hunspell.spell(word) ? 0 : 1;
        if (!hunspell.spell(typed))
            benchmark::DoNotOptimize(hunspell.suggest(typed));
        benchmark::DoNotOptimize(wrong);
    }
}
BENCHMARK(HunspellSpellLoop2000Words)->Unit(benchmark::kMillisecond);

void SegmentationAndCacheAfterKeystroke(benchmark::State &state)
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("This is sentence number %1, and it says something about the weather today. ").arg(i);
    Mac_SentenceSpanCache cache;
    for (const Mac_SentenceSegmenter::Segment &segment : Mac_SentenceSegmenter::segments(text))
        cache.insert({ResolvedGrammarSpan{{5, 2}, "Grammar", "", "is", "was"}}, segment.text);
    // One keystroke in the sixth sentence.
    const QString typed = QString(text).insert(text.indexOf(QStringLiteral("number 5")) + 8, u'x');
    for (auto _ : state) {
        const QList<Mac_SentenceSegmenter::Segment> segments = Mac_SentenceSegmenter::segments(typed);
        benchmark::DoNotOptimize(TextCheck::cachedSpans(segments, cache));
    }
}
BENCHMARK(SegmentationAndCacheAfterKeystroke)->Unit(benchmark::kMicrosecond);

// One sentence of the given length, commas between its clauses and no full stop before its end.
QString longSentence(qsizetype length)
{
    QString text;
    for (qsizetype i = 0; text.size() < length; ++i)
        text += vocabulary.at((i * 7) % vocabulary.size()) + (i % 9 == 8 ? QStringLiteral(", ") : QStringLiteral(" "));
    text.truncate(length - 1);
    return text + u'.';
}

GrammarErrorSpan finding(const QString &original, const QString &suggestion, std::optional<QString> before = {},
                         std::optional<QString> after = {})
{
    return {QStringLiteral("Grammar"), QStringLiteral("Check this."), original, 1, suggestion, before, after};
}

// The findings a gateway gives for a sentence of state.range(0) UTF-16 units: a word whose
// neighbours pick its last appearance, a comma whose neighbours match none (every appearance is
// looked at), and rewrites that repeat the whole text after or before the word they replace.
void ResolveFindingsInOneSentence(benchmark::State &state)
{
    const QString text = longSentence(state.range(0));
    const qsizetype middle = text.indexOf(QStringLiteral(" river "), text.size() / 2) + 1;
    const QString lastThe = text.mid(text.lastIndexOf(QStringLiteral(" the ")));
    const QStringList lastNeighbours = lastThe.split(u' ', Qt::SkipEmptyParts);
    GrammarSpansResponse response;
    response.errors = {
        finding(QStringLiteral("the"), QStringLiteral("a"), QStringLiteral("x"), lastNeighbours.at(1)),
        finding(QStringLiteral(", "), QStringLiteral("; "), QStringLiteral("nowhere"), QStringLiteral("nothing")),
        finding(QStringLiteral("river"), QStringLiteral("stream") + text.mid(middle + 5)),
        finding(QStringLiteral("river"), text.left(middle) + QStringLiteral("stream")),
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(resolveGrammarSpans(response, text));
}
BENCHMARK(ResolveFindingsInOneSentence)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor of the resolutions: one literal search through the same sentence for every finding.
void SearchOneSentence(benchmark::State &state)
{
    const QString text = longSentence(state.range(0));
    const QStringList originals{QStringLiteral("the"), QStringLiteral(", "), QStringLiteral("river"),
                                QStringLiteral("river")};
    for (auto _ : state) {
        qsizetype found = 0;
        for (const QString &original : originals)
            found += text.count(original);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(SearchOneSentence)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A separator line between two words and a finding on one of its dashes whose neighbours match
// only on one side: every dash is an appearance, and each is looked at.
void ResolveFindingInARunOfDashes(benchmark::State &state)
{
    const QString text = QStringLiteral("Note ") + QString(state.range(0) - 10, u'-') + QStringLiteral(" end.");
    GrammarSpansResponse response;
    response.errors = {finding(QStringLiteral("-"), QStringLiteral("—"), QStringLiteral("Note"), QStringLiteral("x"))};
    for (auto _ : state)
        benchmark::DoNotOptimize(resolveGrammarSpans(response, text));
}
BENCHMARK(ResolveFindingInARunOfDashes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Rewrites over a run of one letter that repeat it almost to their other end: each widening step
// compares long runs of equal units, and so does the search for an original made of them.
void ResolveRewritesOverARepeatedLetter(benchmark::State &state)
{
    const qsizetype run = state.range(0) / 2 - 4;
    const QString letters(run, u'a');
    const QString text = QStringLiteral("x ") + letters + QStringLiteral("z ") + letters + QStringLiteral("z y");
    GrammarSpansResponse response;
    response.errors = {
        finding(QStringLiteral("x "), QStringLiteral("w ") + letters.left(run / 2) + u'q'),
        finding(QStringLiteral(" y"), letters.left(run / 2) + QStringLiteral("q v")),
        finding(u'b' + letters.left(run / 2), QStringLiteral("c")),
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(resolveGrammarSpans(response, text));
}
BENCHMARK(ResolveRewritesOverARepeatedLetter)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One user-perceived character: a letter under 32,000 combining marks, against a plain letter.
void DiffOfOneCharacterWith32000Marks(benchmark::State &state)
{
    const QString marked = u'a' + QString(32000, QChar(0x0301));
    for (auto _ : state)
        benchmark::DoNotOptimize(Mac_TextDiff::diff(marked, QStringLiteral("b")));
}
BENCHMARK(DiffOfOneCharacterWith32000Marks)->Unit(benchmark::kMillisecond);

// One character within the length bound: a letter under marks of two classes taking turns, so
// putting them in canonical order moves each mark of one class past those of the other.
void DiffOfOneCharacterWithMarksToReorder(benchmark::State &state)
{
    QString marked = QStringLiteral("a");
    while (marked.size() < Mac_TextDiff::maximumLength - 1)
        marked += QStringLiteral("\u0301\u0316");
    for (auto _ : state)
        benchmark::DoNotOptimize(Mac_TextDiff::diff(marked, QStringLiteral("b")));
}
BENCHMARK(DiffOfOneCharacterWithMarksToReorder)->Unit(benchmark::kMillisecond);

void Diff10000Characters(benchmark::State &state)
{
    QString oldText;
    while (oldText.size() < 10000)
        oldText += vocabulary.at(oldText.size() % vocabulary.size()) + u' ';
    oldText.truncate(10000);
    // A hundred scattered one-letter edits.
    QString newText = oldText;
    for (int i = 50; i < newText.size(); i += 100)
        newText[i] = newText.at(i) == u'e' ? u'a' : u'e';
    for (auto _ : state)
        benchmark::DoNotOptimize(Mac_TextDiff::diff(oldText, newText));
}
BENCHMARK(Diff10000Characters)->Unit(benchmark::kMillisecond);

// The longest diff there is: texts at the length bound with no character in common, given up on
// after the most edits allowed.
void Diff10000CharactersWithNothingInCommon(benchmark::State &state)
{
    const QString oldText(Mac_TextDiff::maximumLength, u'x');
    const QString newText(Mac_TextDiff::maximumLength, u'y');
    for (auto _ : state)
        benchmark::DoNotOptimize(Mac_TextDiff::diff(oldText, newText));
}
BENCHMARK(Diff10000CharactersWithNothingInCommon)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
