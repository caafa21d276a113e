// The bus devices pane offscreen: the tree mirrored from the scan, the
// pages, the exerciser requests and replies, scan files, options, the
// splitter bar, the register list's tips and the host scan on its worker.

#include "../Fixtures.h"
#include "../GoldenSupport.h"
#include "../ScanTestSupport.h"

#include "grid/ui/CHistoryCtrl.h"
#include "grid/ui/CTreeCtrlEx.h"
#include "panes/busdevices/ui/CBusDevOptions.h"
#include "panes/busdevices/ui/CBusDevices.h"
#include "panes/busdevices/ui/CHtmlTooltipListCtrl.h"
#include "panes/busdevices/ui/DeviceTreeIcons.h"
#include "platform/Files.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"
#include "uikit/SplitterBar.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <unistd.h>

namespace busdev::test {
namespace {

// One request the pane handed to its send service, kept for inspection.
struct Sent {
    std::uint16_t command;
    std::vector<std::uint8_t> payload;
};

// Gives each test a fresh CBusDevices whose services lead back into the fixture: requests collect
// in sent, settings live in profile and message boxes end up in boxes. The service lambdas capture
// this, so no pane may outlive the fixture.
class BusDevicesPane : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers message boxes at once, so none can block an offscreen run. It is installed
        // before the pane is made, which covers boxes raised during construction too.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            return uikit::IDOK;
        });
        // The process ID keeps parallel runs apart. The trailing slash is needed because tests
        // append file names directly.
        folder = "/tmp/qb-busdev-pane-" + std::to_string(getpid()) + "/";
        plat::MakeFolders(folder);
        pane = MakePane();
    }
    void TearDown() override {
        // The pane goes first, while the responders are still in place. They are cleared because
        // they capture the fixture or locals of a test that are about to disappear.
        pane.reset();
        uikit::SetMessageBoxResponder({});
        uikit::SetModalResponder({});
        uikit::SetFileDialogResponder({});
    }
    std::unique_ptr<CBusDevices> MakePane() {
        BusDevicesServices s;
        s.exerciserScanAllowed = [this] { return exerciserAllowed; };
        s.send = [this](std::uint16_t c, const std::vector<std::uint8_t>& p) { sent.push_back({c, p}); };
        s.boardBusKind = [] { return 0u; };
        s.boardIdentification = [] { return 0u; };
        // Looks the name up with count first, so reading a missing setting returns the caller's
        // default without adding an entry to profile.
        s.readProfile = [this](const char* n, std::uint32_t f) { return profile.count(n) ? profile[n] : f; };
        s.writeProfile = [this](const char* n, std::uint32_t v) { profile[n] = v; };
        s.documentsFolder = [this] { return folder; };
        s.nameFolder = kNameFolder;
        // The host scan reads this fixture folder in place of the machine's own devices, which
        // keeps its result the same everywhere.
        s.hostRoot = QB_TEST_SOURCE_DIR "/tests/panes/busdevices/fixtures/host/";
        auto p = std::make_unique<CBusDevices>(std::move(s));
        p->resize(900, 500);
        return p;
    }
    // Three functions: one with VPD and PCI Express at 02h:00h:00h.
    static std::vector<std::uint8_t> Scan() {
        // Header type 80h marks a multifunction device, which the tree test needs for its
        // "Multifunction" text. Device 3 is put in ahead of device 2, so the entries are not in
        // address order.
        std::vector<std::vector<std::uint8_t>> entries{Config(0x1234, 1, 0x80).At(0, 3, 0).Entry()};
        // Fixtures are chosen by name, so their order doesn't matter, but renaming one would
        // silently drop it from the scan.
        for (const PciFixture& f : PciFixtures())
            if (f.name == "type0_capabilities" || f.name == "vpd_endpoint") entries.push_back(f.config.Entry());
        entries.push_back(Config(0x8086, 0x10D3).At(0, 2, 0).Entry());
        return ScanData(entries);
    }
    void ShowExerciserScan() {
        const auto data = Scan();
        pane->ShowScanData(data.data(), data.size(), 5, 1);
    }
    // Walks the items depth first and indents by one space per level, so comparing two strings
    // compares texts, order and nesting at once.
    std::string TreeText(QTreeWidgetItem* item, int depth = 0) const {
        std::string out = std::string(static_cast<std::size_t>(depth), ' ') + item->text(0).toStdString() + "\n";
        for (int i = 0; i < item->childCount(); ++i) out += TreeText(item->child(i), depth + 1);
        return out;
    }
    std::string TreeText() const { return TreeText(pane->TreeCtrl()->topLevelItem(0)); }
    static std::string PageText(grid::CHistoryCtrl* page) {
        std::string out;
        for (int i = 0; i < page->GetCount(); ++i) out += page->Lines().LineText(i) + "\n";
        return out;
    }
    // Returns null if no function has this address. The record remains owned by the session, so
    // the pointer must not be used after another scan replaces it.
    const PciDeviceRecord* Function(std::uint32_t bus, std::uint32_t device, std::uint32_t function) const {
        for (const auto& f : pane->Session().functions)
            if (f->Bus() == bus && f->Device() == device && f->Function() == function) return f.get();
        return nullptr;
    }
    // Keeps Qt events running between checks, as a result from a worker thread is delivered
    // through the event loop. It gives up after 20 seconds and returns false, so a hang becomes a
    // test failure.
    static bool WaitFor(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            qbtest::PumpEvents(20);
        }
        return true;
    }

    std::unique_ptr<CBusDevices> pane;
    std::vector<uikit::MessageBoxRequest> boxes;
    std::vector<Sent> sent;
    // Settings by name. A test that sets none gets the defaults the pane passes in.
    std::map<std::string, std::uint32_t> profile;
    // Read at each call through the captured this, so a test can withdraw permission while the
    // pane exists.
    bool exerciserAllowed = true;
    std::string folder;
};

TEST_F(BusDevicesPane, TreeMirrorsTheScanAndTheRootCountsItsChildren) {
    EXPECT_EQ(TreeText(), "Bus has not been scanned\n");
    EXPECT_TRUE(pane->NoScanYet());
    ShowExerciserScan();
    EXPECT_FALSE(pane->NoScanYet());
    std::string expected;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(const DeviceTreeItem&, int)> walk = [&](const DeviceTreeItem& item, int depth) {
        expected += std::string(static_cast<std::size_t>(depth), ' ') + item.text + "\n";
        for (const auto& c : item.children) walk(*c, depth + 1);
    };
    walk(pane->Tree().Root(), 0);
    // The expected text comes from the pane's own model, so this checks that the widget mirrors
    // it, not that the model is right.
    EXPECT_EQ(TreeText(), expected);
    EXPECT_NE(expected.find("Multifunction"), std::string::npos);
    // Each item carries its image number and that image.
    for (QTreeWidgetItemIterator it(pane->TreeCtrl()); *it; ++it) {
        EXPECT_FALSE((*it)->icon(0).isNull()) << (*it)->text(0).toStdString();
        // Equal cache keys mean the item shares the very icon DeviceTreeIcon returns for its
        // number; an identical picture built separately would not pass.
        EXPECT_EQ((*it)->icon(0).cacheKey(), DeviceTreeIcon((*it)->data(0, Qt::UserRole + 1).toInt()).cacheKey());
    }
    const std::string info = PageText(pane->InformationPage());
    // The count is of the root's direct children, so functions grouped deeper in the tree don't
    // add to it.
    EXPECT_NE(info.find("Total number of devices on bus : " +
                        std::to_string(pane->Tree().Root().children.size())),
              std::string::npos)
        << info;
}

TEST_F(BusDevicesPane, VpdPageComesAndGoesKeepingTheCurrentPage) {
    ShowExerciserScan();
    QTabWidget* tabs = pane->Pages();
    EXPECT_EQ(tabs->count(), 3);
    // Leaves the first page, so that a reset to index 0 when the fourth page is added or removed
    // would be noticed.
    tabs->setCurrentIndex(1);
    pane->SelectItem(pane->ItemOf(Function(2, 0, 0)));
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(3).toStdString(), "VPD Capabilities");
    EXPECT_EQ(tabs->currentIndex(), 1);
    pane->SelectItem(pane->ItemOf(Function(0, 2, 0)));
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Removed while current: "Registers" becomes current.
    pane->SelectItem(pane->ItemOf(Function(2, 0, 0)));
    // Index 3 is the VPD page itself, so the next selection removes the page being shown.
    tabs->setCurrentIndex(3);
    pane->SelectItem(pane->ItemOf(Function(0, 2, 0)));
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 2);
}

TEST_F(BusDevicesPane, CopyOnlyOnATextPageWithASelection) {
    ShowExerciserScan();
    pane->SelectItem(pane->ItemOf(Function(0, 2, 0)));
    pane->Pages()->setCurrentIndex(1);
    // The information page is current, but nothing is selected in it yet.
    EXPECT_FALSE(pane->CanCopy());
    pane->InformationPage()->Lines().SetSelectionEnds(0, 0, 1, 3);
    EXPECT_TRUE(pane->CanCopy());
    pane->Pages()->setCurrentIndex(2);
    // The selection on the information page still exists; it doesn't count while the register list
    // is the current page.
    EXPECT_FALSE(pane->CanCopy());
    // The context menu offers the same, in its order.
    std::unique_ptr<QMenu> menu(pane->MakeContextMenu());
    std::vector<std::string> texts;
    // Separators become "-" and disabled entries get " (off)", so one comparison covers order,
    // texts and state.
    for (QAction* a : menu->actions()) texts.push_back(a->isSeparator() ? "-" : a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
    EXPECT_EQ(texts, (std::vector<std::string>{"&Copy (off)", "-", "&Exerciser Configuration Scan", "&Host PC Configuration Scan",
                                               "O&pen...", "&Save...", "&Options...", "-"}));
}

TEST_F(BusDevicesPane, ExerciserScanRequestsAndReplies) {
    // The two settings differ, so a request with its arguments swapped would not equal
    // ScanRequest(1, 0).
    profile["Scan Device Independent"] = 1;
    profile["Scan Unitialized Bridges"] = 0;
    pane->RunFirstScan();   // type 0: nothing
    EXPECT_TRUE(sent.empty());
    pane->OnExerciserScan();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 108);
    EXPECT_EQ(sent[0].payload, ScanRequest(1, 0));
    exerciserAllowed = false;
    pane->OnExerciserScan();
    // Without permission the command does nothing: the count is still that of the first request.
    EXPECT_EQ(sent.size(), 1u);
    // Drops the scan request, so what follows counts only requests caused by showing the scan.
    sent.clear();

    ShowExerciserScan();
    // 109 with the VPD key, 112 with the function's first 16 bytes.
    const PciDeviceRecord* vpdFunction = Function(2, 0, 0);
    ASSERT_TRUE(vpdFunction);
    std::vector<std::uint16_t> commands;
    for (const Sent& s : sent) commands.push_back(s.command);
    // The scan holds several functions, yet only one request of each kind may go out. Asserting
    // the counts also makes it valid to dereference the two searches below.
    ASSERT_EQ(std::count(commands.begin(), commands.end(), 109), 1);
    ASSERT_EQ(std::count(commands.begin(), commands.end(), 112), 1);
    const Sent& vpdRequest = *std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return s.command == 109; });
    const Sent& extRequest = *std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return s.command == 112; });
    const std::uint32_t key = Le32(vpdRequest.payload.data());
    // The key is built from bus 2, device 0, function 0 and 40h, which ties the request to the
    // same function.
    EXPECT_EQ(key, ConfigAddressKey(2, 0, 0, 0x40, 0));
    EXPECT_EQ(extRequest.payload, std::vector<std::uint8_t>(vpdFunction->entry.begin(), vpdFunction->entry.begin() + 16));

    // 112 attaches by its prefix; one for an unknown function stays unowned.
    std::vector<std::uint8_t> reply = extRequest.payload;
    // Changes the bus number in the copied prefix to 9, which no function in the scan has. Writing
    // 2 back further down makes it match again.
    PutLe32(reply.data() + 4, 9);
    const ExtSpace space;
    reply.insert(reply.end(), space.bytes.begin(), space.bytes.end());
    pane->AddScanRecord(reply.data(), reply.size());
    // The record without an owner is still stored and takes index 0, which is why the matching one
    // gets index 1.
    EXPECT_EQ(pane->Session().extRecords.size(), 1u);
    EXPECT_EQ(vpdFunction->extIndex, -1);
    PutLe32(reply.data() + 4, 2);
    pane->AddScanRecord(reply.data(), reply.size());
    EXPECT_EQ(vpdFunction->extIndex, 1);

    // 109 attaches by key.
    VpdDataRecord v{key, {0x82, 3, 0, 'A', 'B', 'C', 0x78}};
    const auto bytes = VpdRecordBytes(v);
    pane->UpdateCapabilityRecord(bytes.data(), bytes.size());
    ASSERT_TRUE(vpdFunction->vpd);
    // Capability ID 3 is Vital Product Data; its state becomes 1 once the data is attached.
    EXPECT_EQ(vpdFunction->FirstCap(3)->vpd.state, 1);

    // After a rescan without that function a late 109 attaches nothing.
    const auto other = ScanData({Config(0x8086, 0x10D3).At(0, 2, 0).Entry()});
    // The new scan replaces the session's functions, so vpdFunction is not used from here on.
    pane->ShowScanData(other.data(), other.size(), 5, 1);
    pane->UpdateCapabilityRecord(bytes.data(), bytes.size());
    ASSERT_EQ(pane->Session().functions.size(), 1u);
    EXPECT_FALSE(pane->Session().functions[0]->vpd);
}

TEST_F(BusDevicesPane, SaveThenOpenGivesTheSameTreeAndPages) {
    ShowExerciserScan();
    const auto ext = [&] {
        // The record starts with the first 16 bytes of the function's own entry, the prefix by
        // which AddScanRecord finds the owner.
        std::vector<std::uint8_t> r(Function(2, 0, 0)->entry.begin(), Function(2, 0, 0)->entry.begin() + 16);
        ExtSpace e;
        // ID 3 is the device serial number capability, and a next offset of 0 ends the chain. Its
        // first data dword follows at 104h.
        e.Header(0x100, 3, 1, 0).Set32(0x104, 0x12345678);
        r.insert(r.end(), e.bytes.begin(), e.bytes.end());
        return r;
    }();
    pane->AddScanRecord(ext.data(), ext.size());
    VpdDataRecord v{ConfigAddressKey(2, 0, 0, 0x40, 0), {0x82, 3, 0, 'A', 'B', 'C', 0x78}};
    const auto vpd = VpdRecordBytes(v);
    pane->UpdateCapabilityRecord(vpd.data(), vpd.size());
    pane->SelectItem(pane->ItemOf(Function(2, 0, 0)));
    const std::string tree = TreeText(), info = PageText(pane->InformationPage()), vpdText = PageText(pane->VpdPage());
    // Makes sure the extended record really reached the page. Otherwise the comparison after
    // loading could succeed with the data absent on both sides.
    EXPECT_NE(info.find("Serial"), std::string::npos) << info;

    const std::string path = folder + "scan.bsd";
    // Serves both the save and the open dialog and hands back the same path, so the second pane
    // opens what the first one wrote.
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        EXPECT_EQ(r.title, r.open ? "Load Scan" : "Save Scan");
        EXPECT_EQ(r.folder, folder);
        EXPECT_EQ(r.defaultExtension, "bsd");
        return uikit::FileDialogResult{true, path, 1};
    });
    pane->OnSaveScan();
    ASSERT_TRUE(plat::FileExists(path));

    auto opened = MakePane();
    // Puts the new pane into the fixture member, because TreeText() and Function() work on that
    // one. The pane that saved the file stays alive in opened.
    std::swap(pane, opened);
    sent.clear();
    pane->OnOpenScan();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(sent.empty());   // a file asks the device for nothing
    EXPECT_EQ(TreeText(), tree);
    // The item is looked up again, since the loaded scan has records of its own.
    pane->SelectItem(pane->ItemOf(Function(2, 0, 0)));
    EXPECT_EQ(PageText(pane->InformationPage()), info);
    EXPECT_EQ(PageText(pane->VpdPage()), vpdText);
}

TEST_F(BusDevicesPane, BadFilesChangeNothing) {
    ShowExerciserScan();
    const std::string tree = TreeText();
    const std::string good = folder + "good.bsd";
    // All damaged variants are made from this valid file, so each differs from it in one respect
    // only.
    ASSERT_EQ(pane->SaveScanFile(good), 1);
    auto bytes = *plat::ReadFileBytes(good);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    std::vector<std::uint8_t> foreign(bytes);
    // Changing the first byte is enough for the file to count as foreign and not as damaged.
    foreign[0] = 'X';
    // Drops the last 9 bytes, so the data ends too early.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 9);
    std::vector<std::uint8_t> huge(bytes);
    // Overwrites the dword at byte 46 with a length far beyond the end of the file. It must be
    // reported as damage before anything relies on it.
    PutLe32(huge.data() + 38 + 8, 0x7FFFFFF0);
    const Case cases[] = {{"foreign", foreign, kNotAScanFile}, {"cut", cut, kScanFileDamaged}, {"length", huge, kScanFileDamaged}};
    for (const Case& c : cases) {
        boxes.clear();
        const std::string path = folder + c.name + ".bsd";
        ASSERT_TRUE(plat::WriteFileAtomic(path, c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(pane->LoadScanFile(path), 0) << c.name;
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text, c.text) << c.name;
        EXPECT_EQ(boxes[0].caption, "Load Scan File");
        // A failed load leaves the scan already on display as it was.
        EXPECT_EQ(TreeText(), tree) << c.name;
    }
    boxes.clear();
    // The folder doesn't exist, so saving fails, and the box shows the system's text for ENOENT.
    EXPECT_EQ(pane->SaveScanFile(folder + "missing/folder/x.bsd"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::strerror(ENOENT));
    EXPECT_EQ(boxes[0].caption, "Error");
}

TEST_F(BusDevicesPane, OptionsShowAndWriteTheThreeValues) {
    // Starting values are chosen so that the dialog can change all three; a value that was not
    // written back would keep its old setting and fail below.
    profile["First Scan Type"] = 3;
    profile["Scan Device Independent"] = 0;
    profile["Scan Unitialized Bridges"] = 1;
    std::string checked;
    // Takes the place of the user while the dialog is open. The cast is unchecked, so no other
    // modal dialog may come up in this test.
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        auto& dialog = static_cast<CBusDevOptions&>(d);
        checked = dialog.Choices()->checkedButton()->text().toStdString();
        // Button IDs equal the stored setting, so 3 in the profile checks button 3, and choosing
        // button 4 must store 4.
        EXPECT_EQ(dialog.Choices()->checkedId(), 3);
        EXPECT_TRUE(dialog.BridgesBox()->isChecked());
        dialog.Choices()->button(4)->setChecked(true);
        dialog.DeviceIndependentBox()->setChecked(true);
        dialog.BridgesBox()->setChecked(false);
        dialog.accept();
        return QDialog::Accepted;
    });
    pane->OnOptions();
    EXPECT_EQ(checked, "With the Exerciser when Quorbit is &Connected to the Halvarex");
    EXPECT_EQ(profile["First Scan Type"], 4u);
    EXPECT_EQ(profile["Scan Device Independent"], 1u);
    EXPECT_EQ(profile["Scan Unitialized Bridges"], 0u);
}

TEST_F(BusDevicesPane, SplitterReleasePastTheLimitClampsAndSignalsOnce) {
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    uikit::CSplitterBar* bar = pane->Splitter();
    QSignalSpy finished(bar, &uikit::CSplitterBar::dragFinished);
    // Read before the drag, as the place where the bar has to stop.
    const int upper = bar->UpperLimit();
    const QPoint inside(bar->width() / 2, bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(bar->IsDragging());
    // The target is 200 pixels beyond the pane's right edge. QTest expects positions relative to
    // the widget it drives, hence the mapping into the bar's coordinates.
    const QPoint far = bar->mapFromParent(QPoint(pane->width() + 200, bar->y() + 5));
    QTest::mouseMove(bar, far);
    // far was mapped from the bar's starting place. If the bar has moved since, the same numbers
    // point even further right, and the release must still stop at the limit.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, far);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(bar->x(), upper);
    // right() of a QRect is the last pixel inside it, which accounts for the extra 1.
    EXPECT_EQ(pane->TreeCtrl()->geometry().right(), bar->x() - uikit::CSplitterBar::kBorder - 1);
    EXPECT_EQ(pane->Pages()->x(), bar->x() + bar->width() + uikit::CSplitterBar::kBorder);
    // A later layout keeps the tree's width.
    const int treeWidth = pane->TreeCtrl()->width();
    pane->resize(pane->width() + 100, pane->height());
    // A width kept as a share of the pane would have grown with the extra 100 pixels.
    EXPECT_EQ(pane->TreeCtrl()->width(), treeWidth);
}

TEST_F(BusDevicesPane, RegisterTipsAskForValueCellsOnly) {
    // The low byte 01h looks like a capability ID, but no capabilities pointer is set, so 40h
    // belongs to no capability and is listed as a plain register.
    const auto data = ScanData({Config(0x8086, 0x10D3).Set32(0x40, 0xCAFE0001).Entry()});
    pane->ShowScanData(data.data(), data.size(), 0, 1);
    pane->SelectItem(pane->ItemOf(pane->Session().functions[0].get()));
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    pane->Pages()->setCurrentIndex(2);
    CHtmlTooltipListCtrl* list = pane->RegisterListCtrl();
    // The first filler row (40h, a device-specific register: ID 0).
    QTreeWidgetItem* filler = list->topLevelItem(30);
    ASSERT_TRUE(filler);
    // Guards the fixed row number: if rows are added before it, the test stops here and doesn't
    // probe the wrong register.
    ASSERT_EQ(filler->text(1).toStdString(), "40h");
    // The row must be in view first, or its rectangle would lie outside the area that GetCellTip
    // is asked about.
    list->scrollToItem(filler);
    const QRect value = list->visualItemRect(filler);
    // Column 2 holds the values; 5 pixels in from its left edge is inside the cell.
    const int valueX = list->header()->sectionViewportPosition(2) + 5;
    const QString tip = list->GetCellTip(QPoint(valueX, value.center().y()));
    RegisterList expected;
    FillRegisterList(expected, pane->Session().functions[0].get(), nullptr);
    // Computed directly from the same record, so the test compares what the list passes on, not
    // the wording of the tip.
    const std::string want = GetRegisterToolTip(0x40, 0xCAFE0001, 0, 0, 0, expected, ReportContext{kNameFolder, 0});
    EXPECT_EQ(tip.toStdString(), want);
    EXPECT_EQ(list->TipRequests(), 1);
    const QString none = list->GetCellTip(QPoint(list->header()->sectionViewportPosition(0) + 5, value.center().y()));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(list->TipRequests(), 1);   // column 0 never asks
}

TEST_F(BusDevicesPane, HostScanRunsOnAWorkerWithTheScanCommandsOff) {
    // The spy is attached before the scan starts, so the signal can't be missed.
    QSignalSpy finished(pane.get(), &CBusDevices::hostScanFinished);
    pane->OnHostScan();
    EXPECT_TRUE(pane->IsHostScanRunning());
    // Every command that would replace the scan is off while the worker runs, so two results can't
    // compete for the session.
    EXPECT_FALSE(pane->CanHostScan());
    EXPECT_FALSE(pane->CanExerciserScan());
    EXPECT_FALSE(pane->CanOpen());
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    EXPECT_TRUE(pane->CanHostScan());
    const auto functions = plat::ListFolder(QB_TEST_SOURCE_DIR "/tests/panes/busdevices/fixtures/host");
    // The fixture root has one folder per function, so anything else placed in it would upset this
    // count.
    EXPECT_EQ(pane->Session().functions.size(), functions.size());
    // An exerciser value of 0 marks a scan of the host itself.
    EXPECT_EQ(pane->Session().exerciser, 0u);
    EXPECT_FALSE(pane->NoScanYet());
}

} // namespace
} // namespace busdev::test
