// The program with its host exerciser plug-in over a fake PCI tree: the
// connect sheet takes the "Host Exerciser" entry, whose port the plug-in's
// setting moved to a free one; the board record names the host exerciser
// (bit 29); the Bus Devices pane's exerciser scan (34177) lists the fake
// tree's functions; Hardware Disconnect stops the plug-in.

#include "SimulatorSessionFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "comm/CommDispatcher.h"
#include "comm/QbWinDriver.h"
#include "comm/ui/HostExerciserSettingsDialog.h"
#include "comm/ui/SystemMemoryAllocation.h"
#include "uikit/StatusBar.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "exerciser/pages/ui/CRetrainDlg.h"
#include "exerciser/ExerciserDoc.h"
#include "exerciser/ui/CExerciserCommandInputFormView.h"
#include "exerciser/ui/CExeriserCommandInputEdit.h"
#include "comm/HostExerciserPort.h"
#include "comm/HwInfo.h"
#include "panes/busdevices/ui/CBusDevices.h"
#include "platform/SettingsStore.h"
#include "platform/Socket.h"
#include "support/FreePort.h"
#include "support/ListeningSockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qbtest {
using busdev::CBusDevices;
namespace {

bool Listening(std::uint16_t port) { return !ListeningAddresses(port).empty(); }

class HostExerciserConnect : public SimulatorSessionFixture {
protected:
    void SetUp() override
    {
        SimulatorSessionFixture::SetUp();
        root_ = plat::TempFolder() + "qb-hx-tree-" + std::to_string(::getpid()) + "/";
        for (const char* name : {"0000:00:02.0", "0000:03:00.1"}) {
            const std::string folder = root_ + name + "/";
            plat::MakeFolders(folder);
            std::vector<std::uint8_t> config(256, 0);
            config[0] = 0x86; config[1] = 0x80;   // vendor 8086
            config[2] = name[6] == '3' ? 0x44 : 0x33;
            plat::WriteFileAtomic(folder + "config", config.data(), config.size());
            plat::WriteFileAtomic(folder + "resource", std::string());
        }
        ::setenv("QB_PONTALIS_SYSFS_ROOT", root_.c_str(), 1);
        port_ = FreeTcpPort();
        // The program's store, and the plug-in's (the private environment
        // points the program's elsewhere; on a machine they are one file).
        plat::SettingsStore::User().SetDword(qb::comm::kPontalisSettingsKey, qb::comm::kPontalisPortValue, port_);
        plat::SettingsStore(plat::SettingsStore::DefaultPath())
            .SetDword(qb::comm::kPontalisSettingsKey, qb::comm::kPontalisPortValue, port_);
        modalAnswer = [](QDialog& dialog) -> std::optional<int> {
            if (auto* sheet = qobject_cast<CConnectDevicPropertySheet*>(&dialog)) {
                QTreeWidget* list = sheet->DevicesPage().List();
                WaitFor([list] { return list->topLevelItemCount() > 0; });
                for (int row = 0; row < list->topLevelItemCount(); ++row)
                    if (list->topLevelItem(row)->text(0) == QStringLiteral("Host exerciser (127.0.0.1)"))
                        list->topLevelItem(row)->setCheckState(0, Qt::Checked);
                sheet->OkButton()->click();
                return sheet->result();
            }
            return QDialog::Rejected;
        };
    }
    void TearDown() override
    {
        SimulatorSessionFixture::TearDown();
        plat::SettingsStore::User().DeleteKey(qb::comm::kPontalisSettingsKey);
        ::unsetenv("QB_PONTALIS_SYSFS_ROOT");
        std::system(("rm -rf '" + root_ + "'").c_str());
    }
    // Connected, the exerciser window open and ready for a line.
    CExerciserFrame* ReadyWindow()
    {
        if (!Start({})) return nullptr;
        const bool ready = WaitFor([this] {
            return Frame()->GetExerciserFrame() != nullptr && Frame()->GetExerciserDoc() &&
                   Frame()->GetExerciserDoc()->IsReady();
        });
        return ready ? Frame()->GetExerciserFrame() : nullptr;
    }
    static std::vector<std::string> OutputLines(CExerciserFrame* window)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < window->Output()->GetCount(); ++i) lines.push_back(window->Output()->Lines().LineText(i));
        return lines;
    }
    static std::size_t CountLines(CExerciserFrame* window, const std::string& text)
    {
        const std::vector<std::string> lines = OutputLines(window);
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
    // Types a line into the command edit and presses Enter, once the line is open.
    void Type(CExerciserFrame* window, const std::string& line)
    {
        CExeriserCommandInputEdit* edit = window->Pane()->CommandEdit();
        ASSERT_TRUE(WaitFor([edit] { return !edit->isReadOnly(); })) << Log();
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromStdString(line));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    std::string root_;
    std::uint16_t port_ = 0;
};

// "target 1" on a machine where nothing locks memory for bus mastering:
// the window is a host buffer (local memory) with no bus address, and the
// status log, the status bar and Tools > Host PC > System Memory
// Allocation all say so, showing no address a device could be given.
TEST_F(HostExerciserConnect, WithoutBusMemoryNoAddressIsShown)
{
    CExerciserFrame* window = ReadyWindow();
    ASSERT_NE(window, nullptr) << Log();
    Type(window, "target 1");
    const std::string logLine =
        "Host Memory Allocation (PCI address range): not available on this system (the 64 KiB buffer serves as local "
        "memory only; no device can reach it)";
    ASSERT_TRUE(WaitFor([&] { return Log().find(logLine) != std::string::npos; })) << Log();
    EXPECT_EQ(Log().find("Host Memory Allocation (PCI address range): 0x"), std::string::npos) << Log();
    uikit::StatusBar* bar = window->GetStatusBar();
    const int pane = bar->CommandToIndex(34264);
    ASSERT_GE(pane, 0);
    EXPECT_EQ(bar->PaneText(pane).toStdString(), "Memory Target: not available on this system");
    // The local memory the buffer gives still works.
    Type(window, "lf 0 ff 5a");
    Type(window, "ld 0");
    EXPECT_TRUE(WaitFor([&] { return CountLines(window, "00000000: 0000005A 0000005A 0000005A 0000005A") == 1; }))
        << Log();
    QTest::keyClick(window->Pane()->CommandEdit(), Qt::Key_Escape);
    QTest::keyClick(window->Output(), Qt::Key_Q);
    EXPECT_TRUE(WaitFor([this] { return Frame()->GetExerciserDoc()->IsReady(); })) << Log();

    // The main window's System Memory Allocation says the same, with nothing to allocate.
    bool asked = false;
    const auto connect = modalAnswer;
    std::string range, note;
    bool allocatable = true;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* memory = qobject_cast<CSystemMemoryAllocation*>(&dialog);
        if (!memory) return connect(dialog);
        asked = true;
        dialog.show();
        range = memory->RangeField()->text().toStdString();
        // The whole text is in view.
        EXPECT_GE(memory->RangeField()->width(), memory->RangeField()->fontMetrics().horizontalAdvance(
                                                     memory->RangeField()->text()));
        for (QLabel* label : memory->findChildren<QLabel*>()) note += label->text().toStdString() + "\n";
        allocatable = memory->AllocateButton()->isEnabled() || memory->SizeList()->isEnabled();
        if (const char* dir = std::getenv("QB_SCREENSHOT_DIR")) {
            dialog.grab().save(QString::fromLatin1(dir) + "/system-memory-allocation.png");
            Frame()->grab().save(QString::fromLatin1(dir) + "/host-exerciser-target.png");
        }
        memory->AllocateButton()->click();   // disabled: nothing happens
        dialog.reject();
        return dialog.result();
    };
    const std::size_t lines = Log().size();
    ASSERT_TRUE(ChooseMenu({"Tools", "Host PC", "System Memory Allocation..."}));
    EXPECT_TRUE(asked);
    EXPECT_EQ(range, "Not available on this system");
    EXPECT_NE(note.find("not available on this system"), std::string::npos) << note;
    EXPECT_FALSE(allocatable);
    EXPECT_EQ(Frame()->GetHostMemory().handle, 0u);
    EXPECT_EQ(Log().find("System Memory Allocation (PCI address range): 0x", lines), std::string::npos) << Log();
}

// Bus writes are off until the user ticks the box in Tools > Host PC > Host
// Exerciser Settings, whose warning says what they risk; the refusal names
// that place. The switch counts from the next command on and can be taken
// back the same way.
TEST_F(HostExerciserConnect, BusWritesAreSwitchedOnAndOffInTheSettings)
{
    // The program's settings and the plug-in's are one file, as on a machine.
    plat::SettingsStore::SetUserPathForTesting(plat::SettingsStore::DefaultPath());
    plat::SettingsStore::User().SetDword(qb::comm::kPontalisSettingsKey, qb::comm::kPontalisPortValue, port_);
    CExerciserFrame* window = ReadyWindow();
    ASSERT_NE(window, nullptr) << Log();
    const std::string refused =
        "Bus writes are switched off in the host exerciser settings (Tools > Host PC > Host Exerciser Settings)!";
    const std::string notFound = "PCI Express link control register not found!";
    Type(window, "retrain 0 2");
    ASSERT_TRUE(WaitFor([&] { return CountLines(window, refused) == 1; })) << Log();

    const auto connect = modalAnswer;
    const auto setSwitch = [&](bool on, bool ok) {
        bool shown = false, wasOn = !on;
        std::string warning;
        modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
            auto* settings = qobject_cast<CHostExerciserSettingsDialog*>(&dialog);
            if (!settings) return connect(dialog);
            shown = true;
            wasOn = settings->BusWritesBox()->isChecked();
            warning = settings->Warning()->text().toStdString();
            if (settings->BusWritesBox()->isChecked() != on) settings->BusWritesBox()->click();
            if (const char* dir = std::getenv("QB_SCREENSHOT_DIR")) {
                dialog.show();
                dialog.grab().save(QString::fromLatin1(dir) + "/host-exerciser-settings.png");
            }
            if (ok) settings->OkButton()->click();
            else dialog.reject();
            return dialog.result();
        };
        EXPECT_TRUE(ChooseMenu({"Tools", "Host PC", "Host Exerciser Settings..."}));
        modalAnswer = connect;
        EXPECT_TRUE(shown);
        EXPECT_NE(warning.find("real devices of this computer"), std::string::npos) << warning;
        return wasOn;
    };
    // Off by default; ticking it and cancelling keeps it off.
    EXPECT_FALSE(setSwitch(true, false));
    Type(window, "retrain 0 2");
    ASSERT_TRUE(WaitFor([&] { return CountLines(window, refused) == 2; })) << Log();
    // Ticked with OK: the same line now reaches the device (which has no link to retrain).
    EXPECT_FALSE(setSwitch(true, true));
    EXPECT_EQ(plat::SettingsStore::User().GetDword(qb::comm::kPontalisSettingsKey, "AllowBusWrites"), 1u);
    Type(window, "retrain 0 2");
    ASSERT_TRUE(WaitFor([&] { return CountLines(window, notFound) == 1; })) << Log();
    EXPECT_EQ(CountLines(window, refused), 2u);
    // Cleared again: refused again.
    EXPECT_TRUE(setSwitch(false, true));
    EXPECT_EQ(plat::SettingsStore::User().GetDword(qb::comm::kPontalisSettingsKey, "AllowBusWrites"), 0u);
    Type(window, "retrain 0 2");
    ASSERT_TRUE(WaitFor([&] { return CountLines(window, refused) == 3; })) << Log();
}

TEST_F(HostExerciserConnect, ConnectScanAndDisconnect)
{
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(Frame()->GetDispatcher()->IsPontalisLoaded());
    ASSERT_TRUE(WaitFor([this] {
        HwInfo_T record{};
        return Frame()->GetConnectionState() == 1 && Frame()->GetHwInfo(record).kind == kHwInfoKind;
    })) << Log();
    HwInfo_T record{};
    Frame()->GetHwInfo(record);
    EXPECT_TRUE(record.capabilityFlags & (1u << 29));
    EXPECT_EQ(record.serialNumber, 2u);
    EXPECT_TRUE(Frame()->GetDispatcher()->IsPontalisConnected());

    // The host exerciser's window opens at the board start; its command
    // line's prompt names the host it reached over IP, as the resolver
    // names 127.0.0.1 (its dotted form when it cannot).
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetExerciserFrame() != nullptr; })) << Log();
    CExeriserCommandInputEdit* line = Frame()->GetExerciserFrame()->Pane()->CommandEdit();
    ASSERT_TRUE(line);
    std::string host = "127.0.0.1";
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        char name[NI_MAXHOST] = {};
        if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, name, sizeof name, nullptr, 0,
                        NI_NAMEREQD) == 0) {
            host = name;
            for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    const QString prompt = QString::fromStdString("HOST (" + host + "): ");
    EXPECT_TRUE(WaitFor([line, prompt] { return line->Prompt() == prompt; })) << line->Prompt().toStdString();

    busdev::CBusDevices* pane = Frame()->GetBusDevices();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(WaitFor([pane] { return pane->CanExerciserScan(); })) << Log();
    {
        std::unique_ptr<QMenu> menu(pane->MakeContextMenu());   // the pane's right-click menu
        ASSERT_TRUE(ChooseFromMenu(menu.get(), "Exerciser Configuration Scan"));
    }
    ASSERT_TRUE(WaitFor([pane] { return pane->Session().functions.size() == 2; })) << Log();
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> listed;
    for (const auto& f : pane->Session().functions)
        listed.emplace_back(f->Bus(), f->Device(), f->Function(), f->DeviceId());
    EXPECT_EQ(listed, (std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>>{
                          {0, 2, 0, 0x33}, {3, 0, 1, 0x44}}));

    ASSERT_TRUE(Frame()->ExecuteCommand(34201));   // Hardware Disconnect
    // The plug-in stopped: nothing takes its port again.
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() != 1 && !Listening(port_); })) << Log();
    EXPECT_TRUE(plat::Socket::ListenTcp(plat::kLoopback, port_, 1).IsValid());
    EXPECT_FALSE(Frame()->GetDispatcher()->IsPontalisConnected());
}

// Retrain is a host exerciser command: from the exerciser window's menu its
// dialog asks for the link's bus, device and function, and OK runs the line.
TEST_F(HostExerciserConnect, RetrainFromTheMenuRunsItsLine)
{
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(WaitFor([this] {
        return Frame()->GetExerciserFrame() != nullptr && Frame()->GetExerciserDoc() &&
               Frame()->GetExerciserDoc()->IsReady();
    })) << Log();
    CExerciserFrame* window = Frame()->GetExerciserFrame();
    const auto logLines = [window] {
        std::vector<std::string> lines;
        for (int i = 0; i < window->Output()->GetCount(); ++i) lines.push_back(window->Output()->Lines().LineText(i));
        return lines;
    };
    const auto connect = modalAnswer;
    bool asked = false;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* retrain = qobject_cast<exer::pages::CRetrainDlg*>(&dialog);
        if (!retrain) return connect(dialog);
        asked = true;
        retrain->DeviceEdit()->setFocus();
        retrain->DeviceEdit()->selectAll();
        QTest::keyClicks(retrain->DeviceEdit(), QStringLiteral("3"));
        QTest::keyClick(retrain->DeviceEdit(), Qt::Key_Tab);
        auto* ok = retrain->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ok->click();
        return retrain->result();
    };
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Retrain"}));
    EXPECT_TRUE(asked);
    const auto echoed = [&] {
        const std::vector<std::string> lines = logLines();
        return std::count(lines.begin(), lines.end(), std::string("->retrain 0 3")) == 1;
    };
    EXPECT_TRUE(WaitFor(echoed)) << Log();
}

} // namespace
} // namespace qbtest
