/*
 * Shows sensor samples as meters or as a list and turns them into alarms and log lines. A sample
 * enters through SetReadings, which keeps it in record_, updates the controls and hands the open
 * log file to CheckAlarms. OnSizedOrDocked lays out the current view and, without a board, feeds
 * an empty record through the same path. New options arrive through ApplySettings, where the order
 * of steps matters because layout, alarm check and logging all read settings_. The host's
 * callbacks are optional, and each is tested before it is called.
 */
#include "panes/meters/ui/CTempVoltMeter.h"

#include "panes/meters/MeterLayout.h"
#include "panes/meters/ui/C3DTemperatureCtrl.h"
#include "panes/meters/ui/C3DVoltMeterCtrl.h"
#include "panes/meters/ui/CTempVoltPropSheet.h"

#include "platform/SettingsStore.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <cerrno>

using namespace meters;

namespace {
constexpr std::uint32_t kBlue = 0x00A80000;
} // namespace

CTempVoltMeter::CTempVoltMeter(plat::SettingsStore& store, std::string meterKey, std::string sheetKey, Host host,
                               QWidget* parent)
    : QWidget(parent), store_(store), meterKey_(std::move(meterKey)), sheetKey_(std::move(sheetKey)),
      host_(std::move(host)) {
    // The settings are loaded first because ApplyScales and the log start at the end read them.
    // The fixed values given to the meters below stand until SetReadings replaces them.
    settings_.Load(store_, meterKey_, sheetKey_, host_.logFolder);
    const MeterStatusSource connection = [this] { return MeterStatus{Status().connected ? 1 : 0}; };
    static constexpr const char* kVoltUnits[3] = {"3.3V Power", "5V Power", "12V Power"};
    static constexpr double kVoltValues[3] = {3.3, 5, 12};
    for (int m = 0; m < 3; ++m) {
        auto* meter = new C3DVoltMeterCtrl(this);
        meter->setObjectName(QString::number(2128 + m));
        meter->SetStatusSource(connection);
        meter->SetValueDecimals(2);
        meter->SetUnits(kVoltUnits[m]);
        meter->SetValue(kVoltValues[m]);
        volts_[m] = meter;
    }
    static constexpr const char* kTempUnits[2] = {"Brd Temp", "Ext Temp"};
    static constexpr double kTempValues[2] = {35, 53};
    for (int t = 0; t < 2; ++t) {
        auto* meter = new C3DTemperatureCtrl(this);
        meter->setObjectName(QString::number(2131 + t));
        meter->SetStatusSource(connection);
        meter->SetValueDecimals(0);
        meter->SetUnits(kTempUnits[t]);
        meter->SetValue(kTempValues[t]);
        temps_[t] = meter;
    }
    list_ = new QTreeWidget(this);
    list_->setObjectName("2133");
    list_->setRootIsDecorated(false);
    list_->setColumnCount(2);
    list_->setHeaderLabels({"Temperature/Volt Meter", "Value"});
    list_->header()->resizeSection(0, 200);
    list_->header()->resizeSection(1, 100);
    list_->hide();
    ApplyScales();
    // A restart adds to the last run's log instead of erasing it.
    if (settings_.logToFile) StartLogFile("a", kLogHeaderStart);
}

CTempVoltMeter::~CTempVoltMeter() {
    settings_.Save(store_, meterKey_);
    settings_.SaveLog(store_, sheetKey_);
}

TempVoltStatus CTempVoltMeter::Status() const { return host_.status ? host_.status() : TempVoltStatus{}; }

// Meters are numbered through both arrays: 0 to 2 are the voltmeters and the thermometers start at
// kBoard, so 4 gives temps_[1]. Callers keep the index below kMeterCount.
QWidget* CTempVoltMeter::Meter(int meter) const {
    if (meter < 3) return volts_[meter];
    return temps_[meter - kBoard];
}

// Writes one header line and closes the file again, so no handle is held between samples. Mode "a"
// keeps what the file holds, "w" empties it. On failure logging is switched off in settings_, but
// storing that is left to the caller.
bool CTempVoltMeter::StartLogFile(const char* mode, const char* header) {
    std::FILE* f = std::fopen(settings_.logFileName.c_str(), mode);
    if (!f) {
        settings_.logToFile = false;
        return false;
    }
    std::fprintf(f, "%s\r\n", header);
    std::fclose(f);
    return true;
}

void CTempVoltMeter::ApplyScales() {
    for (int m = 0; m < 3; ++m) {
        const Limits& l = settings_.scale[m];
        const Limits& a = settings_.alarm[m];
        volts_[m]->SetRange(l.low, l.high);
        // The cast drops the fraction, so a limit changed by it is not whole: 3.1 becomes 3 and
        // gives one decimal, while limits of 4 and 6 give none.
        const bool fraction = a.low != static_cast<long long>(a.low) || a.high != static_cast<long long>(a.high);
        volts_[m]->SetScaleDecimals(fraction ? 1 : 0);
    }
    for (int t = 0; t < 2; ++t) {
        temps_[t]->SetRange(settings_.scale[kBoard + t].low, settings_.scale[kBoard + t].high);
        temps_[t]->SetScaleDecimals(0);
    }
}

void CTempVoltMeter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    OnSizedOrDocked();
}

void CTempVoltMeter::OnSizedOrDocked() {
    // A call that arrives while a layout is running returns at once, so it neither rebuilds the
    // list nor counts as a layout.
    if (inLayout_) return;
    inLayout_ = true;
    ++layouts_;
    const TempVoltStatus s = Status();
    if (settings_.viewType == 1) {
        list_->setGeometry(rect());
        list_->show();
        list_->clear();
        // The row names depend on the status, so the rows are rebuilt; they start with an empty
        // value column, which UpdateList then fills.
        for (const std::string& name : ListRowNames(s))
            list_->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(name), QString()}));
        UpdateList();
        for (int m = 0; m < kMeterCount; ++m) Meter(m)->hide();
        visibleCount_ = 0;
    } else {
        list_->hide();
        // Hidden meters take no slot: with all five chosen and a board without 5 V, four remain
        // and share the client area as slots 0 to 3.
        std::vector<int> visible;
        for (int m = 0; m < kMeterCount; ++m) {
            if (settings_.shown[m] && !(m == k5Volt && s.No5Volt())) visible.push_back(m);
            else Meter(m)->hide();
        }
        visibleCount_ = static_cast<int>(visible.size());
        const MeterRect client{0, 0, width(), height()};
        for (int i = 0; i < visibleCount_; ++i) {
            const MeterRect r = GetMeterRect(i, visibleCount_, client);
            QWidget* meter = Meter(visible[static_cast<std::size_t>(i)]);
            meter->setGeometry(r.left, r.top, r.Width(), r.Height());
            meter->show();
            meter->update();
        }
    }
    inLayout_ = false;
    // Without a board the last sample must not stay on display. This also replaces record_, the
    // held stamp.
    if (!s.Board()) SetReadings(EmptySensorRecord());
}

void CTempVoltMeter::UpdateList() {
    const TempVoltStatus s = Status();
    // Values are matched to rows by position, so ListValues must keep the order of ListRowNames.
    // The loop stops at the shorter of the two and does nothing before the list was first filled.
    const std::vector<std::string> values = ListValues(record_, s, settings_.viewType);
    for (int i = 0; i < list_->topLevelItemCount() && i < static_cast<int>(values.size()); ++i)
        list_->topLevelItem(i)->setText(1, QString::fromStdString(values[static_cast<std::size_t>(i)]));
}

void CTempVoltMeter::SetReadings(const SensorRecord& record) {
    record_ = record;
    static constexpr std::size_t kOffsets[3] = {kVolt3_3, kVolt5, kVolt12};
    for (int m = 0; m < 3; ++m) {
        const double v = Volts(RawVoltage(record_, kOffsets[m]));
        if (volts_[m]->IsInactive() != (v < 0.1)) volts_[m]->SetInactive(v < 0.1);
        volts_[m]->SetValue(v);
    }
    const TempVoltStatus s = Status();
    const double board = BoardTemperature(record_, s, settings_.viewType);
    const double external = Temperature(record_, kExtTemp);
    const double temps[2] = {board, external};
    for (int t = 0; t < 2; ++t) {
        // A temperature of exactly -1 makes the thermometer inactive; other negative values, such
        // as -2, count as readings.
        if (temps_[t]->IsInactive() != (temps[t] == -1)) temps_[t]->SetInactive(temps[t] == -1);
        temps_[t]->SetValue(temps[t]);
    }
    UpdateList();
    if (!s.Board()) {
        CheckAlarms(nullptr);   // back to blue, flags cleared
        return;
    }
    std::FILE* log = nullptr;
    // A failed open turns logging off, so later samples do not try again. The sample's line is
    // written before CheckAlarms adds an alarm line through the same handle.
    if (settings_.logToFile) {
        log = std::fopen(settings_.logFileName.c_str(), "a");
        if (!log) settings_.logToFile = false;
        else std::fprintf(log, "%s\r\n", LogLine(LogTimeNow(), record_, s, settings_.viewType).c_str());
    }
    CheckAlarms(log);
    if (log) std::fclose(log);
}

void CTempVoltMeter::CheckAlarms(std::FILE* log) {
    const TempVoltStatus s = Status();
    const AlarmCheck check = latch_.Check(record_, s, settings_);
    // Colours are set before the early returns below, so a meter whose alarm has ended is
    // recoloured too.
    for (int m = 0; m < 3; ++m) volts_[m]->SetNeedleColor(check.colour[m]);
    for (int t = 0; t < 2; ++t)
        if (temps_[t]->GetColumnColor() != check.colour[kBoard + t]) temps_[t]->SetColumnColor(check.colour[kBoard + t]);
    if (!check.beep) return;
    ++beeps_;
    if (host_.beep) host_.beep();
    // An alarm that is not new only beeps; a new one is also reported, brings the bar up and is
    // logged if a file was passed.
    if (!check.newAlarm) return;
    if (host_.addStatusLog) host_.addStatusLog(2, check.joined);
    if (host_.showBar) host_.showBar();
    if (log) std::fprintf(log, "%s\r\n", check.joined.c_str());
}

void CTempVoltMeter::ApplySettings(const TempVoltSettings& next) {
    const TempVoltStatus s = Status();
    // The sheet's meter view clears the 5 V box for a board without that sensor. Keeping the
    // former flag brings the meter back once another board is connected.
    const bool keep5 = settings_.shown[k5Volt];
    const bool wasLogging = settings_.logToFile;
    const std::string previousName = settings_.logFileName;
    settings_.viewType = next.viewType;
    for (int m = 0; m < kMeterCount; ++m) settings_.shown[m] = next.shown[m];
    if (s.No5Volt()) settings_.shown[k5Volt] = keep5;
    OnSizedOrDocked();
    for (int m = 0; m < kMeterCount; ++m) settings_.scale[m] = next.scale[m];
    ApplyScales();
    settings_.alarmEnabled = next.alarmEnabled;
    for (int m = 0; m < kMeterCount; ++m) settings_.alarm[m] = next.alarm[m];
    // Rechecks the held sample against the new limits at once. No file is passed, so an alarm
    // found here reaches the status log but not the log file.
    CheckAlarms(nullptr);
    settings_.logToFile = next.logToFile;
    settings_.logFileName = next.logFileName;
    settings_.SaveLog(store_, sheetKey_);
    // The file is emptied only when logging was just switched on or the name changed; otherwise
    // the running log is left alone.
    if (settings_.logToFile && (!wasLogging || settings_.logFileName != previousName)) {
        errno = 0;
        if (!StartLogFile("w", kLogHeaderOptions)) {
            // errno is copied first because the calls that follow may change it. The second
            // SaveLog stores the switch that StartLogFile has just turned off.
            const int error = errno;
            settings_.SaveLog(store_, sheetKey_);
            if (error != 0) CTempVoltPropSheet::ReportLogError(this, settings_.logFileName, error);
        }
    }
}

void CTempVoltMeter::SetLogFolder(const std::string& folder) {
    if (folder.empty()) return;
    // The old default is built before the folder changes. Only a name equal to it moves; one
    // chosen by the user stays.
    const std::string oldDefault = host_.logFolder + kDefaultLogFileName;
    host_.logFolder = folder;
    if (settings_.logFileName != oldDefault) return;
    settings_.logFileName = folder + kDefaultLogFileName;
    settings_.SaveLog(store_, sheetKey_);
    if (settings_.logToFile) StartLogFile("a", kLogHeaderStart);
}

void CTempVoltMeter::OnOptions() {
    CTempVoltPropSheet sheet(settings_, Status(), host_.logFolder, this);
    sheet.KeepState(store_, sheetKey_);
    if (sheet.Run()) ApplySettings(sheet.Result());
}

void CTempVoltMeter::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Options..."), this, [this] { OnOptions(); });
    if (host_.addBarItems) host_.addBarItems(menu);
    menu.exec(event->globalPos());
}
