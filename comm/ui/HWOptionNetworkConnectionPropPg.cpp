/*
 * Shows the instrument's network settings and reads the edited ones back into `network`. Fill
 * copies the record into the controls, the addressing buttons then decide which of them are
 * enabled, and Collect writes the result back. The MAC and the DHCP lease are only shown, so
 * Collect leaves them alone. The address edits work with one 32-bit number while the record holds
 * four octets, and the helpers at the top convert between the two.
 */
#include "comm/ui/HWOptionNetworkConnectionPropPg.h"

#include "comm/ui/HwOptionRadios.h"
#include "uikit/IpAddressEdit.h"
#include "uikit/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {
// Puts octet 0 in the top byte: 10, 0, 0, 5 gives 0x0A000005. The casts come before the shifts
// because an octet of 128 or more, shifted by 24 as an int, would reach the sign bit.
std::uint32_t HostOrder(const hwoptions::Ipv4& ip) {
    return static_cast<std::uint32_t>(ip[0]) << 24 | static_cast<std::uint32_t>(ip[1]) << 16 |
           static_cast<std::uint32_t>(ip[2]) << 8 | ip[3];
}
// The reverse of HostOrder: each cast keeps the low 8 bits of the shifted value, so 0x0A000005
// gives 10, 0, 0, 5 again.
hwoptions::Ipv4 NetworkOrder(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}
std::string Dotted(const hwoptions::Ipv4& ip) {
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." + std::to_string(ip[3]);
}
}  // namespace

CHWOptionNetworkConnectionPropPg::CHWOptionNetworkConnectionPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Network Connection"), parent) {
    setObjectName(QStringLiteral("HWOptionNetworkConnectionPropPg"));
    auto* layout = new QVBoxLayout(this);
    addressing_ = commui::AddRadioGroup(this, layout, QStringLiteral("IP Address"), QStringLiteral("Addressing"),
                                        {"Obtain an IP address automatically (&DHCP)", "U&se the following IP address"});
    apipa_ = new QCheckBox(QStringLiteral("Enable &APIPA (automatic private IP addressing)"), this);
    apipa_->setObjectName(QStringLiteral("Apipa"));
    layout->addWidget(apipa_);
    auto* form = new QFormLayout;
    const char* labels[3] = {"&IP Address:", "S&ubnet Mask:", "Default &Gateway:"};
    // Index 0 is the address, 1 the mask and 2 the gateway. Fill and Collect list the record's
    // fields in this same order, so the three places must change together.
    for (std::size_t n = 0; n < 3; ++n) {
        labels_[n] = new QLabel(QString::fromUtf8(labels[n]), this);
        edits_[n] = new uikit::IpAddressEdit(this);
        edits_[n]->setObjectName(QStringLiteral("Address%1").arg(n));
        labels_[n]->setBuddy(edits_[n]);
        form->addRow(labels_[n], edits_[n]);
    }
    speed_ = new QComboBox(this);
    speed_->setObjectName(QStringLiteral("LinkSpeed"));
    // The position in the list is the value kept in network.linkSpeed: 2 is 100Mbps / Half Duplex.
    // Reordering the items would change the meaning of stored values.
    for (const char* t : {"Auto Detect", "100Mbps / Full Duplex", "100Mbps / Half Duplex", "10Mbps / Full Duplex",
                          "10Mbps / Half Duplex"})
        speed_->addItem(QString::fromUtf8(t));
    form->addRow(QStringLiteral("&Link Speed:"), speed_);
    port_ = new QLineEdit(this);
    port_->setObjectName(QStringLiteral("Port"));
    form->addRow(QStringLiteral("Connection &Port:"), port_);
    mac_ = new QLabel(this);
    mac_->setObjectName(QStringLiteral("Mac"));
    form->addRow(QStringLiteral("MAC Address:"), mac_);
    layout->addLayout(form);
    dhcp_ = new QPushButton(QStringLiteral("&View DHCP IP data..."), this);
    dhcp_->setObjectName(QStringLiteral("ViewDhcp"));
    layout->addWidget(dhcp_);
    layout->addStretch();
    connect(addressing_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) EnableAddressing();
    });
    connect(dhcp_, &QPushButton::clicked, this, &CHWOptionNetworkConnectionPropPg::ViewDhcpData);
}

void CHWOptionNetworkConnectionPropPg::Fill() {
    commui::SetRadioIndex(addressing_, network.staticAddressing ? 1 : 0);
    apipa_->setChecked(network.apipa);
    const hwoptions::Ipv4* ips[3] = {&network.address, &network.mask, &network.gateway};
    for (std::size_t n = 0; n < 3; ++n) edits_[n]->SetAddress(HostOrder(*ips[n]));
    speed_->setCurrentIndex(network.linkSpeed);
    port_->setText(QString::number(network.port));
    const auto& m = network.mac;
    // Six two-digit groups and five colons take 17 characters, plus the terminator.
    char mac[32];
    std::snprintf(mac, sizeof mac, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    mac_->setText(QString::fromLatin1(mac));
    // Follows the stored setting and not the buttons: picking the other addressing mode leaves
    // this button as it is until the next Fill.
    dhcp_->setEnabled(!network.staticAddressing);
    // Called directly because a radio button that was already checked sends no toggle.
    EnableAddressing();
}

// Grays the three addresses under DHCP and the APIPA check under static addressing. The values
// stay in the grayed controls, and Collect reads them whichever mode is picked.
void CHWOptionNetworkConnectionPropPg::EnableAddressing() {
    const bool manual = addressing_->checkedId() == 1;
    for (std::size_t n = 0; n < 3; ++n) {
        labels_[n]->setEnabled(manual);
        edits_[n]->setEnabled(manual);
    }
    apipa_->setEnabled(!manual);
}

void CHWOptionNetworkConnectionPropPg::Collect() {
    network.staticAddressing = addressing_->checkedId() == 1;
    network.apipa = apipa_->isChecked();
    hwoptions::Ipv4* ips[3] = {&network.address, &network.mask, &network.gateway};
    for (std::size_t n = 0; n < 3; ++n) {
        std::uint32_t v = 0;
        edits_[n]->GetAddress(v);
        *ips[n] = NetworkOrder(v);
    }
    network.linkSpeed = speed_->currentIndex();
    bool ok = false;
    // Empty text, letters or a minus sign make toUInt set ok to false.
    const unsigned port = port_->text().trimmed().toUInt(&ok);
    if (ok) network.port = port;   // an unreadable port stays as it was
}

// Reads the leased fields, which are separate from the static address, mask and gateway that the
// page edits. It is static, so the text can be made without a page.
std::string CHWOptionNetworkConnectionPropPg::DhcpDataText(const hwoptions::Network& n) {
    return "IP Address:     \t" + Dotted(n.leasedAddress) + "\r\nSubnet Mask:    \t" + Dotted(n.leasedMask) +
           "\r\nDefault Gateway:\t" + Dotted(n.leasedGateway) + "\r\nDHCP Server:    \t" + Dotted(n.dhcpServer);
}

// Shows the lease from the record as it was handed in; edits on the page have no effect on it.
void CHWOptionNetworkConnectionPropPg::ViewDhcpData() {
    uikit::MessageBox(DhcpDataText(network), "DHCP IP Data", uikit::MB_ICONINFORMATION, this);
}
