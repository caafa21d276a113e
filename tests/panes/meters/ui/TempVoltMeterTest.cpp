// The voltmeter, the thermometer, the temperature and voltage bar and its
// options sheet offscreen, through their widgets.

#include "panes/meters/ui/C3DTemperatureCtrl.h"
#include "panes/meters/ui/C3DVoltMeterCtrl.h"
#include "panes/meters/ui/CTempVoltAlarmsPropPg.h"
#include "panes/meters/ui/CTempVoltLogPropPg.h"
#include "panes/meters/ui/CTempVoltMeter.h"
#include "panes/meters/ui/CTempVoltPropSheet.h"
#include "panes/meters/ui/CTempVoltViewsPropPg.h"

#include "platform/SettingsStore.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace meters;

namespace {

TEST(VoltMeter, ValueTexts) {
    bool connected = true;
    C3DVoltMeterCtrl meter;
    // connected is captured by reference, so flipping it changes the next ValueText without a new
    // source or value.
    meter.SetStatusSource([&] { return MeterStatus{connected ? 1 : 0}; });
    meter.SetValue(0.1);
    EXPECT_EQ(meter.ValueText(), "0.100");
    // The limit is compared with the raw value, not the rounded text: 0.0999 would print as 0.100
    // with three decimals, yet it reads "No Power", while 0.1 itself is still shown.
    meter.SetValue(0.0999);
    EXPECT_EQ(meter.ValueText(), "No Power");
    connected = false;
    EXPECT_EQ(meter.ValueText(), "Not Connected");
    meter.SetValue(3.3);
    EXPECT_EQ(meter.ValueText(), "3.300") << "a reading shows even while not connected";
    EXPECT_DOUBLE_EQ(meter.GetMinimum(), -5.0);
    EXPECT_DOUBLE_EQ(meter.GetMaximum(), 5.0);
}

TEST(Thermometer, ValueTextsScaleAndColumn) {
    C3DTemperatureCtrl t;
    t.resize(120, 300);
    t.SetValue(0.0);
    // The text is Fahrenheit first, then Celsius. Zero is a real reading here, and -1 is the one
    // that stands for a missing probe.
    EXPECT_EQ(t.ValueText(), "32.000 / 0.000");
    t.SetValue(-1.0);
    EXPECT_EQ(t.ValueText(), "No Probe");
    // The value is still -1, so this shows that a missing connection takes precedence over "No
    // Probe".
    t.SetStatusSource([] { return MeterStatus{0}; });
    EXPECT_EQ(t.ValueText(), "Not Connected");
    t.grab();
    EXPECT_EQ(t.CelsiusLabels(), (std::vector<std::string>{"0", "25", "50", "75", "100"}));
    // Each label is its Celsius neighbour converted: 25 * 9 / 5 + 32 = 77.
    EXPECT_EQ(t.FahrenheitLabels(), (std::vector<std::string>{"32", "77", "122", "167", "212"}));
    const QRect tube = t.Tube();
    const int tw = tube.width();
    // The column's room is the tube less a quarter of its width on every side, in whole pixels: a
    // tube 22 wide loses 5 at each edge.
    const QRect inner = tube.adjusted(tw / 4, tw / 4, -(tw / 4), -(tw / 4));
    t.SetValue(150);
    EXPECT_EQ(t.Column(), inner) << "above the maximum: the whole inner tube";
    t.SetValue(-30);
    EXPECT_EQ(t.Column().height(), 0) << "below the minimum: empty";
    t.SetValue(50);
    // 50 is the middle of the 0 to 100 scale, so half the inner height is filled. One pixel is
    // allowed for rounding.
    EXPECT_NEAR(t.Column().height(), inner.height() / 2, 1);
}

TEST(Thermometer, ResizeRebuildsOnceSetValueNever) {
    C3DTemperatureCtrl t;
    t.resize(100, 200);
    t.grab();
    // A baseline is kept instead of a fixed number, so the test depends only on what later calls
    // add.
    const int builds = t.BackgroundBuilds();
    for (int k = 0; k < 20; ++k) {
        t.SetValue(k);
        t.grab();
    }
    EXPECT_EQ(t.BackgroundBuilds(), builds);
    t.resize(140, 220);
    t.grab();
    t.grab();
    EXPECT_EQ(t.BackgroundBuilds(), builds + 1);
    C3DVoltMeterCtrl m;
    m.resize(150, 150);
    m.grab();
    const int mb = m.BackgroundBuilds();
    for (int k = 0; k < 20; ++k) {
        m.SetValue(k * 0.1);
        m.grab();
    }
    EXPECT_EQ(m.BackgroundBuilds(), mb);
    m.resize(160, 150);
    m.grab();
    m.grab();
    EXPECT_EQ(m.BackgroundBuilds(), mb + 1);
}

// A bar with its own settings file and a host the test controls.
class TempVoltBar : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes that run at the same time from
    // sharing settings and logs. Message boxes are recorded and answered with OK, so none waits
    // for a user.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("qb-tempvoltbar-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        store_ = std::make_unique<plat::SettingsStore>((dir_ / "settings.ini").string());
        previousBox_ = uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes_.push_back(r);
            return uikit::IDOK;
        });
    }
    void TearDown() override {
        // The bar goes first, while the store it was built on, the box responder and the folder
        // with its log are all still there. The store goes before the folder that holds its
        // settings file.
        bar_.reset();
        uikit::SetMessageBoxResponder(previousBox_);
        uikit::SetModalResponder({});
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    // The bar is built at the first call, so a test can set status_ or the store beforehand and
    // have the bar start with them. After bar_.reset() the next call builds a new bar on the same
    // store, which is how a restart is played.
    CTempVoltMeter& Bar() {
        if (!bar_) {
            CTempVoltMeter::Host host;
            host.status = [this] { return status_; };
            host.addStatusLog = [this](int kind, const std::string& text) { log_.push_back({kind, text}); };
            host.showBar = [this] { ++shown_; };
            host.logFolder = dir_.string() + "/";
            bar_ = std::make_unique<CTempVoltMeter>(*store_, "M", "S", std::move(host));
            bar_->resize(600, 150);
            bar_->show();
        }
        return *bar_;
    }
    // Voltages are given in units of 1/1024 V: 3379 is 3.2998 V, 5120 is 5 V, 12288 is 12 V.
    // Temperatures are whole degrees Celsius in one byte each.
    static SensorRecord Sample(std::uint16_t v33 = 3379, std::uint16_t v5 = 5120, std::uint16_t v12 = 12288,
                               int board = 35, int ext = 40) {
        SensorRecord r = EmptySensorRecord();
        const std::pair<std::size_t, std::uint16_t> volts[] = {{kVolt3_3, v33}, {kVolt5, v5}, {kVolt12, v12}};
        for (const auto& [o, v] : volts) {
            // Low byte first: 3379 is 0x0D33, stored as 0x33 and then 0x0D.
            r[o] = v & 0xFF;
            r[o + 1] = v >> 8;
        }
        r[kSensorA] = 20;
        r[kBoardTemp] = static_cast<std::uint8_t>(board);
        // An ext of -1 becomes the byte 0xFF, which the bar shows as "No Probe".
        r[kExtTemp] = static_cast<std::uint8_t>(ext);
        return r;
    }
    std::string ReadLog() const {
        // Binary mode keeps the CR LF ends for the comparisons. A file that does not exist reads
        // as an empty string.
        std::ifstream in(dir_ / "log.tvf", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> ListValues() const {
        std::vector<std::string> v;
        // Column 1 holds the value. This uses bar_ directly, so Bar() must have been called
        // before.
        for (int i = 0; i < bar_->List()->topLevelItemCount(); ++i) v.push_back(bar_->List()->topLevelItem(i)->text(1).toStdString());
        return v;
    }

    std::filesystem::path dir_;
    std::unique_ptr<plat::SettingsStore> store_;
    TempVoltStatus status_{true, false, 0, 0, false};
    std::vector<std::pair<int, std::string>> log_;
    std::vector<uikit::MessageBoxRequest> boxes_;
    uikit::MessageBoxResponder previousBox_;
    int shown_ = 0;
    // Declared last and so destroyed first, before the members that its host callbacks write to.
    std::unique_ptr<CTempVoltMeter> bar_;
};

TEST_F(TempVoltBar, SampleShowsOnMetersAndList) {
    Bar().SetReadings(Sample());
    EXPECT_NEAR(Bar().VoltMeter(k3_3Volt)->GetValue(), 3.2998, 1e-3);
    EXPECT_EQ(Bar().VoltMeter(k3_3Volt)->ValueText(), "3.30");
    EXPECT_EQ(Bar().VoltMeter(k12Volt)->ValueText(), "12.00");
    // 35 C is 35 * 9 / 5 + 32 = 95 F.
    EXPECT_EQ(Bar().Thermometer(kBoard)->ValueText(), "95 / 35");
    EXPECT_EQ(Bar().VisibleMeterCount(), 5);
    for (int m = 0; m < kMeterCount; ++m) {
        EXPECT_TRUE(Bar().Meter(m)->isVisible()) << m;
        EXPECT_EQ(Bar().Meter(m)->width(), Bar().Meter(m)->height()) << "square meters";
    }
    EXPECT_EQ(Bar().GetStamp(), Sample());
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(Bar().BeepCount(), 0);
}

TEST_F(TempVoltBar, TwelveVoltAlarmOnceRedBeepsAndRearms) {
    // 13107 / 1024 is 12.7998, shown as 12.80 V and over the 12 V limit. The same sample is sent
    // twice to separate what repeats from what happens once: the beep comes with both samples, the
    // status line and the call to show the bar only with the first.
    Bar().SetReadings(Sample(3379, 5120, 13107));
    Bar().SetReadings(Sample(3379, 5120, 13107));
    EXPECT_EQ(Bar().VoltMeter(k12Volt)->GetNeedleColor(), 0x000000FFu);
    EXPECT_EQ(Bar().BeepCount(), 2);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], (std::pair<int, std::string>{2, "12V Alarm : 12.80V"}));
    EXPECT_EQ(shown_, 1);
    Bar().SetReadings(Sample());
    // A sample back within the limits restores the needle's normal colour and arms the alarm
    // again, so the next high sample adds a second line.
    EXPECT_EQ(Bar().VoltMeter(k12Volt)->GetNeedleColor(), 0x00A80000u);
    Bar().SetReadings(Sample(3379, 5120, 13107));
    EXPECT_EQ(log_.size(), 2u) << "re-armed after 12.0 V";
}

TEST_F(TempVoltBar, TwoAlarmsOneLineAndNoProbe) {
    // The board limit defaults to 100 C: lower it through the bar's settings.
    TempVoltSettings s = Bar().Settings();
    s.alarm[kBoard] = {0, 40};
    Bar().ApplySettings(s);
    ASSERT_TRUE(log_.empty());
    // 3584 / 1024 is 3.50 V and 50 C is over the limit of 40 set above. Two alarms from one sample
    // share a single status line, joined by a comma.
    Bar().SetReadings(Sample(3584, 5120, 12288, 50, 40));
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].second, "3.3V Alarm : 3.50V, Board Temperature Alarm : 122F / 50C");

    Bar().SetReadings(Sample(3379, 5120, 12288, 35, -1));
    EXPECT_TRUE(Bar().Thermometer(kExternal)->IsInactive());
    EXPECT_EQ(Bar().Thermometer(kExternal)->ValueText(), "No Probe");
}

TEST_F(TempVoltBar, NotConnectedAndProductTypeSeven) {
    status_.connected = false;
    Bar().OnSizedOrDocked();
    EXPECT_EQ(Bar().GetStamp(), EmptySensorRecord());
    EXPECT_TRUE(Bar().Thermometer(kBoard)->IsInactive());
    EXPECT_TRUE(Bar().VoltMeter(k3_3Volt)->IsInactive());
    EXPECT_EQ(Bar().VoltMeter(k3_3Volt)->ValueText(), "Not Connected");
    TempVoltSettings text = Bar().Settings();
    text.viewType = 1;
    Bar().ApplySettings(text);
    EXPECT_TRUE(Bar().List()->isVisible());
    EXPECT_EQ(ListValues(), std::vector<std::string>(5, "Not Connected"));

    // The third field is the product type. Type 7 has no 5 V supply to show, so the list loses
    // that row at the next OnSizedOrDocked, without a new sample.
    status_ = {true, false, 7, 0, false};
    Bar().OnSizedOrDocked();
    EXPECT_EQ(Bar().List()->topLevelItemCount(), 4) << "no 5 V row";
    Bar().SetReadings(Sample());
    EXPECT_EQ(ListValues(), (std::vector<std::string>{"3.30V", "12.00V", "95F / 35C", "104F / 40C"}));
    text.viewType = 0;
    Bar().ApplySettings(text);
    // The stored flag stays set and the product type hides the meter on its own, so the user's
    // choice is not overwritten.
    ASSERT_TRUE(Bar().Settings().shown[k5Volt]);
    EXPECT_FALSE(Bar().Meter(k5Volt)->isVisible()) << "no 5 V meter even with b5Volt 1";
    EXPECT_EQ(Bar().VisibleMeterCount(), 4);
}

// "Not Connected" shows whole in each meter's value box at the bar's size:
// in a smaller font where the value font would not fit.
TEST_F(TempVoltBar, NotConnectedShowsWholeInTheValueBoxes) {
    status_.connected = false;
    Bar().OnSizedOrDocked();
    // Pending layout events are run first, so the widths below belong to the bar's settled size.
    QApplication::processEvents();
    for (int m : {k3_3Volt, k5Volt, k12Volt}) {
        C3DVoltMeterCtrl* meter = Bar().VoltMeter(m);
        ASSERT_EQ(meter->ValueText(), "Not Connected");
        (void)meter->grab();   // paints
        // Without this check a text that was never drawn, with a width of 0, would pass the
        // comparison with the room.
        EXPECT_GT(meter->ShownValueWidth(), 0) << m;
        EXPECT_LE(meter->ShownValueWidth(), meter->ValueRoom()) << m;
    }
}

TEST_F(TempVoltBar, AllHiddenDrawsNothing) {
    TempVoltSettings s = Bar().Settings();
    // This changes only the local copy; the bar follows at ApplySettings. With all five flags off,
    // the list must not appear in place of the meters either.
    for (bool& shown : s.shown) shown = false;
    Bar().ApplySettings(s);
    EXPECT_EQ(Bar().VisibleMeterCount(), 0);
    for (int m = 0; m < kMeterCount; ++m) EXPECT_FALSE(Bar().Meter(m)->isVisible());
    EXPECT_FALSE(Bar().List()->isVisible());
}

TEST_F(TempVoltBar, LogFileLinesAlarmsAndRestart) {
    // Written before the first Bar(), so the bar finds logging already on when it is built.
    store_->SetDword("S", "LogToFile", 1);
    Bar().SetReadings(Sample(3379, 5120, 13107));
    const std::string first = ReadLog();
    // rfind with position 0 matches only at the start, so this asks whether the log begins with
    // the heading. A bar that starts with logging on writes "Board Temp" here, while switching
    // logging on through the settings writes "Int Temp", as checked further down.
    EXPECT_EQ(first.rfind("Time               3.3V Power   5V Power     12V Power    Board Temp   Ext Temp\r\n", 0), 0u) << first;
    EXPECT_NE(first.find("  3.30V        5.00V        12.80V       95F / 35C    104F / 40C\r\n12V Alarm : 12.80V\r\n"),
              std::string::npos) << first;
    // A restart adds to the file.
    bar_.reset();
    // No sample follows, so the growth checked below comes from the new bar's start alone.
    Bar();
    const std::string second = ReadLog();
    EXPECT_EQ(second.rfind(first, 0), 0u) << "the last run's log is kept";
    EXPECT_GT(second.size(), first.size());

    // Logging on again in the options with the same name starts the file anew.
    TempVoltSettings s = Bar().Settings();
    // Logging has to go off and on again, because the change from off to on is what empties the
    // file. Applying settings that already have it on, as at the end, must leave the contents
    // untouched.
    s.logToFile = false;
    Bar().ApplySettings(s);
    s.logToFile = true;
    Bar().ApplySettings(s);
    EXPECT_EQ(ReadLog(), "Time               3.3V Power   5V Power     12V Power    Int Temp     Ext Temp\r\n");
    // OK with logging on and the same name leaves it alone.
    Bar().ApplySettings(s);
    EXPECT_EQ(ReadLog(), "Time               3.3V Power   5V Power     12V Power    Int Temp     Ext Temp\r\n");
}

TEST_F(TempVoltBar, UnwritableLogReportsAndSwitchesOff) {
    TempVoltSettings s = Bar().Settings();
    s.logToFile = true;
    // The folder "missing" is never created, so opening the file fails and the system's error text
    // follows the name in the box.
    s.logFileName = (dir_ / "missing" / "log.tvf").string();
    Bar().ApplySettings(s);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Error");
    EXPECT_EQ(boxes_[0].text, s.logFileName + ": No such file or directory");
    EXPECT_EQ(boxes_[0].type, uikit::MB_ICONINFORMATION);
    EXPECT_FALSE(Bar().Settings().logToFile);
    // The default of 9 tells a stored 0 from a value that was never written.
    EXPECT_EQ(store_->GetDword("S", "LogToFile", 9), 0u);
}

TEST_F(TempVoltBar, OptionsSheetThroughItsWidgets) {
    status_ = {true, false, 7, 0, false};
    Bar();
    // The responder stands in for the user: it receives the dialog, works its widgets and returns
    // the dialog's result. A dialog other than the options sheet is rejected.
    uikit::SetModalResponder([](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CTempVoltPropSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        EXPECT_EQ(sheet->windowTitle(), "Temperature and Volt Meter Options");
        EXPECT_EQ(sheet->PageCount(), 4);
        CTempVoltViewsPropPg& views = sheet->ViewsPage();
        EXPECT_FALSE(views.ShownCheck(k5Volt)->isEnabled()) << "product type 7";
        EXPECT_FALSE(views.ShownCheck(k5Volt)->isChecked());
        views.TextRadio()->click();
        EXPECT_FALSE(views.ShownCheck(k12Volt)->isEnabled());
        CTempVoltAlarmsPropPg& scales = sheet->ScalesPage();
        EXPECT_FALSE(scales.LowEdit(1)->isEnabled());
        // The scales and alarms pages are one class in two roles, told apart by their headings and
        // by this check box. isHidden is asked because isVisible is also false for a widget whose
        // page is not in front.
        EXPECT_TRUE(scales.EnableAlarms()->isHidden());
        EXPECT_EQ(scales.Heading(0)->text(), "Min Value");
        scales.LowEdit(0)->setText("1");
        scales.ResetButton()->click();
        EXPECT_EQ(scales.LowEdit(0)->text(), "3");
        EXPECT_EQ(scales.HighEdit(0)->text(), "3.6");
        EXPECT_EQ(scales.LowEdit(2)->text(), "11");
        EXPECT_EQ(scales.HighEdit(2)->text(), "13");
        CTempVoltAlarmsPropPg& alarms = sheet->AlarmsPage();
        EXPECT_EQ(alarms.Heading(1)->text(), "Greater Than");
        alarms.LowEdit(2)->setText("1");
        alarms.ResetButton()->click();
        // The default alarm limits lie 5 percent either side of the nominal voltage: 3.3 * 0.95 =
        // 3.135 and 3.3 * 1.05 = 3.465.
        EXPECT_EQ(alarms.LowEdit(0)->text(), "3.135");
        EXPECT_EQ(alarms.HighEdit(0)->text(), "3.465");
        EXPECT_EQ(alarms.LowEdit(1)->text(), "4.75");
        EXPECT_EQ(alarms.LowEdit(2)->text(), "11.4");
        EXPECT_EQ(alarms.HighEdit(2)->text(), "12.6");
        EXPECT_EQ(alarms.HighEdit(4)->text(), "212");
        // External C-high 40 under low 50.
        alarms.LowEdit(5)->setText("50");
        // setText does not emit editingFinished, so leaving the field has to be played by hand,
        // here by calling the handler and below by emitting the signal.
        alarms.OnKillFocusLimit(5, false);
        alarms.HighEdit(5)->setText("40");
        emit alarms.HighEdit(5)->editingFinished();
        // The low limit is pulled down to the new high one and the Fahrenheit pair follows: 40 C
        // is 104 F. This edit also causes the one message box checked after the sheet closes.
        EXPECT_EQ(alarms.LowEdit(5)->text(), "40");
        EXPECT_EQ(alarms.HighEdit(5)->text(), "40");
        EXPECT_EQ(alarms.LowEdit(6)->text(), "104");
        EXPECT_EQ(alarms.HighEdit(6)->text(), "104");
        // Board F-high 212 gives C-high 100; C-high 37 gives 99 F.
        alarms.HighEdit(3)->setText("37");
        emit alarms.HighEdit(3)->editingFinished();
        // 37 C is 98.6 F, rounded to 99. Going back, 212 F gives 100 C, the board limit expected
        // in the settings at the end.
        EXPECT_EQ(alarms.HighEdit(4)->text(), "99");
        alarms.HighEdit(4)->setText("212");
        emit alarms.HighEdit(4)->editingFinished();
        EXPECT_EQ(alarms.HighEdit(3)->text(), "100");
        alarms.EnableAlarms()->click();
        EXPECT_FALSE(alarms.LowEdit(0)->isEnabled());
        EXPECT_FALSE(alarms.ResetButton()->isEnabled());
        alarms.EnableAlarms()->click();
        EXPECT_FALSE(alarms.LowEdit(1)->isEnabled()) << "5 V stays off for product type 7";
        CTempVoltLogPropPg& log = sheet->LogPage();
        EXPECT_FALSE(log.FileEdit()->isEnabled());
        log.LogCheck()->click();
        EXPECT_TRUE(log.FileEdit()->isEnabled());
        // The second click switches logging off again, so that OK does not start a log file.
        log.LogCheck()->click();
        sheet->OkButton()->click();
        return sheet->result();
    });
    Bar().OnOptions();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "High value less than low value");
    EXPECT_EQ(Bar().Settings().viewType, 1);
    // The 5 V box was shown unchecked and disabled, yet OK must not take that as the user's
    // choice.
    EXPECT_TRUE(Bar().Settings().shown[k5Volt]) << "OK leaves the 5 V flag of a type 7 board";
    EXPECT_EQ(Bar().Settings().alarm[kExternal], (Limits{40, 40}));
    EXPECT_EQ(Bar().Settings().alarm[kBoard], (Limits{0, 100}));
    EXPECT_EQ(Bar().Settings().scale[k3_3Volt], (Limits{3.0, 3.6}));
    EXPECT_TRUE(Bar().List()->isVisible());
    bar_.reset();
    // Read after the bar is gone, so the values come from the store and not from the bar's memory.
    // The default of 9 would show a value that was not saved.
    EXPECT_EQ(store_->GetDword("M", "nViewType", 9), 1u);
    EXPECT_EQ(store_->GetString("M", "alarmExtTempHigh", ""), "40");
}

} // namespace
