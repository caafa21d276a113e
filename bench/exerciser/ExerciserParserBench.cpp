// ParseCommand over the golden lines of every command set, against a peer
// in the same run that only splits the same lines into words and converts
// each as a hexadecimal number (the least a parser of these lines does);
// and the command list of one keystroke as the command input pane shows
// it (keyword, display name, syntax and description of every listed row).
#include "exerciser/GoldenRows.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Bench {
    std::vector<std::unique_ptr<exertest::Parsed>> parsers;   // one per row (its set and state)
    std::vector<std::string> lines;
};

const Bench& Rows() {
    static const Bench bench = [] {
        Bench b;
        for (const exertest::Row& row : exertest::kRows) {
            b.parsers.push_back(exertest::MakeParser(row.set, row.state, row.local, row.block));
            b.lines.emplace_back(row.line);
        }
        return b;
    }();
    return bench;
}

void BM_ParseGoldenLines(benchmark::State& state) {
    const Bench& b = Rows();
    std::int64_t lines = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < b.lines.size(); ++i) {
            benchmark::DoNotOptimize(b.parsers[i]->parser->ParseCommand(b.lines[i]));
            benchmark::DoNotOptimize(b.parsers[i]->parser->GetPayload());
        }
        lines += static_cast<std::int64_t>(b.lines.size());
    }
    state.SetItemsProcessed(lines);
}
BENCHMARK(BM_ParseGoldenLines);

// The peer: words split at blanks and each converted with strtoull.
void BM_PeerSplitAndConvert(benchmark::State& state) {
    const Bench& b = Rows();
    std::int64_t lines = 0;
    std::vector<std::string> words;
    for (auto _ : state) {
        for (const std::string& line : b.lines) {
            words.clear();
            std::size_t p = 0;
            while (p < line.size()) {
                while (p < line.size() && line[p] == ' ') ++p;
                const std::size_t e = line.find(' ', p);
                const std::size_t end = e == std::string::npos ? line.size() : e;
                if (end > p) words.emplace_back(line, p, end - p);
                p = end;
            }
            std::uint64_t sum = 0;
            for (const std::string& w : words) sum += std::strtoull(w.c_str(), nullptr, 16);
            benchmark::DoNotOptimize(sum);
        }
        lines += static_cast<std::int64_t>(b.lines.size());
    }
    state.SetItemsProcessed(lines);
}
BENCHMARK(BM_PeerSplitAndConvert);

// One keystroke in the command input pane: the parse of the typed text
// (the PCI-X E2 set, the largest) and the rows of the list it leaves.
void BM_KeystrokeCommandList(benchmark::State& state) {
    exertest::CFakeDocument doc;
    CExerciserCmdParser parser(1, 0, 5, &doc);
    const char* typed[] = {"d", "zz", "", "l", "re", "dma"};
    std::size_t k = 0;
    for (auto _ : state) {
        parser.ParseCommand(typed[k++ % std::size(typed)]);
        std::size_t chars = 0;
        for (std::uint32_t index : parser.GetCommandList()) {
            const int i = static_cast<int>(index);
            chars += parser.GetCommandKeyword(i).size() + parser.GetCommandDisplayName(i).size() +
                     parser.GetCommandSyntax(i).size() + parser.GetCommandDescription(i).size();
        }
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_KeystrokeCommandList)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
