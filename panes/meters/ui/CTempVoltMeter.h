#pragma once
// The temperature and voltage bar: the instrument's latest sensor sample on
// three voltmeters and two thermometers, or as a list of every sensor. It
// checks the sample against the alarm limits (red meter, a beep, one status
// log line per new alarm, the bar brought into view), logs each sample to a
// ".tvf" file when asked, and keeps the sample as the stamp of a capture.

#include "panes/meters/TempVoltModel.h"

#include <QWidget>

#include <cstdio>
#include <functional>
#include <string>

class C3DVoltMeterCtrl;
class C3DTemperatureCtrl;
class QMenu;
class QTreeWidget;
namespace plat { class SettingsStore; }

class CTempVoltMeter : public QWidget {
    Q_OBJECT
public:
    // What the bar asks of the program around it.
    struct Host {
        std::function<meters::TempVoltStatus()> status;
        std::function<void(int kind, const std::string& text)> addStatusLog;
        std::function<void()> showBar;   // brings the bar into view
        std::function<void()> beep;      // the error sound
        std::string logFolder;           // with its trailing '/'
        // Adds the docking bar's own items to the bar's context menu.
        std::function<void(QMenu& menu)> addBarItems;
    };

    // The settings come from store under meterKey ("TempVoltMeter") and
    // sheetKey ("TempVoltPropSheet") and go back there on destruction.
    CTempVoltMeter(plat::SettingsStore& store, std::string meterKey, std::string sheetKey, Host host,
                   QWidget* parent = nullptr);
    ~CTempVoltMeter() override;

    // A sample of the instrument's sensor reply.
    void SetReadings(const meters::SensorRecord& record);
    // The held sample (a capture's stamp).
    const meters::SensorRecord& GetStamp() const { return record_; }
    // The layout for the view type, the board and the shown meters; without a
    // board the empty record is fed.
    void OnSizedOrDocked();
    void ApplyScales();
    // The options sheet; OK applies its settings.
    void OnOptions();
    // A later change of the log folder (with its trailing '/'): a log file
    // under its default name in the old folder moves on to the new one.
    void SetLogFolder(const std::string& folder);

    // Applies settings as the options sheet's OK does (the 5 V flag stays
    // while a board without 5 V is connected); previous is the log state before.
    void ApplySettings(const meters::TempVoltSettings& settings);

    const meters::TempVoltSettings& Settings() const { return settings_; }
    C3DVoltMeterCtrl* VoltMeter(int meter) const { return volts_[meter]; }   // 0..2
    C3DTemperatureCtrl* Thermometer(int meter) const { return temps_[meter - meters::kBoard]; }   // 3, 4
    QWidget* Meter(int meter) const;
    QTreeWidget* List() const { return list_; }
    int BeepCount() const { return beeps_; }
    int LayoutCount() const { return layouts_; }
    // The meter rectangles of the last layout (visible meters only).
    int VisibleMeterCount() const { return visibleCount_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    meters::TempVoltStatus Status() const;
    void UpdateList();
    void CheckAlarms(std::FILE* log);
    // Creates the log file anew with header; false (logging off) when it cannot.
    bool StartLogFile(const char* mode, const char* header);

    plat::SettingsStore& store_;
    std::string meterKey_, sheetKey_;
    Host host_;
    meters::TempVoltSettings settings_;
    meters::SensorRecord record_ = meters::NominalSensorRecord();
    meters::AlarmLatch latch_;
    C3DVoltMeterCtrl* volts_[3] = {};
    C3DTemperatureCtrl* temps_[2] = {};
    QTreeWidget* list_ = nullptr;
    int beeps_ = 0, layouts_ = 0, visibleCount_ = 0;
    bool inLayout_ = false;
};
