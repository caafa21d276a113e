// The hardware options pages driven through their widgets: the network
// page's addressing, port, MAC and DHCP box, the LED page per bus, and the
// clock groups of the cPCI page.
#include "DialogTestSupport.h"

#include "comm/ui/HWOptionCarrierCPciPropPg.h"
#include "comm/ui/HWOptionNetworkConnectionPropPg.h"
#include "comm/ui/HWOptionPropSheet.h"
#include "comm/ui/HWOptionsLedDisplay.h"
#include "uikit/IpAddressEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using qbtest::DialogTest;
using HwOptionPagesTest = DialogTest;

// Exercises the hardware option pages through their widgets, without a device. A test puts plain
// values into a page's members, calls Fill to load the widgets, changes some of them and calls
// Collect to write the members again. Fill has to come after the members are set and Collect
// before they are compared. StaticNetwork gives the network tests different static and leased
// addresses, so a page that mixed the two up would show it.
hwoptions::Network StaticNetwork() {
    hwoptions::Network n;
    n.staticAddressing = true;
    n.address = {10, 1, 2, 3};
    n.mask = {255, 255, 0, 0};
    n.gateway = {10, 1, 0, 1};
    n.linkSpeed = 3;
    n.port = 24001;
    n.mac = {0x00, 0x1B, 0xA2, 0x3D, 0x4E, 0xF5};
    n.dhcpServer = {192, 168, 1, 1};
    n.leasedAddress = {192, 168, 1, 20};
    n.leasedMask = {255, 255, 255, 0};
    n.leasedGateway = {192, 168, 1, 254};
    return n;
}

TEST_F(HwOptionPagesTest, NetworkPageShowsEditsAndReadsBack) {
    CHWOptionNetworkConnectionPropPg page;
    page.network = StaticNetwork();
    page.Fill();
    EXPECT_EQ(page.PortEdit()->text(), QStringLiteral("24001"));
    EXPECT_EQ(page.MacText()->text(), QStringLiteral("00:1B:A2:3D:4E:F5"));
    EXPECT_EQ(page.LinkSpeedList()->currentIndex(), 3);
    EXPECT_TRUE(page.AddressEdit(0)->isEnabled());
    EXPECT_FALSE(page.ApipaBox()->isEnabled());
    EXPECT_FALSE(page.DhcpButton()->isEnabled());   // opened with static addressing
    // Switching to DHCP swaps the enabling; the lease box stays as it opened.
    page.AddressingButtons()->button(0)->setChecked(true);
    EXPECT_FALSE(page.AddressEdit(0)->isEnabled());
    EXPECT_TRUE(page.ApipaBox()->isEnabled());
    page.AddressingButtons()->button(1)->setChecked(true);
    page.AddressEdit(2)->SetAddress(0x0A010002);
    page.PortEdit()->setText(QStringLiteral("5000"));
    page.Collect();
    EXPECT_EQ(page.network.gateway, (hwoptions::Ipv4{10, 1, 0, 2}));
    EXPECT_EQ(page.network.address, (hwoptions::Ipv4{10, 1, 2, 3}));
    EXPECT_EQ(page.network.port, 5000u);
    page.PortEdit()->setText(QStringLiteral("five"));   // unreadable: unchanged
    page.Collect();
    EXPECT_EQ(page.network.port, 5000u);
}

TEST_F(HwOptionPagesTest, DhcpDataBox) {
    CHWOptionNetworkConnectionPropPg page;
    page.network = StaticNetwork();
    // This has to precede Fill, because the DHCP button follows the addressing the page was opened
    // with.
    page.network.staticAddressing = false;
    page.Fill();
    ASSERT_TRUE(page.DhcpButton()->isEnabled());
    page.DhcpButton()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "DHCP IP Data");
    EXPECT_EQ(boxes[0].type, uikit::MB_ICONINFORMATION);
    EXPECT_EQ(boxes[0].text, "IP Address:     \t192.168.1.20\r\nSubnet Mask:    \t255.255.255.0\r\n"
                             "Default Gateway:\t192.168.1.254\r\nDHCP Server:    \t192.168.1.1");
}

TEST_F(HwOptionPagesTest, LedBoxesPerBusAndTheMaskBack) {
    struct Case { std::int32_t bus; bool frequency, width; };
    for (const Case& c : {Case{0, true, false}, Case{1, true, false}, Case{2, false, false}, Case{4, false, true}}) {
        CHWOptionsLedDisplay page;
        // The set upper half and the bits of boxes hidden on some buses are there to prove that
        // Collect keeps what the user cannot see.
        page.mask = 0xFFFF0000u | (1u << 7) | (1u << 13) | 1u;
        page.busType = c.bus;
        page.Fill();
        // The page itself is never shown, so isVisible() would be false for each box; isHidden()
        // tells whether this box was hidden explicitly.
        EXPECT_EQ(!page.Box(7)->isHidden(), c.frequency) << c.bus;
        EXPECT_EQ(!page.Box(13)->isHidden(), c.width) << c.bus;
        EXPECT_TRUE(page.Box(12)->isHidden());
        page.Box(2)->setChecked(true);
        page.Box(0)->setChecked(false);
        page.Collect();
        // Only the two edited boxes change the mask: bit 0 goes off and bit 2 comes on, so
        // 0xFFFF2081 becomes 0xFFFF2084 on each bus.
        EXPECT_EQ(page.mask, 0xFFFF0000u | (1u << 7) | (1u << 13) | (1u << 2)) << c.bus;
    }
}

TEST_F(HwOptionPagesTest, CompactPciClockGroup) {
    CHWOptionCarrierCPciPropPg page;
    page.choices.function = 0;
    page.choices.busMode = 4;
    page.choices.clockMode = 0;
    page.choices.frequency = 2;
    page.Fill();
    EXPECT_FALSE(page.FrequencyButtons()->button(0)->isEnabled());   // automatic clock
    page.ClockModeButtons()->button(1)->setChecked(true);
    EXPECT_TRUE(page.FrequencyButtons()->button(0)->isEnabled());
    page.FrequencyButtons()->button(5)->setChecked(true);
    // PCI only moves PCI-X 133 (index 4 on this page) to PCI 66.
    page.FunctionButtons()->button(1)->setChecked(true);
    EXPECT_EQ(page.BusModeButtons()->checkedId(), 1);
    EXPECT_FALSE(page.BusModeButtons()->button(3)->isEnabled());
    page.Collect();
    EXPECT_EQ(page.choices.clockMode, 1);
    EXPECT_EQ(page.choices.frequency, 5);
    EXPECT_EQ(page.choices.function, 1);
    EXPECT_EQ(page.choices.busMode, 1);
    // Without a system controller the whole group stays off.
    CHWOptionCarrierCPciPropPg off;
    off.choices.clockGroupEnabled = false;
    // Mode 1 enabled the frequency buttons above, so finding them disabled here shows that the
    // group flag wins over the clock mode.
    off.choices.clockMode = 1;
    off.Fill();
    EXPECT_FALSE(off.ClockModeButtons()->button(0)->isEnabled());
    EXPECT_FALSE(off.FrequencyButtons()->button(0)->isEnabled());
}

TEST_F(HwOptionPagesTest, ToolTipsOnlyWhenAsked) {
    for (bool on : {false, true}) {
        // A new sheet for each pass keeps tool tips from one pass out of the other.
        CHWOptionPropSheet sheet;
        sheet.AddPages({hwoptions::Page::CarrierCPci, hwoptions::Page::Network}, nullptr);
        if (on) sheet.AddToolTips();
        EXPECT_EQ(sheet.NetworkPage().PortEdit()->toolTip().isEmpty(), !on);
        EXPECT_EQ(sheet.CPciPage().LowFrequencyBox()->toolTip().isEmpty(), !on);
    }
}

}  // namespace
