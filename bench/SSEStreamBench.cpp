// Streams 100,000 "chunk" events over loopback through AIGatewaySSEStream and through a bare
// QNetworkReply line splitter in the same run, and prints both rates and their ratio.
#include "EventServer.h"

#include "Quillbox/core/AIGatewaySSEStream.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace quillbox;

namespace {

constexpr int eventCount = 100'000;

// The digit is index % 10, so each chunk event has the same length, 39 bytes, and the whole body
// comes to about 3.9 MB.
QByteArray events()
{
    QByteArray body;
    for (int index = 0; index < eventCount; ++index)
        body += "event: chunk\ndata: {\"delta\":\"word" + QByteArray::number(index % 10) + " \"}\n\n";
    // The closing event has a data line too, so the body holds 100,001 of them for 100,000 chunks.
    return body + "event: done\ndata: {}\n\n";
}

// Set in main before the benchmarks run, and pointing at a local of main, so it is valid only
// while main is running.
bench::EventServer *server = nullptr;

// Both readers send this same request, so their rates differ by how the reply is read and not by
// what is asked for.
URLRequest streamRequest()
{
    URLRequest request;
    request.url = QUrl(server->baseAddress() + QStringLiteral("/v1/chat"));
    request.method = "POST";
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "text/event-stream");
    request.body = "{}";
    return request;
}

QCoro::Task<qint64> readThroughGatewayStream()
{
    AIGatewaySSEStream::DeltaStream stream
        = AIGatewaySSEStream::start([]() -> QCoro::Task<URLRequest> { co_return streamRequest(); });
    qint64 deltas = 0;
    // An empty optional ends the stream. Empty deltas are not counted, so the total reaches
    // eventCount only if each chunk arrived with its text.
    while (const auto delta = co_await stream.next())
        deltas += delta->isEmpty() ? 0 : 1;
    co_return deltas;
}

qint64 readThroughBareSplitter(QNetworkAccessManager &manager)
{
    const URLRequest request = streamRequest();
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    QNetworkReply *reply = manager.post(networkRequest, request.body);
    qint64 dataLines = 0;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, [&]() {
        // Only whole lines are taken. A line cut between two network reads stays in the reply's
        // buffer until a later readyRead brings the rest.
        while (reply->canReadLine()) {
            if (reply->readLine().startsWith("data:"))
                ++dataLines;
        }
    });
    // Connected before the loop starts; the lambda above refers to locals, which stay alive
    // because exec() returns only after the reply has finished.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The manager is the reply's parent and lives for the whole run, so undeleted replies would
    // pile up with each iteration.
    reply->deleteLater();
    return dataLines - 1; // the "done" event's data line
}

void gatewayStream(benchmark::State &state)
{
    qint64 events = 0;
    for (auto _ : state) {
        // waitFor runs an event loop until the coroutine is done, so each iteration covers one
        // complete stream.
        const qint64 received = QCoro::waitFor(readThroughGatewayStream());
        if (received != eventCount)
            state.SkipWithError("lost events");
        events += received;
    }
    state.counters["events_per_second"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
}

void bareSplitter(benchmark::State &state)
{
    // One manager serves all iterations of a run, so creating it is not part of the timed loop.
    QNetworkAccessManager manager;
    qint64 events = 0;
    for (auto _ : state) {
        const qint64 received = readThroughBareSplitter(manager);
        if (received != eventCount)
            state.SkipWithError("lost events");
        events += received;
    }
    state.counters["events_per_second"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
}

// Keeps each benchmark's median rate so the ratio can be printed at the end.
class RateReporter : public benchmark::ConsoleReporter
{
public:
    // Aggregates such as mean and median arrive here as runs of their own; only the median is
    // kept. function_name is the name as registered, without the suffixes for repetitions and
    // timing, so main can look the rate up by that same name.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const auto found = run.counters.find("events_per_second");
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && found != run.counters.end())
                rates[run.run_name.function_name] = found->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::EventServer eventServer(events());
    server = &eventServer;
    // The machine may be busy: repetitions of the two run interleaved in random order, and the
    // medians are compared.
    for (const auto &[name, function] : {std::pair{"SSE/bare_reply_line_splitter", &bareSplitter},
                                         std::pair{"SSE/AIGatewaySSEStream", &gatewayStream}}) {
        // UseRealTime makes the rate counters divide by wall time, so time spent waiting for the
        // socket counts for both readers.
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true)
            ->UseRealTime();
    }
    // The flag goes right after the program name and before the caller's own arguments, so the
    // same flag given on the command line is read later and wins.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int argumentCount = int(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a filter has no entry, and operator[] then yields 0; the check below
    // skips the ratio in that case. With 1,000,000 and 800,000 events/s the ratio printed is
    // 80.0%.
    const double bare = reporter.rates["SSE/bare_reply_line_splitter"];
    const double ours = reporter.rates["SSE/AIGatewaySSEStream"];
    if (bare > 0 && ours > 0)
        std::printf("bare splitter: %.0f events/s, AIGatewaySSEStream: %.0f events/s (medians), ratio: %.1f%%\n", bare,
                    ours, 100.0 * ours / bare);
    benchmark::Shutdown();
    return 0;
}
