#pragma once
// The program with a simulator plug-in of the program folder: the connect
// sheet takes the loopback simulator, its settings dialog the bus chosen,
// and the run commands the program sends are recorded.

#include "app/ui/AppFixture.h"
#include "app/ui/QuestionAnswerer.h"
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
#include "trace/parallel/ui/CTraceDoc.h"
#include "uikit/DocTemplate.h"
#include "uikit/StatusBar.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>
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
    // How often the status log holds text.
    std::size_t LogCount(const std::string& text) const {
        const std::string log = Log();
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    // The current traces (not opened from a file).
    std::vector<CTraceDoc*> CurrentTraces() const {
        std::vector<CTraceDoc*> docs;
        for (const auto& d : app->GetDocTemplate(res::IDR_TRACE)->Documents())
            if (auto* doc = dynamic_cast<CTraceDoc*>(d.get()); doc && doc->GetPathName().empty()) docs.push_back(doc);
        return docs;
    }
    // With a whole capture in the current trace window (one is made when
    // none is there), the menu item at restart makes the board restart (its
    // dialogs answered by modalAnswer); the question whether to save the
    // capture, a real box, is answered with button once the board is back
    // and has told its analyzer's state. It shows once, and its answer holds.
    void RestartWithAWholeCapture(QMessageBox::StandardButton button, const std::vector<std::string>& restart) {
        if (CurrentTraces().empty()) {
            ASSERT_TRUE(ChooseMenu({"Control", "Run", "Analyzer"})) << Frame()->DisabledReason(res::ID_RUN_ANALYZER);
            ASSERT_TRUE(WaitFor([&] { return CurrentTraces().size() == 1 && CurrentTraces()[0]->GetTrace().IsComplete(); }))
                << Log();
        }
        const std::size_t restored = LogCount("Connection reestablished");
        const std::size_t states = LogCount("Analyzer trace empty");
        uikit::SetMessageBoxResponder({});   // the real boxes from here
        QuestionAnswerer answerer("Save changes to ", {}, button);
        answerer.ready = [&] {
            return LogCount("Connection reestablished") > restored && LogCount("Analyzer trace empty") > states;
        };
        ASSERT_TRUE(ChooseMenu(restart));
        const bool back = WaitFor([&] { return answerer.answered() && LogCount("Connection reestablished") > restored; });
        AnswerMessageBoxes();
        ASSERT_TRUE(back) << Log();
        ASSERT_EQ(answerer.Questions().size(), 1u);
        EXPECT_EQ(answerer.Questions()[0].rfind("Save changes to Current Trace - ", 0), 0u) << answerer.Questions()[0];
        EXPECT_EQ(answerer.mostAtOnce, 1u);
        EXPECT_EQ(CurrentTraces().size(), button == QMessageBox::Cancel ? 1u : 0u);
        EXPECT_EQ(Frame()->GetConnectionState(), 1);
    }

    // The link breaks as a pulled cable breaks it: the program's end of its
    // connection to the board's port is shut down.
    int BreakTheLink() const {
        int broken = 0;
        DIR* fds = ::opendir("/proc/self/fd");
        if (!fds) return 0;
        while (dirent* e = ::readdir(fds)) {
            const int fd = std::atoi(e->d_name);
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            if (fd <= 2 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
            if (peer.sin_family == AF_INET && ntohs(peer.sin_port) == ports.hostLink) {
                ::shutdown(fd, SHUT_RDWR);
                ++broken;
            }
        }
        ::closedir(fds);
        return broken;
    }

    int busChoice = CSimulatorSettingsDialog::kPci;
    PrivateSimulatorPorts ports;   // ports.hostLink: the simulator's host link port
    std::vector<SentMessage> sent;
};

} // namespace qbtest
