#pragma once
// The program with a simulator plug-in of the program folder: the connect
// sheet takes the loopback simulator, its settings dialog the bus chosen,
// and the run commands the program sends are recorded.

#include "app/ui/AppFixture.h"
#include "support/PrivateSimulatorPorts.h"

#include "panes/logs/ui/CStatusLog.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "comm/ui/ConnectDevicePropPage.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "comm/ui/SimulatorSettingsDialog.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "setup/ui/CSetupDoc.h"
#include "uikit/DocTemplate.h"
#include "uikit/StatusBar.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qbtest {

struct SentMessage {
    std::uint16_t command;
    std::vector<std::uint8_t> payload;
};

class SimulatorSessionFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        plat::SetProgramFolderForTesting(std::string(QB_TEST_PROGRAM_DIR) + "/");
        modalAnswer = [this](QDialog& dialog) { return AnswerConnectDialogs(dialog); };
    }
    void TearDown() override {
        if (Frame()) Frame()->SetSendObserver({});
        AppFixture::TearDown();
        plat::SetProgramFolderForTesting({});
    }
    // The connect sheet takes the loopback simulator; its settings dialog
    // simulates the bus of busChoice. Other dialogs are cancelled.
    std::optional<int> AnswerConnectDialogs(QDialog& dialog) {
        if (auto* sheet = qobject_cast<CConnectDevicPropertySheet*>(&dialog)) {
            QTreeWidget* list = sheet->DevicesPage().List();
            WaitFor([list] { return list->topLevelItemCount() > 0; });
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                if (list->topLevelItem(row)->text(0) == QStringLiteral("Simulator (127.0.0.1)"))
                    list->topLevelItem(row)->setCheckState(0, Qt::Checked);
            sheet->OkButton()->click();
            return sheet->result();
        }
        if (auto* settings = qobject_cast<CSimulatorSettingsDialog*>(&dialog)) {
            settings->busType = busChoice;
            settings->Button(busChoice)->setChecked(true);
            settings->findChild<QPushButton*>(QStringLiteral("Simulate"))->click();
            return dialog.result();
        }
        return QDialog::Rejected;
    }
    // Connected, the board's setup open and the analyzer's first state
    // reported; from then on the run commands sent are recorded.
    bool StartConnected() {
        if (!Start({})) return false;
        const bool ready = WaitFor([this] {
            return Frame()->GetConnectionState() == 1 && OnlySetup() && Log().find("Analyzer trace empty") != std::string::npos;
        });
        if (!ready) return false;
        Frame()->SetSendObserver([this](const CMessage& m) {
            const std::uint16_t c = m.GetCommand();
            if (c != HOST_CMD_RUN && c != HOST_CMD_HALT && c != HOST_CMD_ANALYZER_SETUP) return;
            sent.push_back({c, std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength())});
        });
        return true;
    }
    std::string Log() const {
        auto* log = dynamic_cast<CStatusLog*>(Frame()->GetStatusLog());
        return log ? log->toPlainText().toStdString() : std::string();
    }
    uikit::DocTemplate* Setups() const { return app->GetDocTemplate(res::IDR_SETUP); }
    CSetupDoc* OnlySetup() const {
        return Setups()->Documents().size() == 1 ? dynamic_cast<CSetupDoc*>(Setups()->Documents()[0].get()) : nullptr;
    }
    static std::vector<std::uint8_t> Mask(std::uint32_t mask) {
        std::vector<std::uint8_t> p(8, 0);
        std::memcpy(p.data(), &mask, 4);
        return p;
    }
    std::string Message() const { return Frame()->GetStatusBar()->MessageText().toStdString(); }

    int busChoice = CSimulatorSettingsDialog::kPci;
    PrivateSimulatorPorts ports;   // ports.hostLink: the simulator's host link port
    std::vector<SentMessage> sent;
};

} // namespace qbtest
