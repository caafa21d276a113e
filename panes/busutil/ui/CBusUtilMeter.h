#pragma once
// The bus utilization pane: utilization and efficiency of the bus, or of
// each direction of a link, on needle meters or as a list of every share.
// The main frame hands it each utilization reply of the instrument.

#include "panes/busutil/BusUtilShares.h"
#include "panes/meters/MeterStatus.h"
#include "uikit/DockingMenuItems.h"

#include <QWidget>

#include <optional>
#include <string>

class C3DMeterCtrl;
class QTreeWidget;
namespace plat { class SettingsStore; }

class CBusUtilMeter : public QWidget {
    Q_OBJECT
public:
    // The view settings are read from key of store ("BusUtilMeter" values);
    // status tells the pane and its meters of the connected instrument.
    CBusUtilMeter(plat::SettingsStore& store, std::string key, meters::MeterStatusSource status,
                  QWidget* parent = nullptr);

    void OnUtilizationData(const busutil::UtilizationReply& reply);
    // The title from the board's bus type, then the arrangement again.
    void UpdateTitle();
    void ArrangeChildren();
    // The options sheet; OK applies and stores the view settings.
    void OnOptions();
    // Where the docking items of the pane's context menu go (none without).
    void SetDockingTarget(uikit::DockingMenuItems::Target target) { docking_ = std::move(target); }
    // The context menu "PopupBusUtilization" (built, not shown; goes when closed).
    QMenu* MakeContextMenu();

    bool IsConnected() const;
    bool IsHostBusDevice() const;

    // direction 0 or 1; kind 0 utilization, 1 efficiency.
    C3DMeterCtrl* Meter(int direction, int kind) const { return meters_[direction][kind]; }
    QTreeWidget* List() const { return list_; }
    const busutil::CBusUtilShares& Shares() const { return shares_; }
    const std::string& Title() const { return title_; }
    int ViewType() const { return viewType_; }
    bool ShowAll() const { return showAll_; }
    bool ShowUtilization() const { return showUtilization_; }
    bool ShowEfficiency() const { return showEfficiency_; }
    // The last reply taken and the number taken so far.
    const std::optional<busutil::UtilizationReply>& LastReply() const { return lastReply_; }
    int ReplyCount() const { return replies_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    meters::MeterStatus Status() const;
    void ResetShown(bool link, std::uint32_t colour, bool active, int directions);
    void ShowDirection(int d);
    void UpdateList();
    void SetTitle(const std::string& title);

    plat::SettingsStore& store_;
    uikit::DockingMenuItems::Target docking_;
    std::string key_;
    meters::MeterStatusSource status_;
    C3DMeterCtrl* meters_[2][2] = {};
    QTreeWidget* list_ = nullptr;
    int viewType_ = 0;
    bool showAll_ = false, showUtilization_ = true, showEfficiency_ = true;
    busutil::CBusUtilShares shares_;
    std::string title_ = "Bus Utilization";
    std::optional<busutil::UtilizationReply> lastReply_;
    int replies_ = 0;
};
