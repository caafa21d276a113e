/*
 * Builds the four kinds of command sheet and passes on to their pages what is addressed to the
 * sheet as a whole. Each Make function walks a plan or descriptor table, creates one model per
 * entry, runs its OnInitDialog, wraps it in a page and adds that page with its kind. Position
 * therefore links everything: the tab index is also the index into the page and kind lists. Calls
 * that concern one sort of model test for it with a dynamic_cast and pass over the other pages,
 * and those that change a model end with Sync so the widgets follow.
 */
#include "exerciser/pages/ui/CCommandSheet.h"

#include "exerciser/pages/InterruptPages.h"
#include "exerciser/pages/LocalPage.h"
#include "exerciser/pages/MasterPage.h"
#include "exerciser/pages/VmeMasterPage.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace exer::pages {

namespace {

// One row set serves every master page, whatever its descriptor. For example {1, 1621, 1622, 1623}
// puts label 1621, input 1622 and trailing label 1623 in column 1. The label id is not always the
// lower one: 1634 labels input 1633.
std::vector<CCommandPage::Row> MasterRows() {
    return {
        {0, 1601, 1602, 0}, {0, 1603, 1604, 0}, {0, 1607, 1608, 0}, {0, 1611, 1612, 0}, {0, 1635, 1636, 0},
        {0, 1637, 1638, 0}, {0, 1639, 1640, 0}, {0, 1641, 1642, 0}, {0, 1643, 1644, 0}, {0, 1628, 1629, 0},
        {0, 1634, 1633, 0}, {1, 1605, 1606, 0}, {1, 1609, 1610, 0}, {1, 1613, 1614, 0}, {1, 1615, 1616, 0},
        {1, 1617, 1618, 0}, {1, 1619, 1620, 0}, {1, 1621, 1622, 1623}, {1, 1624, 1625, 0}, {1, 1626, 1627, 0},
        {1, 1630, 1631, 1632},
    };
}

std::vector<CCommandPage::Row> VmeRows() {
    return {{0, 1873, 1874, 0}, {0, 1875, 1876, 0}, {0, 1879, 1880, 0}, {0, 1883, 1884, 0}, {0, 1892, 1893, 0},
            {0, 1897, 1898, 0}, {0, 1899, 1900, 0}, {1, 1877, 1878, 0}, {1, 1881, 1882, 0}, {1, 1885, 1886, 1887},
            {1, 1888, 1889, 0}, {1, 1890, 1891, 0}, {1, 1894, 1895, 1896}};
}

std::vector<CCommandPage::Row> LocalRows() {
    return {{0, 1645, 1646, 0}, {0, 1647, 1648, 0}, {0, 1649, 1650, 0}, {0, 1657, 1658, 0},
            {1, 1651, 1652, 0}, {1, 1653, 1654, 0}, {1, 1655, 1656, 0}};
}

// Gives each of the seven levels a check box without a label in column 0 and a labelled vector
// input in column 1, then adds control 1922 as a last unlabelled row.
std::vector<CCommandPage::Row> InterruptRows() {
    std::vector<CCommandPage::Row> rows;
    for (int k = 1; k <= 7; ++k) {
        const int check = IrqCheckId(k), vector = IrqVectorId(k);
        // The label takes whichever of the two ids after the check box the vector does not use:
        // with check box 100, a vector 101 gives label 102, while a vector 102 gives label 101.
        const int label = vector == check + 1 ? check + 2 : check + 1;
        rows.push_back({0, 0, check, 0});
        rows.push_back({1, label, vector, 0});
    }
    rows.push_back({0, 0, 1922, 0});
    return rows;
}

} // namespace

CCommandSheet::CCommandSheet(SheetKind kind, QWidget* parent) : uikit::PropertySheet(QString(), parent), kind_(kind) {
    // Qt::Widget takes away the dialog's window type, so the sheet can sit inside a frame's layout
    // instead of opening as a window of its own.
    setWindowFlags(Qt::Widget);
    setSizeGripEnabled(false);
    if (OkButton()) OkButton()->hide();
    if (CancelButton()) CancelButton()->hide();
    if (ApplyButton()) ApplyButton()->hide();
}

CCommandSheet::~CCommandSheet() = default;

// Gives nullptr for an index outside the pages, negative ones included, so callers test the result
// rather than the index.
CCommandPage* CCommandSheet::CommandPage(int index) const {
    return index >= 0 && index < Count() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

// Pages must be added in tab order, since the active tab's index is used directly to look up
// pages_ and kinds_. Both lists grow together here and nowhere else.
void CCommandSheet::AddCommandPage(CCommandPage* page, std::uint32_t kind) {
    pages_.push_back(page);
    kinds_.push_back(kind);
    AddPage(page);
    // Wide enough for every tab title.
    if (auto* tabs = findChild<QTabWidget*>()) {
        const QFontMetrics metrics(tabs->tabBar()->font());
        int width = 0;
        // Each title counts with 26 pixels of padding. Titles of 50, 60 and 70 pixels give 258,
        // and with the 30 below a minimum width of 288, capped at 1100. The sum is made anew for
        // every added page, so the last one added settles the width.
        for (int i = 0; i < tabs->count(); ++i) width += metrics.horizontalAdvance(tabs->tabText(i)) + 26;
        setMinimumWidth(std::min(width + 30, 1100));
    }
}

// Reaches only the pages already added, so it belongs after the Make function has filled the
// sheet.
void CCommandSheet::SetSink(IPageSink* sink) {
    for (auto& p : pages_) p->Model().SetSink(sink);
}

void CCommandSheet::SendCommand(int command) {
    if (CCommandPage* p = ActiveCommandPage()) p->Command(command);
}

// Disables the tab bar alone, not the tab control: the user can't change pages, but the controls
// on the current page stay usable.
void CCommandSheet::SetTabsEnabled(bool enabled) {
    if (auto* tabs = findChild<QTabWidget*>()) tabs->tabBar()->setEnabled(enabled);
}

// Also false when there is no tab control, or when a parent widget is disabled, because Qt's
// isEnabled takes the parents into account.
bool CCommandSheet::TabsEnabled() const {
    const auto* tabs = findChild<QTabWidget*>();
    return tabs && tabs->tabBar()->isEnabled();
}

// The three model classes are tried in turn, as each has its own call for the prompts. A page with
// another model, such as an interrupt page, is only shown again.
void CCommandSheet::Tell(int index, const PushPinUpdate& u) {
    CCommandPage* page = CommandPage(index);
    if (!page) return;
    if (auto* m = dynamic_cast<MasterPage*>(&page->Model()))
        m->SetInteractiveState(u.addressPrompt, u.valuePrompt, u.addressText, u.valueText, u.interactive);
    else if (auto* vme = dynamic_cast<VmeMasterPage*>(&page->Model()))
        vme->SetInteractiveState(u.addressPrompt, u.valuePrompt, u.addressText, u.valueText, u.interactive);
    else if (auto* l = dynamic_cast<LocalPage*>(&page->Model()))
        l->SetInteractive(u.addressPrompt, u.valuePrompt, u.addressText, u.valueText, u.interactive);
    page->Sync();
}

// The DMA page is found by its fixed position, index 4, which holds only for the PCI master sheet
// outside host mode; hence the test before the lookup. A change in the order of the planned pages
// has to be matched here.
void CCommandSheet::SelectDmaChannel(int channel) {
    if (kind_ != SheetKind::PciMaster || host_) return;
    CCommandPage* page = CommandPage(4);
    if (!page) return;
    if (auto* m = dynamic_cast<MasterPage*>(&page->Model())) m->SelectDmaChannel(channel);
    page->Sync();
}

// Goes by the model class and not by the sheet kind, so on a sheet without local pages the call
// does nothing.
void CCommandSheet::SetBoardMemory(bool small) {
    for (auto& p : pages_)
        if (auto* l = dynamic_cast<LocalPage*>(&p->Model())) {
            l->SetBoardMemory(small);
            p->Sync();
        }
}

void CCommandSheet::SetMemorySize(std::uint32_t bytes) {
    for (auto& p : pages_)
        if (auto* l = dynamic_cast<LocalPage*>(&p->Model())) {
            l->SetMemorySize(bytes);
            p->Sync();
        }
}

std::unique_ptr<CCommandSheet> MakeMasterSheet(const MasterSheetMode& mode, std::function<MasterBus()> bus,
                                               const std::string& documentsFolder, QWidget* parent) {
    auto sheet = std::make_unique<CCommandSheet>(SheetKind::PciMaster, parent);
    sheet->setObjectName(QStringLiteral("MasterPropSheet"));
    // Set directly through friendship; SelectDmaChannel relies on it later.
    sheet->host_ = mode.host;
    for (const MasterPagePlan& plan : PlanMasterSheet(mode)) {
        auto model = std::make_unique<MasterPage>(plan.descriptor, *plan.defaults, plan.allow8, plan.addr64,
                                                  plan.smallMemory);
        // The bus source is passed without a move because every page of the loop needs it. It is
        // set before OnInitDialog, and both come before the page takes the model over.
        model->SetBusSource(bus);
        model->OnInitDialog();
        const std::uint32_t kind = plan.descriptor.kind;
        auto* page = new CCommandPage(std::move(model), MasterRows());
        // Only the load page asks for a file that must exist; the other pages get the save title
        // and accept a new name.
        page->SetFileDialog(kind == kMasterLoadMemory ? "Load Memory File" : "Save Memory File",
                            kind == kMasterLoadMemory, documentsFolder);
        sheet->AddCommandPage(page, kind);
    }
    return sheet;
}

std::unique_ptr<CCommandSheet> MakeVmeMasterSheet(const std::string& documentsFolder, QWidget* parent) {
    auto sheet = std::make_unique<CCommandSheet>(SheetKind::VmeMaster, parent);
    sheet->setObjectName(QStringLiteral("MasterVmePropSheet"));
    // The loop index picks the descriptor and the defaults and is also stored as the page's kind,
    // so both tables must keep the order of the kind constants.
    for (std::size_t k = 0; k < kVmeKindCount; ++k) {
        auto model = std::make_unique<VmeMasterPage>(VmeMasterDescriptors()[k], VmeMasterDefaults()[k]);
        model->OnInitDialog();
        auto* page = new CCommandPage(std::move(model), VmeRows());
        page->SetFileDialog(k == kVmeLoadMemory ? "Load Memory File" : "Save Memory File", k == kVmeLoadMemory,
                            documentsFolder);
        sheet->AddCommandPage(page, static_cast<std::uint32_t>(k));
    }
    return sheet;
}

std::unique_ptr<CCommandSheet> MakeLocalSheet(bool smallMemory, const std::string& documentsFolder, QWidget* parent) {
    auto sheet = std::make_unique<CCommandSheet>(SheetKind::Local, parent);
    sheet->setObjectName(QStringLiteral("LocalPropSheet"));
    for (std::size_t k = 0; k < kLocalKindCount; ++k) {
        auto model = std::make_unique<LocalPage>(LocalDescriptors()[k], LocalDefaults()[k], smallMemory);
        model->OnInitDialog();
        auto* page = new CCommandPage(std::move(model), LocalRows());
        // As on the VME sheet, k is both table index and kind, which is why it can be compared
        // with kLocalLoadMemory.
        page->SetFileDialog(k == kLocalLoadMemory ? "Load Memory File" : "Save Memory File", k == kLocalLoadMemory,
                            documentsFolder);
        sheet->AddCommandPage(page, static_cast<std::uint32_t>(k));
    }
    return sheet;
}

std::unique_ptr<CCommandSheet> MakeInterruptVmeSheet(QWidget* parent) {
    auto sheet = std::make_unique<CCommandSheet>(SheetKind::VmeInterrupt, parent);
    sheet->setObjectName(QStringLiteral("InterruptVmePropSheet"));
    for (const InterruptPageDescriptor& d : InterruptDescriptors()) {
        auto model = std::make_unique<InterruptVmePage>(d);
        model->OnInitDialog();
        // No file dialog is set up for these pages, and the kind stored for each is the
        // descriptor's mode rather than a loop index.
        sheet->AddCommandPage(new CCommandPage(std::move(model), InterruptRows()), d.mode);
    }
    return sheet;
}

} // namespace exer::pages
