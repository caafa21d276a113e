// Goal: the setup page loads the PCI 2.2 scripts into its check tree, one
// node per test of the catalogue's 703, in 100 ms. Beside it the sample
// scripts as installed, and a plain QTreeWidget filled with the same 703
// texts (no script, no check states) as the peer.
#include "checker/ScriptTempFolder.h"
#include "checker/compliance/ComplianceCatalogue.h"
#include "checker/compliance/ui/CComplianceTestPropSheet.h"
#include "checker/compliance/ui/CComplianceTestSetupPropPg.h"
#include "grid/ui/CBATtree.h"
#include "platform/Files.h"

#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace compliance;

namespace {

// The 2.2 main script with a test for every catalogue ID, under headers of
// 25 tests each, written to the program folder's PCI scripts.
void WriteCatalogueScripts(const checker_test::ScriptTempFolder& dir)
{
    std::string text = "[MAIN_HEADER] Bench ver. 2.0\n";
    for (int i = 0; i < kCatalogueSize; ++i) {
        if (i % 25 == 0)
            text += "[HEADER1] Part " + std::to_string(i / 25) + "\n";
        text += "[" + CatalogueId(i) + "]\nIMPLEMENTED " + (i % 7 == 3 ? "0" : "1") +
                "\nSTART_TEST\n   VALUE1 = 0x10\n   TEST_QUIT_PASSED\nEND_TEST\n";
    }
    dir.Write("ComplianceCheck_2_2.setup", text);
}

std::unique_ptr<CComplianceTestPropSheet> MakeSheet()
{
    auto sheet = std::make_unique<CComplianceTestPropSheet>(QStringLiteral("PCI Compliance Checker"));
    sheet->Initialize({}, {}, 0);
    sheet->SetupPage()->FillDevices();
    return sheet;
}

void LoadIntoTree(benchmark::State& state, const std::string& programFolder)
{
    plat::SetProgramFolderForTesting(programFolder);
    auto sheet = MakeSheet();
    int nodes = 0;
    for (auto _ : state) {
        if (!sheet->SetupPage()->ReloadTests()) {
            state.SkipWithError("the scripts did not load");
            break;
        }
        nodes = static_cast<int>(sheet->SetupPage()->GetAllTestIndices().size());
    }
    state.counters["tests"] = nodes;
    plat::SetProgramFolderForTesting({});
}

void BM_SetupPageLoads703Tests(benchmark::State& state)
{
    checker_test::ScriptTempFolder dir;
    WriteCatalogueScripts(dir);
    LoadIntoTree(state, dir.Root());
}
BENCHMARK(BM_SetupPageLoads703Tests)->Unit(benchmark::kMillisecond);

void BM_SetupPageLoadsTheSampleScripts(benchmark::State& state)
{
    LoadIntoTree(state, std::string(QB_BENCH_PROGRAM_DIR) + "/");
}
BENCHMARK(BM_SetupPageLoadsTheSampleScripts)->Unit(benchmark::kMillisecond);

void BM_PlainTreeWidget703Items(benchmark::State& state)
{
    QTreeWidget tree;
    for (auto _ : state) {
        tree.clear();
        auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("Bench")});
        QTreeWidgetItem* header = nullptr;
        for (int i = 0; i < kCatalogueSize; ++i) {
            if (i % 25 == 0)
                header = new QTreeWidgetItem(root, {QStringLiteral("Part %1").arg(i / 25)});
            new QTreeWidgetItem(header, {QString::fromStdString(CatalogueId(i) + ": " + ChecklistText(i, 0))});
        }
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
}
BENCHMARK(BM_PlainTreeWidget703Items)->Unit(benchmark::kMillisecond);

} // namespace
