// The protocol checker window: Select All and Select None over the PCI
// Express tree (goal 50 ms, one selection sent each), and the classic grid
// of PCI-X laid out again on a resize (goal 16 ms). Peers in the same run:
// a plain QTreeWidget whose every item is checked and unchecked, and a
// QTableWidget of the 72 checks fitted to their contents.

#include "appbase/FrameServices.h"
#include "checker/protocol/BatCheckTree.h"
#include "checker/protocol/ui/CBatDocument.h"
#include "checker/protocol/ui/CBatView.h"
#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "model/ProtocolRuleRecord.h"

#include <QApplication>
#include <QTableWidget>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Takes the place of the application frame: it reports a fixed hardware record and counts
// selection commands where a real frame would send them. The constructor registers the object
// globally and the destructor clears the registration, so two of these must not be alive at once.
class BenchFrame : public appbase::IFrameServices {
public:
    explicit BenchFrame(int busType)
    {
        hw_ = MakeInitialHwInfo();
        // The bus type is set before the object is registered, so whoever asks through the frame
        // services finds the final record.
        hw_.busType = busType;
        appbase::SetFrameServices(this);
    }
    ~BenchFrame() override { appbase::SetFrameServices(nullptr); }
    HwInfo_T GetHwInfo() override { return hw_; }
    // Takes over the message: it is deleted and the caller's pointer set to null. The command has
    // to be read before the delete. Returning true tells the caller that the message went out.
    bool SendDeviceMessage(CMessage** message) override
    {
        if ((*message)->GetCommand() == HOST_CMD_PCHK_SELECT) ++selections;
        delete *message;
        *message = nullptr;
        return true;
    }
    HwInfo_T hw_{};
    int selections = 0;
};

// The order of the members matters. The frame comes first, so its services are registered before
// the document is built and are withdrawn after the document is gone. The view is a raw pointer,
// deleted in the destructor body while both still exist.
struct Window {
    explicit Window(int busType) : frame(busType), doc(std::make_unique<pchk::CBatDocument>())
    {
        view = new pchk::CBatView(doc.get());
        doc->AddView(view);
        view->resize(1000, 700);
        view->show();
        view->OnInitialUpdate();
        // Lets the events queued by showing the window run now, so that they do not fall into the
        // first timed round.
        QApplication::processEvents();
    }
    ~Window() { delete view; }
    BenchFrame frame;
    std::unique_ptr<pchk::CBatDocument> doc;
    pchk::CBatView* view = nullptr;
};

void BM_SelectAllOnThePcieTree(benchmark::State& state)
{
    Window w(4);
    w.view->SetViewMode(pchk::CBatView::kTree);
    bool on = false;
    for (auto _ : state) {
        w.view->SelectAll(on);
        on = !on;
    }
    // Selections sent divided by rounds: 200 selections in 200 rounds show as 1. The frame counts
    // from its construction, so a selection sent while the window was being set up is included.
    state.counters["selections_per_call"] =
        benchmark::Counter(static_cast<double>(w.frame.selections) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SelectAllOnThePcieTree)->Unit(benchmark::kMillisecond);

// Builds three levels of items from the linked rule records, following next across a level and
// child downwards. The timed loop then sets each item's state one by one, which makes the widget
// handle a change per item.
void BM_PeerCheckEveryTreeItem(benchmark::State& state)
{
    QTreeWidget tree;
    const ProtocolRuleRecord* root = pchk::RuleTreeOfBusMode(pchk::kBusPcie, false);
    for (const ProtocolRuleRecord* g = root; g; g = g->next) {
        auto* group = new QTreeWidgetItem(&tree, {QString::fromLatin1(g->name)});
        group->setCheckState(0, Qt::Unchecked);
        for (const ProtocolRuleRecord* c = g->child; c; c = c->next) {
            auto* child = new QTreeWidgetItem(group, {QString::fromLatin1(c->name)});
            child->setCheckState(0, Qt::Unchecked);
            for (const ProtocolRuleRecord* gc = c->child; gc; gc = gc->next)
                (new QTreeWidgetItem(child, {QString::fromLatin1(gc->name)}))->setCheckState(0, Qt::Unchecked);
        }
    }
    tree.expandAll();
    tree.resize(400, 700);
    tree.show();
    bool on = false;
    for (auto _ : state) {
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) (*it)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        on = !on;
    }
}
BENCHMARK(BM_PeerCheckEveryTreeItem)->Unit(benchmark::kMillisecond);

void BM_ClassicGridRelayoutOnResize(benchmark::State& state)
{
    Window w(1);
    w.view->SetViewMode(pchk::CBatView::kClassic);
    bool wide = false;
    for (auto _ : state) {
        // The width alternates between 700 and 1200 and the window starts at 1000, so every call
        // is a real change of size. Qt sends no resize event to a visible widget that already has
        // the size asked for.
        w.view->resize(wide ? 1200 : 700, 700);   // the resize lays the classic grid out again
        wide = !wide;
    }
    state.counters["checks"] = w.view->CheckCount();
}
BENCHMARK(BM_ClassicGridRelayoutOnResize)->Unit(benchmark::kMillisecond);

void BM_PeerTableFittedToItsContents(benchmark::State& state)
{
    const auto checks = pchk::ClassicChecks(pchk::RuleTreeOfBusMode(pchk::kBusPcix, false));
    QTableWidget table;
    table.resize(1000, 700);
    table.show();
    for (auto _ : state) {
        // The division rounds up, so a last partial row still gets its place: 72 checks in four
        // columns need (72 + 3) / 4 = 18 rows, and 73 would need 19. The cells fill column by
        // column, so check 20 lands in row 2 of column 1.
        const int columns = 4, rows = (static_cast<int>(checks.size()) + columns - 1) / columns;
        table.clear();
        table.setColumnCount(columns);
        table.setRowCount(rows);
        for (std::size_t i = 0; i < checks.size(); ++i)
            table.setItem(static_cast<int>(i) % rows, static_cast<int>(i) / rows,
                          new QTableWidgetItem(QString::fromLatin1(checks[i]->name)));
        table.resizeColumnsToContents();
    }
}
BENCHMARK(BM_PeerTableFittedToItsContents)->Unit(benchmark::kMillisecond);

} // namespace
