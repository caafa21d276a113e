#pragma once
// The instrument's network connection: DHCP or static addresses, APIPA,
// link speed, connection port, the MAC and the DHCP lease.

#include "comm/HwOptionsRules.h"
#include "uikit/PropertyPage.h"

#include <array>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace uikit { class IpAddressEdit; }

class CHWOptionNetworkConnectionPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CHWOptionNetworkConnectionPropPg(QWidget* parent = nullptr);

    hwoptions::Network network;   // in and out

    void Fill();
    void Collect();
    // "&View DHCP IP data...": the lease in a box.
    void ViewDhcpData();
    static std::string DhcpDataText(const hwoptions::Network& network);

    QButtonGroup* AddressingButtons() const { return addressing_; }
    QCheckBox* ApipaBox() const { return apipa_; }
    uikit::IpAddressEdit* AddressEdit(int n) const { return edits_[static_cast<std::size_t>(n)]; }
    QComboBox* LinkSpeedList() const { return speed_; }
    QLineEdit* PortEdit() const { return port_; }
    QLabel* MacText() const { return mac_; }
    QPushButton* DhcpButton() const { return dhcp_; }

private:
    void EnableAddressing();

    QButtonGroup* addressing_;
    QCheckBox* apipa_;
    std::array<QLabel*, 3> labels_{};
    std::array<uikit::IpAddressEdit*, 3> edits_{};
    QComboBox* speed_;
    QLineEdit* port_;
    QLabel* mac_;
    QPushButton* dhcp_;
};
