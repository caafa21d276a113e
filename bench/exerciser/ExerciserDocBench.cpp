// The exerciser document running a script of 100,000 lines against a
// zero-latency fake exerciser (every line a command with its answer and the
// terminate exchange), silent and not; the peer in the same run parses the
// same lines only, the least a script step does. And the .drd hex image:
// written and read back, against the printf and scanf per byte forms.

#include "tests/exerciser/ExerciserDocDoubles.h"

#include "comm/Message.h"
#include "exerciser/ExerciserCmdParser.h"
#include "exerciser/ExerciserDoc.h"
#include "exerciser/ExerciserFileFormats.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kLines = 100000;

// The file is written on the first call and the path kept in a static, so both script benchmarks
// share one file and later calls cost nothing.
const std::string& ScriptPath() {
    static const std::string path = [] {
        const std::string p = "/tmp/qb-exer-bench-" + std::to_string(::getpid()) + ".scr";
        std::ofstream out(p, std::ios::binary);
        for (int i = 0; i < kLines; ++i) {
            const int start = 0x1000 + 0x100 * (i % 64);
            out << "f " << std::hex << start << ' ' << start + 0xFF << " 12 m 1\n";
        }
        return p;
    }();
    return path;
}

// The peak resident size of the process, in kilobytes on Linux. A peak never falls, so a
// difference of two readings shows how far the peak rose, and it is 0 if an earlier benchmark had
// already gone higher.
long MaxRssKb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Plays the part of the event loop. Running the script sends a command, the fake device's reply
// appears in frame.inbound, the reply goes to the document, and posted requests for the next line
// are counted in windows.runPosts. The loop serves these two sources until the document says the
// script has ended.
void RunScript(benchmark::State& state, bool silent) {
    exertest::CFakeFrame frame;
    frame.record = exertest::ExerciserRecord(0);
    frame.keep = false;
    frame.device = [](const exertest::Sent& s) {   // success, at once
        return std::vector<exertest::Reply>{{s.code, {0, 0, 0, 0}}};
    };
    exertest::CFakeOutput out;
    out.keep = false;
    exertest::CFakeWindows windows;
    ExerciserDocSeams seams;
    seams.frame = &frame;
    seams.output = &out;
    seams.windows = &windows;
    // The document gets pointers to the fakes through the seams, so they are declared before it
    // and are destroyed after it.
    CExerciserDoc doc(seams);
    doc.OnNewDocument("Exerciser1");
    doc.SetConnected(true);
    // Drops whatever opening and connecting left in the queue, so that the timed loop does not
    // begin with replies to earlier commands.
    frame.inbound.clear();
    const std::vector<std::uint8_t> block = exertest::InitBlock(0, 1);
    auto* init = new CMessage(511, 0, 423, block.data());
    // The return value settles ownership: on true the document has taken the message, on false it
    // still belongs to the caller and is deleted here. The loop below follows the same rule.
    if (!doc.OnDeviceMessage(init)) delete init;
    if (!doc.LoadScript(ScriptPath())) state.SkipWithError("script did not load");
    // Read after the script is loaded, so the growth reported is that of running the script and
    // not of holding its text.
    const long rssBefore = MaxRssKb();
    for (auto _ : state) {
        doc.RunScript(1, silent);
        while (doc.IsScriptRunning()) {
            if (!frame.inbound.empty()) {
                // The reply is moved out and removed from the queue before it is delivered,
                // because handling it can make the document send again and so add to the same
                // queue.
                exertest::Reply r = std::move(frame.inbound.front());
                frame.inbound.pop_front();
                auto* m = new CMessage(r.code, 0, static_cast<std::uint32_t>(r.payload.size()), r.payload.data());
                if (!doc.OnDeviceMessage(m)) delete m;
            } else if (windows.runPosts > 0) {
                // A reply goes before a posted step, so a step is taken when no answers are
                // waiting. If there is neither, nothing can move the script on, and the run is
                // reported as stalled.
                --windows.runPosts;
                doc.OnRunNextScriptLine();
            } else {
                state.SkipWithError("the script stalled");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    // An inverted rate is time per item: 100,000 lines in half a second show as 5 microseconds a
    // line.
    state.counters["time_per_line"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLines,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::kIs1000) ;
    state.counters["rss_growth_kb"] = static_cast<double>(MaxRssKb() - rssBefore);
    state.counters["output_lines"] = static_cast<double>(out.count) / static_cast<double>(state.iterations());
}

void BM_ScriptLines(benchmark::State& state) { RunScript(state, false); }
void BM_ScriptLinesSilent(benchmark::State& state) { RunScript(state, true); }

// Peer: parsing the same lines, nothing sent.
void BM_ScriptLinesParseOnly(benchmark::State& state) {
    // The lines are built before the clock starts and have the same form as those of ScriptPath,
    // so the loop measures the parser alone.
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        char text[64];
        const int start = 0x1000 + 0x100 * (i % 64);
        std::snprintf(text, sizeof text, "f %x %x 12 m 1", start, start + 0xFF);
        lines.emplace_back(text);
    }
    CExerciserCmdParser parser(0, 0, 0, nullptr);
    for (auto _ : state)
        for (const std::string& l : lines) benchmark::DoNotOptimize(parser.ParseCommand(l));
    state.SetItemsProcessed(state.iterations() * kLines);
}

std::vector<std::uint8_t> ImageBytes() {
    std::vector<std::uint8_t> b(8u << 20);
    // Multiplying by 131 alone would repeat the same 256 bytes throughout. The shifted term adds
    // one more every 512 bytes, so byte 0 is 0 and byte 512 is 1.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    return b;
}

void BM_DrdWrite(benchmark::State& state) {
    const auto bytes = ImageBytes();
    std::string text;
    for (auto _ : state) {
        text.clear();
        // Works in pieces of 10,240 bytes. The 8 MiB make 819 full pieces and a rest of 2,048
        // bytes, which is why the length of the last one has to be limited.
        for (std::size_t at = 0; at < bytes.size(); at += 10240)
            exer::AppendHexLines(std::span<const std::uint8_t>(bytes).subspan(at, std::min<std::size_t>(10240, bytes.size() - at)), text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_DrdWritePrintfPeer(benchmark::State& state) {
    const auto bytes = ImageBytes();
    std::string text;
    for (auto _ : state) {
        text.clear();
        // Two digits and the terminating null that snprintf writes; just the digits are appended.
        // A newline follows every 32 bytes, which makes 65 characters a line.
        char two[3];
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            std::snprintf(two, sizeof two, "%02X", bytes[i]);
            text.append(two, 2);
            if (i % 32 == 31) text.push_back('\n');
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

std::string ImageText() {
    std::string text;
    exer::AppendHexLines(ImageBytes(), text);
    return text;
}

void BM_DrdRead(benchmark::State& state) {
    std::string text = ImageText();
    std::vector<std::uint8_t> chunk(10240);
    std::size_t total = 0;
    for (auto _ : state) {
        // Opens the text in memory as a stream, so the reader works on a FILE as usual but no disk
        // access enters the time. It is opened again in each round to start from the beginning.
        std::FILE* f = ::fmemopen(text.data(), text.size(), "r");
        bool bad = false;
        std::size_t n;
        while ((n = exer::ReadHexBytes(f, chunk, bad)) > 0 && !bad) total += n;
        std::fclose(f);
    }
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(8u << 20));
}

void BM_DrdReadScanfPeer(benchmark::State& state) {
    std::string text = ImageText();
    std::size_t total = 0;
    for (auto _ : state) {
        // Reads the same text one byte at a time. The %2X conversion skips white space first, so
        // the line ends need no handling, and the loop stops at the end of the text, when nothing
        // more converts.
        std::FILE* f = ::fmemopen(text.data(), text.size(), "r");
        unsigned v;
        while (std::fscanf(f, "%2X", &v) == 1) ++total;
        std::fclose(f);
    }
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(8u << 20));
}

BENCHMARK(BM_ScriptLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptLinesSilent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptLinesParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrdWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrdWritePrintfPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrdRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrdReadScanfPeer)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
