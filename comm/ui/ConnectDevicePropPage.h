#pragma once
// The Devices page: every device of the table, one check box per row; the
// checked row is the device to connect when the sheet ends with OK.

#include "comm/ui/DeviceListPage.h"

#include <cstdint>
#include <string>

class QLabel;

class CConnectDevicePropPage : public CDeviceListPage {
    Q_OBJECT
public:
    explicit CConnectDevicePropPage(CConnectDevicPropertySheet& sheet);

    std::uint16_t GetChosenDevice() const { return chosen_; }
    int GetCheckedRow() const { return checkedRow_; }
    // The refresh as a queued request to the page itself.
    void PostRefresh();
    void Refresh();

    void OnSetActive() override;
    bool OnKillActive() override;

    // Device of a row by its cell texts; kNoId when none.
    std::uint16_t RowToDevice(int row) const;
    int DeviceToRow(std::uint16_t id) const;
    // Why the last connects failed, one line per device; hidden when none did.
    QLabel* FailureText() const { return failureText_; }

protected:
    void OnHostNamesChanged() override;

private:
    void FillRows();
    void SetRowTexts(int row);
    void OnItemChanged(QTreeWidgetItem* item, int column);

    // The entry's reason of its last failed connect; "" none (or connected).
    std::string FailureOf(const CScanInfo& device) const;

    QLabel* failureText_ = nullptr;
    int checkedRow_ = -1;
    std::uint16_t chosen_ = 0xFFFF;
    bool takeConnected_ = true;
    bool updating_ = false;
};
