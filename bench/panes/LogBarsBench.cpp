// The log bars: 100,000 status lines at the limit of 32,000 with the log
// file on (against the bare history control), decoding a million IPMI words
// (against only reading them from the replies), and the IPMI bar draining a
// million words sent from a worker thread, with its longest slice.

#include "grid/ui/CHistoryCtrl.h"
#include "panes/logs/IpmiDecoder.h"
#include "panes/logs/ui/CIpmiLog.h"
#include "panes/logs/ui/CStatusLog.h"
#include "platform/SettingsStore.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Temporary folder that exists as long as the object. The process id in its name keeps parallel
// runs apart. Declare it before the store and the bars, so that it is destroyed after them.
struct Folder {
    fs::path dir = fs::temp_directory_path() / ("logs65-bench-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(dir); }
    ~Folder() { fs::remove_all(dir); }
};

// Builds the services a log bar needs with fixed answers in place of a real board. Only the
// pointer to the store is kept, so the store must outlive the bar.
logs::LogBarServices Services(plat::SettingsStore& store, const fs::path& dir, const char* key)
{
    logs::LogBarServices s;
    s.store = &store;
    s.sectionKey = key;
    s.logFolder = dir.string() + "/";
    s.board = [] { return logs::BoardFacts{4, 3, 0}; };
    s.exerciserEnabled = [] { return true; };
    s.connectionState = [] { return 1; };
    s.debugMode = [] { return false; };
    // Reports success without sending anything.
    s.send = [](std::uint16_t, const std::vector<std::uint8_t>&) { return true; };
    return s;
}

void BM_StatusLog100kLinesWithFile(benchmark::State& state)
{
    Folder folder;
    plat::SettingsStore store((folder.dir / "settings.json").string());
    // The settings are written before the first bar is made, and each bar gets this store through
    // Services.
    store.SetDword("StatusLog", "LogEntries", 32000);
    store.SetDword("StatusLog", "LogToFile", 1);
    std::size_t fileBytes = 0;
    int kept = 0;
    for (auto _ : state) {
        // A new bar in each iteration starts without the lines of the one before. Its construction
        // and destruction are part of the measured time.
        CStatusLog bar(Services(store, folder.dir, "StatusLog"));
        for (int i = 0; i < 100000; ++i) {
            bar.AddMessage(i % 3, "Bus frequency changed to 66 MHz");
            // Lets the window system catch up after each 1,000 lines, 100 times per iteration. The
            // peer below uses the same rhythm, so the two stay comparable.
            if (i % 1000 == 999) QApplication::processEvents();
        }
        QApplication::processEvents();
        kept = bar.LogPage()->GetCount();
        // Reading the size and deleting the file are not timed. Deleting it also keeps the counter
        // at the size of one iteration's file instead of a growing sum.
        state.PauseTiming();
        fileBytes = fs::file_size(folder.dir / "status.log");
        fs::remove(folder.dir / "status.log");
        state.ResumeTiming();
    }
    state.counters["kept_lines"] = kept;
    state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
}
BENCHMARK(BM_StatusLog100kLinesWithFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same lines into the bare history control, no file.
void BM_HistoryCtrl100kLines(benchmark::State& state)
{
    for (auto _ : state) {
        // The same limit and the same text as above, so the difference in time is what the bar and
        // its file add.
        grid::CHistoryCtrl list(nullptr, 32000);
        for (int i = 0; i < 100000; ++i) {
            list.AddTimeStampedLine(QStringLiteral("Bus frequency changed to 66 MHz"));
            if (i % 1000 == 999) QApplication::processEvents();
        }
        QApplication::processEvents();
    }
}
BENCHMARK(BM_HistoryCtrl100kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Builds a reply with an 8-byte header followed by the words, low byte first. Bytes 4 to 7 of the
// header hold the data length in bytes.
std::vector<std::uint8_t> MillionWordReply()
{
    constexpr std::uint32_t kWords = 1000000;
    std::vector<std::uint8_t> r(8 + 2 * kWords, 0);
    const std::uint32_t n = 2 * kWords;
    // Little-endian length: 2,000,000 is 0x1E8480 and is stored as 80 84 1E 00.
    for (int i = 0; i < 4; ++i) r[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
    // Five words repeated 200,000 times, so the data ends on a complete pattern.
    const std::uint16_t frame[] = {0x0200, 0x00A0, 0x0012, 0x0034, 0x0600};
    for (std::uint32_t i = 0; i < kWords; ++i) {
        const std::uint16_t w = frame[i % 5];
        r[8 + 2 * i] = static_cast<std::uint8_t>(w);
        r[9 + 2 * i] = static_cast<std::uint8_t>(w >> 8);
    }
    return r;
}

void BM_IpmiDecodeMillionWords(benchmark::State& state)
{
    const std::vector<std::uint8_t> reply = MillionWordReply();
    std::size_t lines = 0;
    for (auto _ : state) {
        // One decoder takes all words of an iteration in order, since a message spans several
        // words; a new one keeps state from leaking into the next iteration.
        logs::CIpmiDecoder decoder;
        std::vector<logs::IpmiLine> out;
        // The range is evaluated once, so reading the reply is included in the time. The peer
        // below measures that part alone, and the difference is the cost of decoding.
        for (std::uint16_t w : logs::IpmiWordsFromReply(reply.data(), reply.size())) {
            out.clear();
            decoder.Process(w, out);
            lines += out.size();
        }
    }
    benchmark::DoNotOptimize(lines);
    state.counters["words/s"] = benchmark::Counter(1e6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IpmiDecodeMillionWords)->Unit(benchmark::kMillisecond);

// The peer: only reading the words out of the reply.
void BM_IpmiReadMillionWords(benchmark::State& state)
{
    const std::vector<std::uint8_t> reply = MillionWordReply();
    for (auto _ : state) benchmark::DoNotOptimize(logs::IpmiWordsFromReply(reply.data(), reply.size()));
    state.counters["words/s"] = benchmark::Counter(1e6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IpmiReadMillionWords)->Unit(benchmark::kMillisecond);

void BM_IpmiBarDrainMillionWords(benchmark::State& state)
{
    Folder folder;
    plat::SettingsStore store((folder.dir / "settings.json").string());
    store.SetDword("IpmiLog", "LogEntries", 32000);
    double longestMs = 0;
    for (auto _ : state) {
        CIpmiLog bar(Services(store, folder.dir, "IpmiLog"));
        // Logging is started before the worker exists, so no reply can arrive ahead of it.
        bar.OnStartLogging();
        // Uses the bar by reference and calls OnIpmiData from its own thread, so it must be joined
        // before the bar goes out of scope.
        std::thread worker([&bar] {
            // 500 replies of 2,000 words.
            std::vector<std::uint8_t> r(8 + 4000, 0);
            // Data length 4000, or 0x0FA0, low byte first: 2,000 words of two bytes.
            r[4] = 4000 & 0xFF;
            r[5] = 4000 >> 8;
            // Four words fit 500 times into a reply, so no pattern is split between two replies.
            const std::uint16_t frame[] = {0x0200, 0x00A0, 0x0012, 0x0600};
            for (int i = 0; i < 2000; ++i) {
                r[8 + 2 * i] = static_cast<std::uint8_t>(frame[i % 4]);
                r[9 + 2 * i] = static_cast<std::uint8_t>(frame[i % 4] >> 8);
            }
            for (int i = 0; i < 500; ++i) bar.OnIpmiData(r.data(), r.size());
        });
        bar.TakeLongestSlice();
        // Ends only when the worker is joined and the queue is empty. An empty queue alone proves
        // nothing while the worker may still send. The first time it is seen, join waits for the
        // remaining replies, and later rounds drain what they queued.
        while (true) {
            QApplication::processEvents();
            if (!worker.joinable()) {
                if (bar.QueuedWords() == 0) break;
            } else if (bar.QueuedWords() == 0) {
                // The worker may still be sending.
                worker.join();
            }
        }
        QApplication::processEvents();
        // Keeps the worst slice of all iterations, not an average; dividing by 1000 turns the
        // count into milliseconds.
        longestMs = std::max(longestMs, static_cast<double>(bar.TakeLongestSlice().count()) / 1000.0);
    }
    state.counters["longest_slice_ms"] = longestMs;
    state.counters["words/s"] = benchmark::Counter(1e6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IpmiBarDrainMillionWords)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
