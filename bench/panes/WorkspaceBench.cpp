// The workspace file of 200 documents: parse it and file every document in
// the tree as the load does (goal 20 ms); a plain split of the text into
// lines is the peer.

#include "panes/workspace/WorkspaceFile.h"
#include "panes/workspace/WorkspaceTree.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

// Formats a workspace with 200 documents dealt out in turn to the first seven folders: folders 0
// to 3 get 29 each, 4 to 6 get 28. Folders() must return at least seven entries, as the index is
// not checked.
std::string FileOf200()
{
    using namespace workspace;
    std::vector<SaveFolder> folders;
    for (const FolderInfo& f : Folders())
        folders.push_back({f.text, {}});
    for (int n = 0; n < 200; ++n) {
        Placement p;
        p.values = {n, n, 400 + n, 300 + n, -1, -1, 1, 0};
        folders[static_cast<std::size_t>(n % 7)].items.push_back(
            {"/home/u/projects/bus/setups/document" + std::to_string(n) + ".stp", n == 3, p});
    }
    return FormatWorkspace({}, folders, "/home/u/projects/bus/ws/work.wsp");
}

// The pointer refers to the caller's string and is valid only while that string exists unchanged.
const char* KindOf(const std::string& folder) { return folder.c_str(); }

void BM_ParseAndFile200(benchmark::State& state)
{
    const std::string text = FileOf200();
    // Stand for the windows of the documents. Only their addresses matter, one per document, and
    // they outlive each tree.
    std::vector<int> frames(200);
    for (auto _ : state) {
        const auto loaded = workspace::ParseWorkspace(text);
        // A new tree per iteration, so documents do not pile up.
        workspace::CWorkspaceTree tree;
        std::size_t n = 0;
        for (const workspace::LoadLine& line : loaded->lines) {
            const std::string path = workspace::ResolvePath("/home/u/projects/bus/ws/work.wsp", line.path, loaded->version);
            tree.AddWindow(&frames[n++ % frames.size()], KindOf(line.folder), path);
        }
        benchmark::DoNotOptimize(tree.WindowCount());
    }
}
BENCHMARK(BM_ParseAndFile200)->Unit(benchmark::kMicrosecond);

void BM_PeerLineSplit200(benchmark::State& state)
{
    const std::string text = FileOf200();
    for (auto _ : state) {
        std::istringstream in(text);
        std::string line;
        std::size_t count = 0;
        // Adding up the line lengths gives the loop a result that DoNotOptimize can keep alive.
        while (std::getline(in, line))
            count += line.size();
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_PeerLineSplit200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
