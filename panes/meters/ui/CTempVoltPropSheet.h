#pragma once
// "Temperature and Volt Meter Options": the Views, scale, Alarms and Log
// pages over a copy of the bar's settings, without Help and Apply.

#include "panes/meters/TempVoltModel.h"
#include "uikit/PropertySheet.h"

class CTempVoltViewsPropPg;
class CTempVoltAlarmsPropPg;
class CTempVoltLogPropPg;

class CTempVoltPropSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    CTempVoltPropSheet(const meters::TempVoltSettings& settings, const meters::TempVoltStatus& status,
                       const std::string& logFolder, QWidget* parent = nullptr);
    // Keeps its size and page under key of store.
    void KeepState(plat::SettingsStore& store, const std::string& key) { SetStateKey(store, key); }

    // Runs the sheet modally; true on OK (Result() then holds the choice).
    bool Run();
    meters::TempVoltSettings Result() const;

    CTempVoltViewsPropPg& ViewsPage() const { return *views_; }
    CTempVoltAlarmsPropPg& ScalesPage() const { return *scales_; }
    CTempVoltAlarmsPropPg& AlarmsPage() const { return *alarms_; }
    CTempVoltLogPropPg& LogPage() const { return *log_; }

    // The "Error" box of a log file that cannot be created.
    static void ReportLogError(QWidget* parent, const std::string& fileName, int error);

private:
    meters::TempVoltSettings settings_;
    CTempVoltViewsPropPg* views_;
    CTempVoltAlarmsPropPg* scales_;
    CTempVoltAlarmsPropPg* alarms_;
    CTempVoltLogPropPg* log_;
};
