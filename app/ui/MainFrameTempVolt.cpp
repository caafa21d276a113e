// The frame's temperature and voltage bar: created in its pane, fed with the
// board's sensor replies, laid out again whenever the board comes or goes.
#include "app/ui/MainFrame.h"

#include "app/Profile.h"
#include "app/ui/Quorbit2000App.h"
#include "panes/meters/ui/CTempVoltMeter.h"
#include "uikit/DockPane.h"
#include "uikit/DockingMenuItems.h"

#include <QApplication>
#include <QMenu>

#include <cstring>

namespace {
constexpr res::Id kTempVoltOptions = 34084;   // "Temperature and Volt meter options"
} // namespace

void CMainFrame::CreateTempVoltPane(uikit::DockPane* pane) {
    meter_.Layout(false);   // laid out before any board is connected
    app::CProfile profile;
    CTempVoltMeter::Host host;
    host.status = [this] {
        meters::TempVoltStatus s;
        s.connected = connectionState_ != 0;
        s.hostExerciser = (hwInfo_.capabilityFlags & kHwCapHostExerciser) != 0;
        s.productType = hwInfo_.productType;
        s.adapterType = hwInfo_.adapterType;
        s.debugMode = debugMode_ != 0;
        return s;
    };
    host.addStatusLog = [this](int kind, const std::string& text) { AddStatusLog(kind, text); };
    host.showBar = [this] { ShowTempVoltBar(); };
    host.beep = [] { QApplication::beep(); };
    host.logFolder = app_.GetLogFolder(true);
    // The docking items go to this pane (its toggle is the context pane id).
    host.addBarItems = [this](QMenu& menu) {
        new uikit::DockingMenuItems(&menu, tempVolt_, DockingTarget(res::ID_VIEW_TEMP_VOLT));
    };
    tempVolt_ = new CTempVoltMeter(profile.Store(), profile.SectionKey("TempVoltMeter"),
                                   profile.SectionKey("TempVoltPropSheet"), std::move(host), pane);
    pane->SetContent(tempVolt_);
    OnCommand(kTempVoltOptions, [this] {
        if (tempVolt_) tempVolt_->OnOptions();
    });
}

void CMainFrame::OnTempVoltSample(const SensorReadings_T& readings) {
    if (!tempVolt_) return;
    meters::SensorRecord record;
    std::memcpy(record.data(), &readings, record.size());
    tempVolt_->SetReadings(record);
}

void CMainFrame::LayoutTempVolt() {
    if (tempVolt_) tempVolt_->OnSizedOrDocked();
}
