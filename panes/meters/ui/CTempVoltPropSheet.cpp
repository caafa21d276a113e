/*
 * Gathers four pages over a private copy of the settings. The constructor loads each page from
 * that copy, Run shows the sheet, and Result collects what the pages then hold. The caller's
 * settings are never written, so cancelling needs no undo.
 */
#include "panes/meters/ui/CTempVoltPropSheet.h"

#include "panes/meters/ui/CTempVoltAlarmsPropPg.h"
#include "panes/meters/ui/CTempVoltLogPropPg.h"
#include "panes/meters/ui/CTempVoltViewsPropPg.h"

#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <cstring>

CTempVoltPropSheet::CTempVoltPropSheet(const meters::TempVoltSettings& settings, const meters::TempVoltStatus& status,
                                       const std::string& logFolder, QWidget* parent)
    : uikit::PropertySheet("Temperature and Volt Meter Options", parent), settings_(settings) {
    const bool no5Volt = status.No5Volt();
    views_ = new CTempVoltViewsPropPg(no5Volt, this);
    // One class serves both the scale and the alarm page; the first argument selects which.
    scales_ = new CTempVoltAlarmsPropPg(CTempVoltAlarmsPropPg::kScales, no5Volt, this);
    alarms_ = new CTempVoltAlarmsPropPg(CTempVoltAlarmsPropPg::kAlarms, no5Volt, this);
    log_ = new CTempVoltLogPropPg(logFolder, this);
    AddPage(views_);
    AddPage(scales_);
    AddPage(alarms_);
    AddPage(log_);
    views_->Load(settings_);
    scales_->Load(settings_);
    alarms_->Load(settings_);
    log_->Load(settings_);
}

bool CTempVoltPropSheet::Run() { return uikit::RunModal(*this) == QDialog::Accepted; }

meters::TempVoltSettings CTempVoltPropSheet::Result() const {
    // Starting from the copy keeps the value of any field that no page writes.
    meters::TempVoltSettings s = settings_;
    views_->Save(s);
    scales_->Save(s);
    alarms_->Save(s);
    log_->Save(s);
    return s;
}

// error is an errno value that the caller saved right after the failure, since strerror only
// translates the number it is given.
void CTempVoltPropSheet::ReportLogError(QWidget* parent, const std::string& fileName, int error) {
    uikit::MessageBox(fileName + ": " + std::strerror(error), "Error", uikit::MB_ICONINFORMATION, parent);
}
