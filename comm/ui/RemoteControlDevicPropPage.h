#pragma once
// The Remote Control page: the network instruments that another host holds;
// Release asks that host to give one up.

#include "comm/ui/DeviceListPage.h"

#include <cstdint>

class QPushButton;

class CRemoteControlDevicPropPage : public CDeviceListPage {
    Q_OBJECT
public:
    explicit CRemoteControlDevicPropPage(CConnectDevicPropertySheet& sheet);

    void Refresh();
    void OnSetActive() override;
    void OnRelease();

    std::uint16_t GetSelectedDevice() const { return selected_; }
    QPushButton* ReleaseButton() const { return release_; }

protected:
    void OnHostNamesChanged() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeSelection();
    void SetRowTexts(int row);

    QPushButton* release_;
    std::uint16_t selected_ = 0xFFFF;
};
