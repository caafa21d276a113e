#pragma once
// The Devices page: every device of the table, one check box per row; the
// checked row is the device to connect when the sheet ends with OK.

#include "comm/ui/DeviceListPage.h"

#include <cstdint>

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

protected:
    void OnHostNamesChanged() override;

private:
    void FillRows();
    void SetRowTexts(int row);
    void OnItemChanged(QTreeWidgetItem* item, int column);

    int checkedRow_ = -1;
    std::uint16_t chosen_ = 0xFFFF;
    bool takeConnected_ = true;
    bool updating_ = false;
};
