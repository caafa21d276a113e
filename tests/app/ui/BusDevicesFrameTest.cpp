// The frame's side of the bus devices pane: replies 108, 109 and 112
// routed to the pane, its toggle command, and a .bsd file on the command
// line.

#include "app/ui/AppFixture.h"

#include "app/Profile.h"
#include "comm/Message.h"
#include "grid/ui/CTreeCtrlEx.h"
#include "panes/busdevices/ByteReader.h"
#include "panes/busdevices/ui/CBusDevices.h"
#include "platform/Files.h"
#include "uikit/DockPane.h"
#include "uikit/FileDialog.h"
#include "uikit/StatusBar.h"
#include "panes/logs/ui/CStatusLog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <unistd.h>

namespace qbtest {
namespace {

using namespace busdev;

// The configuration bytes of one function as a scan entry.
std::vector<std::uint8_t> Entry(std::uint16_t vendor, std::uint16_t device, std::uint32_t bus, std::uint32_t dev,
                                bool vpdAndPcie) {
    // The buffer starts all zero, so an entry without capabilities has a zero capability pointer
    // and the status bit for the capability list clear.
    std::uint8_t c[256] = {};
    // Vendor ID in the low half, device ID in the high half, as configuration space has them:
    // 0x8086 and 0x10D3 give 0x10D38086, stored as 86 80 D3 10. The cast comes before the shift
    // because 0x9054 shifted by 16 does not fit a signed int.
    PutLe32(c, vendor | std::uint32_t(device) << 16);
    if (vpdAndPcie) {
        // Bit 4 of the status register says that a capability list exists. The list starts at 0x40
        // with VPD (ID 3), which links to PCI Express (ID 0x10) at 0x48. The link byte at 0x49
        // stays zero and ends the chain.
        c[6] = 0x10;
        c[0x34] = 0x40;
        c[0x40] = 3;
        c[0x41] = 0x48;
        c[0x48] = 0x10;
        c[0x4A] = 0x02;
    }
    const std::uint32_t sizes[6] = {};
    return BuildPciScanEntry(c, bus, dev, 0, sizes);
}

std::vector<std::uint8_t> Scan(const std::vector<std::vector<std::uint8_t>>& entries) {
    std::vector<std::uint8_t> out;
    // The entry count comes first, as four little-endian bytes, and the entries follow back to
    // back. Two entries give 02 00 00 00 and then both blocks.
    AppendLe32(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

class BusDevicesFrameTest : public AppFixture {
protected:
    // Hands the message straight to the frame's handler, without the message bus, so a test can
    // check the effect on its next line. Start must have succeeded first, because Frame() is null
    // until then.
    void Reply(std::uint16_t command, const std::vector<std::uint8_t>& payload) {
        Frame()->OnDeviceMessage(new CMessage(command, 0, static_cast<std::uint32_t>(payload.size()), payload.data()));
    }
    CBusDevices* Pane() const { return Frame()->GetBusDevices(); }
    uikit::DockPane* Dock() const { return Frame()->FindDockPane(res::ID_VIEW_BUS_DEVICES); }
    // Needs a scan on show: an empty tree has no top-level item 0 to read.
    std::string RootText() const { return Pane()->TreeCtrl()->topLevelItem(0)->text(0).toStdString(); }
};

TEST_F(BusDevicesFrameTest, RepliesGoToThePane) {
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(Pane());
    EXPECT_EQ(Dock()->Content(), Pane());
    // Hidden first, so that the visibility check after the reply proves that the reply itself
    // brought the pane up.
    Dock()->hide();
    Reply(108, Scan({Entry(0x8086, 0x10D3, 0, 2, false), Entry(0x10B5, 0x9054, 0, 3, true)}));
    EXPECT_TRUE(Dock()->isVisible());
    EXPECT_EQ(RootText(), "PCI Express Bus 00h");
    ASSERT_EQ(Pane()->Session().functions.size(), 2u);
    EXPECT_EQ(Pane()->Session().exerciser, 1u);
    // This pointer belongs to the session's present function list. The test uses it only until the
    // rescan below and then looks the function up again.
    const PciDeviceRecord* withVpd = Pane()->Session().functions[1].get();

    // 112 by its prefix (16 bytes, then the record); an unknown function's stays unowned.
    std::vector<std::uint8_t> ext(withVpd->entry.begin(), withVpd->entry.begin() + 16);
    // The record part after the 16 prefix bytes is left zero; the checks here depend on the prefix
    // alone.
    ext.resize(16 + kExtRecordSize, 0);
    // Offset 8 of the prefix holds the device number. The scan has devices 2 and 3, so 7 matches
    // neither, while the 3 written below matches the second function.
    PutLe32(ext.data() + 8, 7);
    Reply(112, ext);
    EXPECT_EQ(withVpd->extIndex, -1);
    PutLe32(ext.data() + 8, 3);
    Reply(112, ext);
    // The unmatched record is kept too and takes index 0, so the matching one is index 1 and the
    // session holds two.
    EXPECT_EQ(withVpd->extIndex, 1);
    EXPECT_EQ(Pane()->Session().extRecords.size(), 2u);

    // 109 by its key.
    const VpdDataRecord v{withVpd->FirstCap(3)->vpd.key, {0x82, 1, 0, 'Q', 0x78}};
    // These bytes are used twice: now, while a function has the key, and again after the rescan,
    // when none has. The data is a small VPD image: tag 0x82 with the little-endian length 1, the
    // letter Q, then the end tag 0x78.
    const auto vpd = VpdRecordBytes(v);
    Reply(109, vpd);
    EXPECT_TRUE(withVpd->vpd);

    // A rescan: a late 109 attaches nothing.
    Reply(108, Scan({Entry(0x8086, 0x10D3, 0, 2, false)}));
    // The only function left has no VPD capability, so the key finds no owner. The rescan has also
    // dropped the extended records gathered before it.
    Reply(109, vpd);
    ASSERT_EQ(Pane()->Session().functions.size(), 1u);
    EXPECT_FALSE(Pane()->Session().functions[0]->vpd);
    EXPECT_TRUE(Pane()->Session().extRecords.empty());
}

TEST_F(BusDevicesFrameTest, AScanTheFrameAskedForGoesToTheFrame) {
    ASSERT_TRUE(Start({}));
    const auto data = Scan({Entry(0x8086, 0x10D3, 0, 2, false)});
    // The request is good for one scan. The first 108 uses it up and clears the pending state, and
    // the pane keeps showing no scan. The same bytes are sent both times, so only that state can
    // account for the different outcome.
    Frame()->ExpectOwnConfigScan();
    Reply(108, data);
    EXPECT_TRUE(Pane()->NoScanYet());
    EXPECT_FALSE(Frame()->IsOwnConfigScanPending());
    // The next one is the pane's again.
    Reply(108, data);
    EXPECT_FALSE(Pane()->NoScanYet());
    EXPECT_EQ(Pane()->Session().functions.size(), 1u);
}

TEST_F(BusDevicesFrameTest, ToggleCommandAndExerciserScanOffWithoutAnExerciser) {
    ASSERT_TRUE(Start({}));
    // The pane's visibility at start is not assumed. It is noted here, and the two toggles must
    // first change it and then restore it.
    const bool visible = Dock()->isVisible();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_VIEW_BUS_DEVICES));
    EXPECT_NE(Dock()->isVisible(), visible);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_VIEW_BUS_DEVICES));
    EXPECT_EQ(Dock()->isVisible(), visible);
    // The initial board record has no usable exerciser.
    EXPECT_FALSE(Pane()->CanExerciserScan());
    EXPECT_FALSE(Pane()->CanSave());
}

TEST_F(BusDevicesFrameTest, ScanFileOnTheCommandLineOpensInThePane) {
    // The process ID in the folder name keeps test runs at the same time from writing each other's
    // file.
    const std::string folder = "/tmp/qb-busdev-frame-" + std::to_string(getpid()) + "/";
    plat::MakeFolders(folder);
    ScanSession session;
    const auto data = Scan({Entry(0x8086, 0x10D3, 0, 2, false), Entry(0x10B5, 0x9054, 0, 3, true)});
    // A session of its own builds the file without the application, since the file has to exist
    // before Start gets its path.
    ASSERT_TRUE(session.ShowScanData(data.data(), data.size(), 0, 0));
    const auto file = session.SaveScanFile();
    const std::string path = folder + "cmdline.bsd";
    ASSERT_TRUE(plat::WriteFileAtomic(path, file.data(), file.size()));
    ASSERT_TRUE(Start({path}));
    // The file may be opened only once the event loop runs, so the test pumps until the pane has a
    // scan. If it is there already, the wait ends at once.
    ASSERT_TRUE(WaitFor([this] { return Pane() && !Pane()->NoScanYet(); }));
    EXPECT_EQ(Pane()->Session().functions.size(), 2u);
    // The same two functions give 1 when they arrive as a live reply; opened from this file the
    // value is 0.
    EXPECT_EQ(Pane()->Session().exerciser, 0u);
    EXPECT_EQ(RootText(), "PCI Express Bus 00h");
    EXPECT_TRUE(boxes.empty());
    plat::RemoveFile(path);
}

// Open... of the pane's menu: the pane's title names the file and the status
// bar and log say where the scan came from; a scan of the bus gives the
// plain title back.
TEST_F(BusDevicesFrameTest, OpenedScanFileNamesItselfInTheTitleAndTheLog) {
    const std::string folder = "/tmp/qb-busdev-open-" + std::to_string(getpid()) + "/";
    plat::MakeFolders(folder);
    ScanSession session;
    const auto data = Scan({Entry(0x8086, 0x10D3, 0, 2, false)});
    ASSERT_TRUE(session.ShowScanData(data.data(), data.size(), 0, 0));
    const auto file = session.SaveScanFile();
    const std::string path = folder + "saved.bsd";
    ASSERT_TRUE(plat::WriteFileAtomic(path, file.data(), file.size()));
    ASSERT_TRUE(Start({}));
    Dock()->show();
    EXPECT_EQ(Dock()->windowTitle().toStdString(), "Bus Devices");
    // Answers the pane's file dialog with the saved file and checks on the way that the dialog
    // asked for is the one for loading.
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Load Scan");
        return uikit::FileDialogResult{true, path, 1};
    });
    bool chosen = false;
    // Queued before the menu is opened, so that the choice is made by whichever event loop runs
    // next, with the menu up. Without an active popup the cast gives null, ChooseFromMenu returns
    // false and the wait below fails.
    QTimer::singleShot(0, [&] { chosen = ChooseFromMenu(qobject_cast<QMenu*>(QApplication::activePopupWidget()), "Open..."); });
    const QPoint at = Pane()->rect().center();
    // The event needs the same point twice, in the pane's own coordinates and in those of the
    // screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Pane()->mapToGlobal(at));
    QApplication::sendEvent(Pane(), &event);
    ASSERT_TRUE(WaitFor([&] { return chosen && !Pane()->NoScanYet(); }));
    // Triggering an action from code need not close its menu, so a popup still open is closed
    // before the checks go on.
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    EXPECT_EQ(Pane()->Session().functions.size(), 1u);
    EXPECT_EQ(Dock()->windowTitle().toStdString(), "Bus Devices - saved.bsd");
    // The status bar must show exactly this line; the log may hold other lines, so it is only
    // searched for it.
    const std::string line = "Bus scan opened from " + path;
    EXPECT_EQ(Frame()->GetStatusBar()->MessageText().toStdString(), line);
    auto* log = dynamic_cast<CStatusLog*>(Frame()->GetStatusLog());
    ASSERT_NE(log, nullptr);
    EXPECT_NE(log->toPlainText().toStdString().find(line), std::string::npos);
    EXPECT_TRUE(boxes.empty());

    // This scan has two functions where the file had one, and it arrives as a reply from the
    // device, so the title must no longer name the file.
    Reply(108, Scan({Entry(0x8086, 0x10D3, 0, 2, false), Entry(0x10B5, 0x9054, 0, 3, true)}));
    EXPECT_EQ(Dock()->windowTitle().toStdString(), "Bus Devices");
    plat::RemoveFile(path);
}

} // namespace
} // namespace qbtest
