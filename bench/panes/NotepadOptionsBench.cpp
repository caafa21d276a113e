// The notepad loading a file of 1 MB and toggling word wrap on it (goal
// 200 ms each), and the options dialog opened with every page set up (goal
// 300 ms). The peer of the load is the plain edit control taking the same
// text without our byte decoding.

#include "panes/notepad/NotepadText.h"
#include "panes/notepad/ui/CNotepadDoc.h"
#include "panes/notepad/ui/CNotepadView.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/options/ui/CCustomizePage.h"
#include "platform/Files.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string MegabyteOfLines()
{
    std::string text;
    for (int i = 0; text.size() < 1000000; ++i)
        text += "0x" + std::to_string(10000000 + i) + "  MemRd  32 DW  addr 0x0000F000 data CAFEBABE DEADBEEF\r\n";
    return text;
}

void BM_NotepadLoadOneMegabyte(benchmark::State& state)
{
    const std::string path = plat::TempFolder() + "/qb_notepad_bench.txt";
    plat::WriteFileAtomic(path, MegabyteOfLines());
    CNotepadDoc doc;
    auto* view = new CNotepadView(&doc);
    view->resize(900, 600);
    for (auto _ : state) {
        const bool opened = doc.OnOpenDocument(path);
        benchmark::DoNotOptimize(opened);
    }
    state.counters["bytes"] = static_cast<double>(*plat::FileSize(path));
    delete view;
    plat::RemoveFile(path);
}
BENCHMARK(BM_NotepadLoadOneMegabyte)->Unit(benchmark::kMillisecond);

void BM_PlainEditTakesOneMegabyte(benchmark::State& state)
{
    const QString text = QString::fromLatin1(MegabyteOfLines());
    QPlainTextEdit edit;
    edit.resize(900, 600);
    for (auto _ : state)
        edit.setPlainText(text);
}
BENCHMARK(BM_PlainEditTakesOneMegabyte)->Unit(benchmark::kMillisecond);

void BM_NotepadWrapToggleOneMegabyte(benchmark::State& state)
{
    const std::string bytes = MegabyteOfLines();
    CNotepadDoc doc;
    auto* view = new CNotepadView(&doc);
    view->resize(900, 600);
    view->show();
    view->SetText(notepad::DecodeFileBytes(bytes).text);
    for (auto _ : state) {
        view->OnWordWrap();
        QApplication::processEvents();
    }
    delete view;
}
BENCHMARK(BM_NotepadWrapToggleOneMegabyte)->Unit(benchmark::kMillisecond);

void BM_OptionsDialogOpenWithEveryPageSetUp(benchmark::State& state)
{
    for (auto _ : state) {
        CCustomizeManager dialog(nullptr);
        dialog.ShowDialog();
        for (CCustomizePage* page : dialog.Pages())
            dialog.ActivatePage(page);
        QApplication::processEvents();
        dialog.reject();
    }
}
BENCHMARK(BM_OptionsDialogOpenWithEveryPageSetUp)->Unit(benchmark::kMillisecond);

} // namespace
