// The Temp and Volt pane with the 25x simulator library of the program
// folder: after connecting, the board's sensor replies show on the meters
// and in the text view; an alarm limit lowered in the options gives one
// status log line and brings the hidden pane back. The View menu's toggles
// and Full Screen work on the connected program's panes and bars.
#include "SimulatorSessionFixture.h"

#include "panes/meters/ui/C3DTemperatureCtrl.h"
#include "panes/meters/ui/C3DVoltMeterCtrl.h"
#include "panes/meters/ui/CTempVoltAlarmsPropPg.h"
#include "panes/meters/ui/CTempVoltMeter.h"
#include "panes/meters/ui/CTempVoltPropSheet.h"
#include "panes/meters/ui/CTempVoltViewsPropPg.h"
#include "uikit/DockPane.h"
#include "uikit/ToolBar.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>

namespace {

// Drives the program through one simulator session per test, by menu choices and dialog answers,
// and reads the results back from widgets and the log. The first test follows a sample from the
// bar's stamp to the meters, the list and the alarm, then checks what a disconnect leaves. The
// second flips panes one by one and compares snapshots around Full Screen. Both begin with
// StartConnected, because the checks need a connected board, and finish by waiting for connection
// state 0.
class TempVoltEndToEnd : public qbtest::SimulatorSessionFixture {
protected:
    // Works on one copy of the log, so lines added meanwhile do not disturb the count. The search
    // resumes one character after each hit, so overlapping matches count too: "aa" occurs twice in
    // "aaa".
    int Count(const std::string& text) const {
        const std::string log = Log();
        int n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    // Reads column 1 of the top-level rows in row order, so a comparison checks the order and
    // number of rows as well as their text.
    std::vector<std::string> ListValues(CTempVoltMeter* bar) const {
        std::vector<std::string> v;
        for (int i = 0; i < bar->List()->topLevelItemCount(); ++i) v.push_back(bar->List()->topLevelItem(i)->text(1).toStdString());
        return v;
    }
};

TEST_F(TempVoltEndToEnd, SimulatorReadingsOnMetersListAndAlarm) {
    ASSERT_TRUE(StartConnected());
    CTempVoltMeter* bar = Frame()->GetTempVoltMeter();
    ASSERT_NE(bar, nullptr);
    uikit::DockPane* pane = Frame()->FindDockPane(res::ID_VIEW_TEMP_VOLT);
    // Ties the pane to this bar, so the visibility checks below speak of the meters under test.
    ASSERT_EQ(pane->Content(), bar);
    // The simulator's 3.3 V sensor reads 3379 counts of 1/1024 V.
    ASSERT_TRUE(WaitFor([bar] { return meters::RawVoltage(bar->GetStamp(), meters::kVolt3_3) == 3379; }));
    EXPECT_EQ(Frame()->GetMeterStamp(), bar->GetStamp()) << "the capture stamps take the bar's sample";
    // 3379 / 1024 = 3.2998, which shows as 3.30 with two decimals.
    EXPECT_EQ(bar->VoltMeter(meters::k3_3Volt)->ValueText(), "3.30");
    EXPECT_EQ(bar->VoltMeter(meters::k5Volt)->ValueText(), "5.00");
    EXPECT_EQ(bar->VoltMeter(meters::k12Volt)->ValueText(), "12.00");
    EXPECT_FALSE(bar->VoltMeter(meters::k12Volt)->IsInactive());
    // The same temperature in Fahrenheit and Celsius: 0 C is 32 F.
    EXPECT_EQ(bar->Thermometer(meters::kBoard)->ValueText(), "32 / 0");
    EXPECT_EQ(bar->VisibleMeterCount(), 5);

    // The text view, chosen on the Views page, and a 12 V limit lowered to 11.5.
    modalAnswer = [](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CTempVoltPropSheet*>(&dialog);
        // A dialog other than the property sheet is cancelled, so it cannot hold up the test.
        if (!sheet) return QDialog::Rejected;
        sheet->ViewsPage().TextRadio()->click();
        sheet->AlarmsPage().HighEdit(2)->setText("11.5");
        // setText does not emit editingFinished, so the signal is sent by hand, as leaving the
        // field would do.
        emit sheet->AlarmsPage().HighEdit(2)->editingFinished();
        sheet->OkButton()->click();
        // The result is read after the click, when the sheet has taken OK.
        return sheet->result();
    };
    // The pane hidden through the View menu first.
    ASSERT_TRUE(ChooseMenu({"View", "Voltage and Temperature"}));
    // The pane must be hidden here, or its being visible below would prove nothing about the
    // alarm.
    ASSERT_FALSE(pane->isVisible());
    // The answer above is given during this call, so the text view and the new limit are in force
    // when it returns.
    ASSERT_TRUE(Frame()->ExecuteCommand(34084));
    EXPECT_TRUE(pane->isVisible()) << "the alarm brings the pane back";
    // The reading of 12.00 lies above the lowered limit of 11.5, so the alarm is raised without
    // any change in the simulated voltage.
    EXPECT_EQ(Count("12V Alarm : 12.00V"), 1);
    EXPECT_EQ(bar->VoltMeter(meters::k12Volt)->GetNeedleColor(), 0x000000FFu);
    EXPECT_TRUE(bar->List()->isVisible());
    // The count is taken first because the alarm may have beeped already; two more beeps show that
    // it goes on.
    const int beeps = bar->BeepCount();
    ASSERT_TRUE(WaitFor([bar, beeps] { return bar->BeepCount() >= beeps + 2; })) << "a beep per sample";
    EXPECT_EQ(Count("12V Alarm : 12.00V"), 1) << "reported once while it lasts";
    EXPECT_EQ(ListValues(bar), (std::vector<std::string>{"3.30V", "5.00V", "12.00V", "32F / 0C", "32F / 0C"}));

    Frame()->DisconnectDevice();
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 0; }));
    // The five rows stay in the list and only their values are replaced.
    EXPECT_EQ(ListValues(bar), std::vector<std::string>(5, "Not Connected"));
    // The needle has left the alarm colour checked above.
    EXPECT_EQ(bar->VoltMeter(meters::k12Volt)->GetNeedleColor(), 0x00A80000u);
}

TEST_F(TempVoltEndToEnd, ViewTogglesAndFullScreen) {
    ASSERT_TRUE(StartConnected());
    // The captions are the menu path's last step and must match the menu text; the ids find the
    // panes that should follow.
    const std::pair<const char*, res::Id> toggles[] = {
        {"Workspace", res::ID_VIEW_WORKSPACE},
        {"Status Log", res::ID_VIEW_STATUS_LOG},
        {"Packet Details", res::ID_VIEW_PACKET_DETAILS},
        {"Packet Distribution", res::IDC_PACKET_DISTRIBUTION_PANE},
        {"Bus/Link Utilization Meter", res::ID_VIEW_BUS_UTILIZATION},
        {"Bus Devices", res::ID_VIEW_BUS_DEVICES},
        {"Voltage and Temperature", res::ID_VIEW_TEMP_VOLT},
        {"IPMI Log", res::ID_VIEW_IPMI_LOG},
    };
    for (const auto& [caption, id] : toggles) {
        uikit::DockPane* pane = Frame()->FindDockPane(id);
        ASSERT_NE(pane, nullptr) << caption;
        // The starting state is read, not assumed, so the loop works for panes that begin shown or
        // hidden.
        const bool before = pane->isVisible();
        ASSERT_TRUE(ChooseMenu({"View", caption})) << caption;
        EXPECT_NE(pane->isVisible(), before) << caption;
        // The menu is not really opened here, so its signal is emitted by hand to let the check
        // marks be refreshed before they are read.
        emit MenuItem({"View"})->menu()->aboutToShow();
        EXPECT_EQ(MenuItem({"View", caption})->isChecked(), pane->isVisible()) << caption;
        // The second choice puts the pane back, so later rounds and the Full Screen part start
        // from the same layout.
        ASSERT_TRUE(ChooseMenu({"View", caption})) << caption;
        EXPECT_EQ(pane->isVisible(), before) << caption;
    }

    // Full Screen and back: panes, bars and the status bar as they were.
    std::vector<bool> panes, bars;
    // Visibility is kept by position, so the lists taken afterwards must run over the panes and
    // bars in the same order.
    for (uikit::DockPane* p : Frame()->DockPanes()) panes.push_back(p->isVisible());
    for (uikit::ToolBar* b : Frame()->ToolBars()) bars.push_back(b->isVisible());
    ASSERT_TRUE(Frame()->ActiveChildFrame());
    ASSERT_TRUE(ChooseMenu({"View", "Full Screen"}));
    ASSERT_TRUE(Frame()->IsFullScreen());
    for (uikit::DockPane* p : Frame()->DockPanes()) EXPECT_FALSE(p->isVisible()) << p->windowTitle().toStdString();
    for (uikit::ToolBar* b : Frame()->ToolBars()) EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(Frame()->GetStatusBar()->isVisible());
    ASSERT_TRUE(ChooseMenu({"View", "Full Screen"}));
    EXPECT_FALSE(Frame()->IsFullScreen());
    std::vector<bool> panesAfter, barsAfter;
    for (uikit::DockPane* p : Frame()->DockPanes()) panesAfter.push_back(p->isVisible());
    for (uikit::ToolBar* b : Frame()->ToolBars()) barsAfter.push_back(b->isVisible());
    EXPECT_EQ(panesAfter, panes);
    EXPECT_EQ(barsAfter, bars);
    EXPECT_TRUE(Frame()->GetStatusBar()->isVisible());
    Frame()->DisconnectDevice();
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 0; }));
}

} // namespace
