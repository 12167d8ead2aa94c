// Renders hostile gateway text through markdownAttributedString: 250 KB of nested links and
// 100,000 link openers, plus an ordinary chat answer for scale.
#include "Quillbox/core/MarkdownAttributedString.h"

#include <benchmark/benchmark.h>

using namespace quillbox;

namespace {

// The popup of text is re-rendered from scratch in each iteration, and DoNotOptimize keeps the
// unused result from being dropped.
void renderMarkdown(benchmark::State &state, const QString &text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(markdownAttributedString(text));
    // QString holds UTF-16, so size() counts two-byte units: the 250,001 characters of nestedLinks
    // are reported as 500,002 bytes per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size() * 2);
}

// 50,000 openers, one x and 50,000 four-character closers give 250,001 characters, with a closer
// for every opener.
const QString nestedLinks = QString(u'[').repeated(50'000) + u'x' + QStringLiteral("](u)").repeated(50'000);
// No closer follows, so no opener ever becomes a link.
const QString linkOpeners = QString(u'[').repeated(100'000);
const QString chatAnswer
    = QStringLiteral("The word **serendipity** means *finding something good by chance*; see [the entry](https://"
                     "example.com/s) or write `serendipity` in the search field.\n")
          .repeated(20);

} // namespace

BENCHMARK_CAPTURE(renderMarkdown, nested_links_250kb, nestedLinks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderMarkdown, link_openers_100k, linkOpeners)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderMarkdown, chat_answer, chatAnswer)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
