// The program end to end with the simulator libraries of the program
// folder (25x, and 27x for PCI Express): the device search with its wait box, the connect sheet, the
// simulator settings, the connection and the board information that follows
// it, and the reconnection from the device list at the next start.
#include "app/ui/AppFixture.h"
#include "support/PrivateSimulatorPorts.h"

#include "panes/logs/ui/CStatusLog.h"
#include "comm/CommDispatcher.h"
#include "comm/Message.h"
#include "comm/ui/ConnectDevicePropPage.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "comm/ui/SimulatorSettingsDialog.h"
#include "platform/Files.h"
#include "platform/MessageBus.h"
#include "uikit/StatusBar.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <chrono>
#include <climits>
#include <functional>

namespace {

using qbtest::AppFixture;

class SimulatorConnectTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        plat::SetProgramFolderForTesting(std::string(QB_TEST_PROGRAM_DIR) + "/");
        // Sees the frame's plug-in version check before the frame runs it.
        observer = plat::MessageBus::Main().AddHandler(INT_MAX, [this](plat::BusMessage& m) {
            if (m.id == kMsgPluginVersionCheck) ++pluginChecks;
            return false;
        });
        modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
            if (auto* sheet = qobject_cast<CConnectDevicPropertySheet*>(&dialog)) return AnswerSheet(*sheet);
            if (auto* settings = qobject_cast<CSimulatorSettingsDialog*>(&dialog)) {
                if (wantBus >= 0) {
                    settings->busType = wantBus;
                    settings->Button(wantBus)->setChecked(true);
                }
                chosenBus = settings->busType;
                settings->findChild<QPushButton*>(QStringLiteral("Simulate"))->click();
                return dialog.result();
            }
            return QDialog::Rejected;
        };
    }
    void TearDown() override {
        AppFixture::TearDown();
        plat::MessageBus::Main().RemoveHandler(observer);
        plat::SetProgramFolderForTesting({});
    }
    std::optional<int> AnswerSheet(CConnectDevicPropertySheet& sheet) {
        QTreeWidget* list = sheet.DevicesPage().List();
        WaitFor([list] { return list->topLevelItemCount() > 0; });
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            rows += item->text(0).toStdString() + "|" + item->text(1).toStdString() + ";";
            if (item->text(0) == QStringLiteral("Simulator (127.0.0.1)")) {
                simulatorType = item->text(1).toStdString();
                item->setCheckState(0, Qt::Checked);
            }
        }
        sheet.OkButton()->click();
        return sheet.result();
    }
    bool Sent(std::uint16_t command) const { return std::find(sent.begin(), sent.end(), command) != sent.end(); }
    std::string LogText() const {
        return dynamic_cast<CStatusLog*>(Frame()->GetStatusLog())->toPlainText().toStdString();
    }
    bool StartObserved() {
        sent.clear();
        if (!Start({})) return false;
        Frame()->SetSendObserver([this](const CMessage& m) { sent.push_back(m.GetCommand()); });
        return true;
    }
    std::string Diagnosis() const {
        std::string d = "state " + std::to_string(Frame()->GetConnectionState()) + ", sent";
        for (std::uint16_t c : sent) d += " " + std::to_string(c);
        d += ", dialogs";
        for (const std::string& name : dialogs) d += " " + name;
        for (const auto& box : boxes) d += ", box " + box.caption + ": " + box.text;
        d += ", rows " + rows + ", log:\n" + LogText();
        return d;
    }
    bool Connected() {
        return Frame()->GetConnectionState() == 1 && Sent(HOST_CMD_ANALYZER_STATUS) && Sent(HOST_CMD_PCHK_STATUS) &&
               Sent(HOST_CMD_STATISTICS_STATUS);
    }

    std::vector<std::uint16_t> sent;
    std::string simulatorType;
    std::string rows;
    int chosenBus = -1;
    int wantBus = -1;   // the bus to choose in the simulator settings, -1 the offered one
    int pluginChecks = 0;
    plat::MessageBus::HandlerId observer = 0;
    qbtest::PrivateSimulatorPorts ports;   // the plug-ins and the link on free ports
};

TEST_F(SimulatorConnectTest, SearchSheetSimulatorAndReconnectAtTheNextStart) {
    wantBus = CSimulatorSettingsDialog::kPci;
    ASSERT_TRUE(StartObserved());
    ASSERT_TRUE(Frame()->GetDispatcher()->IsSimulatorLoaded(CCommDispatcher::kSimulator25x));
    EXPECT_TRUE(Frame()->IsSearchWaitBoxShown());
    ASSERT_TRUE(WaitFor([this] { return Connected(); })) << Diagnosis();
    EXPECT_FALSE(Frame()->IsSearchWaitBoxShown());
    EXPECT_EQ(simulatorType, "SW Simulator");
    EXPECT_EQ(chosenBus, CSimulatorSettingsDialog::kPci);
    EXPECT_EQ(Frame()->GetStatusBar()->PaneText(5).toStdString(), "Simulator PCI");
    EXPECT_NE(LogText().find("Connected                127.0.0.1       (Simulator)"), std::string::npos) << LogText();
    EXPECT_TRUE(Sent(HOST_CMD_GET_BOARD_INFO));
    EXPECT_TRUE(Sent(HOST_CMD_MEM_SELF_TEST_GET_STATUS));
    HwInfo_T record;
    EXPECT_EQ(Frame()->GetHwInfo(record).kind, kHwInfoKind);
    EXPECT_TRUE(record.capabilityFlags & kHwCapSimulator);
    // A simulator's record takes the plug-in version check, which the shipped
    // main image passes: the connection stays and no box is shown.
    ASSERT_TRUE(WaitFor([this] { return pluginChecks > 0; })) << Diagnosis();
    EXPECT_EQ(Frame()->GetConnectionState(), 1);
    EXPECT_NE(Frame()->GetCurrentImageTable(), nullptr);
    EXPECT_TRUE(boxes.empty()) << Diagnosis();
    const std::vector<std::string> firstDialogs = dialogs;
    EXPECT_EQ(std::count(firstDialogs.begin(), firstDialogs.end(), "CConnectDevicPropertySheet"), 1);

    // The next start takes the device from the list: no search box, no sheet.
    app->Finish();
    app.reset();
    dialogs.clear();
    chosenBus = -1;
    wantBus = -1;   // the stored choice
    pluginChecks = 0;
    ASSERT_TRUE(StartObserved());
    EXPECT_FALSE(Frame()->IsSearchWaitBoxShown());
    ASSERT_TRUE(WaitFor([this] { return Connected(); })) << Diagnosis();
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "CConnectDevicPropertySheet"), 0);
    EXPECT_EQ(chosenBus, CSimulatorSettingsDialog::kPci);
    ASSERT_TRUE(WaitFor([this] { return pluginChecks > 0; })) << Diagnosis();
    EXPECT_EQ(Frame()->GetConnectionState(), 1);
    for (const auto& box : boxes) ADD_FAILURE() << box.caption << ": " << box.text;
}

// At connect the frame asks the simulated analyzer, protocol checker and
// statistics module for their states and logs them; the board record names
// the analyzer variant of the bus.
struct ModuleStatesCase {
    int bus;
    std::uint32_t analyzerVariant;
};

class SimulatorModuleStatesTest : public SimulatorConnectTest,
                                  public ::testing::WithParamInterface<ModuleStatesCase> {};

TEST_P(SimulatorModuleStatesTest, ConnectLogsTheModulesStates) {
    wantBus = GetParam().bus;
    ASSERT_TRUE(StartObserved());
    ASSERT_TRUE(WaitFor([this] { return Connected(); })) << Diagnosis();
    for (const char* text : {"Analyzer trace empty", "Protocol Checker disabled", "Statistics sampling halted"})
        ASSERT_TRUE(WaitFor([this, text] { return LogText().find(text) != std::string::npos; })) << text << "\n"
                                                                                                     << Diagnosis();
    EXPECT_EQ(LogText().find("violations found"), std::string::npos) << LogText();
    EXPECT_EQ(chosenBus, GetParam().bus);
    HwInfo_T record;
    Frame()->GetHwInfo(record);
    EXPECT_EQ(record.mainImageIdentity, GetParam().analyzerVariant);
    EXPECT_EQ(Frame()->GetAnalyzerState(), 0);
    EXPECT_EQ(Frame()->GetProtocolCheckerState(), 2);
}

// PCI Express in the simulator settings starts the XMC simulator library:
// the plug-in check passes its record and the frame logs its link, analyzer
// and statistics state.
TEST_F(SimulatorConnectTest, PciExpressStartsTheXmcSimulator) {
    wantBus = CSimulatorSettingsDialog::kPcie;
    ASSERT_TRUE(StartObserved());
    ASSERT_TRUE(Frame()->GetDispatcher()->IsSimulatorLoaded(CCommDispatcher::kSimulator27x));
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 1 && Sent(HOST_CMD_ANALYZER_STATUS); }))
        << Diagnosis();
    EXPECT_EQ(chosenBus, CSimulatorSettingsDialog::kPcie);
    for (const char* text : {"The Analyzer Link is Up (x4)", "Analyzer trace empty", "Statistics sampling halted"})
        ASSERT_TRUE(WaitFor([this, text] { return LogText().find(text) != std::string::npos; })) << text << "\n"
                                                                                                     << Diagnosis();
    EXPECT_EQ(Frame()->GetStatusBar()->PaneText(5).toStdString(), "Simulator PCIe");
    HwInfo_T record;
    Frame()->GetHwInfo(record);
    EXPECT_EQ(record.productType, kProductXmc);
    EXPECT_EQ(record.busType, 4);
    EXPECT_TRUE(record.capabilityFlags & kHwCapSimulator);
    ASSERT_TRUE(WaitFor([this] { return pluginChecks > 0; })) << Diagnosis();
    EXPECT_EQ(Frame()->GetConnectionState(), 1);
    EXPECT_NE(Frame()->GetCurrentImageTable(), nullptr);
    for (const auto& box : boxes) ADD_FAILURE() << box.caption << ": " << box.text;
}

INSTANTIATE_TEST_SUITE_P(Buses, SimulatorModuleStatesTest,
                         ::testing::Values(ModuleStatesCase{CSimulatorSettingsDialog::kPci, 1},
                                           ModuleStatesCase{CSimulatorSettingsDialog::kVme, 2}));

} // namespace
