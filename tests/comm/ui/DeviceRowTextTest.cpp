// Row texts of the connect sheet and the rules that read a row back.
#include "comm/ui/DeviceRowText.h"
#include "platform/Socket.h"

#include <gtest/gtest.h>

namespace {

// Builds a closed entry that has no id yet. A null address becomes kNoAddress, as for USB entries;
// any other text must parse as IPv4, because the result is dereferenced at once. The default bus
// of 5 gives an empty type text.
CScanInfo Entry(int kind, std::uint16_t port, std::uint32_t serial, const char* name, const char* address, bool fixed,
                std::uint32_t bus = 5) {
    CScanInfo info(kind, port, false, serial, name, CScanInfo::kStateClosed, CScanInfo::kNoId,
                   address ? *plat::ParseIPv4(address) : CScanInfo::kNoAddress, CScanInfo::kNoAddress, fixed, bus);
    return info;
}

// One device with the five results its row must give; name only labels a failure.
struct RowCase {
    const char* name;
    CScanInfo device;
    const char* deviceText;
    const char* type;
    const char* port;
    const char* nameText;
    int icon;
};

TEST(DeviceRowText, Rows) {
    const RowCase cases[] = {
        {"LocalSimulator", CScanInfo::SimulatorEntry(), "Simulator (127.0.0.1)", "SW Simulator", "24001", "Simulator", 1},
        {"LocalHostExerciser", CScanInfo::HostExerciserEntry(), "Host exerciser (127.0.0.1)", "SW Exerciser", "24002",
         "Host Exerciser", 2},
        {"FixedUnnamed", Entry(3, 24000, 0, "Invalid", "10.0.0.1", true), "10.0.0.1", "", "24000",
         "Undefined (Fixed Address)", 0},
        {"FixedNamedSimulator", Entry(3, 24000, 0, "Simulator", "10.0.0.1", true), "10.0.0.1", "", "24000",
         "Simulator (Fixed Address)", 0},
        {"FoundVme", Entry(3, 24000, 42, "Rack", "10.0.0.2", false, 2), "10.0.0.2", "VME", "24000", "Rack", 3},
        {"FoundVmeP2", Entry(3, 24000, 42, "Invalid", "10.0.0.2", false, 3), "10.0.0.2", "VME P2", "24000", "Undefined", 3},
        {"Usb", Entry(2, 0, 9, "Desk", nullptr, false, 1), "USB_9", "PCI-X", "", "Desk", 3},
        {"OtherLocal", Entry(3, 24005, 0, "Mine", "127.0.0.1", true), "127.0.0.1", "", "24005", "Mine (Fixed Address)", 0},
        {"RemoteExerciser", Entry(3, 24002, 8, "Host Exerciser", "10.0.0.3", false), "10.0.0.3", "", "24002",
         "Host Exerciser (ws12)", 2},
    };
    for (const RowCase& c : cases) {
        EXPECT_EQ(commui::DeviceText(c.device), c.deviceText) << c.name;
        EXPECT_EQ(commui::TypeText(c.device), c.type) << c.name;
        EXPECT_EQ(commui::PortText(c.device), c.port) << c.name;
        // Every row is offered the host name "ws12", but only RemoteExerciser may show it.
        EXPECT_EQ(commui::DevicesNameText(c.device, std::string("ws12")), c.nameText) << c.name;
        EXPECT_EQ(commui::IconIndex(c.device), c.icon) << c.name;
    }
}

TEST(DeviceRowText, StatusTexts) {
    // One device is changed step by step, so each expectation builds on the setters before it.
    CScanInfo d = Entry(3, 24000, 42, "Rack", "10.0.0.2", false);
    EXPECT_EQ(commui::StatusText(d, std::string()), "Available");
    d.SetStatus(CScanInfo::kStatusVanished);
    // No holder address is set yet, which is what selects the "USB" text.
    EXPECT_EQ(commui::StatusText(d, std::string()), "In Use (USB)");
    d.SetHolderAddress(*plat::ParseIPv4("10.9.9.9"));
    // Without a resolved host name the text falls back to the holder's address.
    EXPECT_EQ(commui::StatusText(d, std::nullopt), "In Use (10.9.9.9)");
    EXPECT_EQ(commui::StatusText(d, std::string("pc7")), "In Use (pc7)");
    // The status is still vanished and the holder still set, so this shows that the connection
    // state outranks both.
    d.SetState(CScanInfo::kStateLinkLost);
    EXPECT_EQ(commui::StatusText(d, std::string("pc7")), "Reconnecting");
    d.SetState(CScanInfo::kStateConnected);
    EXPECT_EQ(commui::StatusText(d, std::string("pc7")), "Connected");
    EXPECT_EQ(commui::HeldByText(d, std::nullopt), "10.9.9.9");
}

TEST(DeviceRowText, OrderAndRowMatching) {
    commui::DeviceList list;
    // The entry comes in by value, so setting the id leaves the caller's object alone.
    auto add = [&](CScanInfo info, std::uint16_t id) {
        info.SetId(id);
        list.push_back(std::make_unique<CScanInfo>(info));
    };
    add(Entry(3, 24000, 0, "A", "10.0.0.1", true), 1);
    add(Entry(3, 24001, 0, "B", "10.0.0.1", true), 2);
    CScanInfo held = Entry(3, 24000, 5, "H", "10.0.0.5", false);
    held.SetHeld(true);
    add(held, 3);
    add(Entry(3, 24000, 6, "F", "10.0.0.6", false), 4);
    CScanInfo connected = Entry(2, 0, 7, "U", nullptr, false);
    connected.SetState(CScanInfo::kStateConnected);
    add(connected, 5);
    add(CScanInfo::SimulatorEntry(), 6);
    const commui::DeviceList ordered = commui::OrderForDevicesPage(std::move(list));
    std::vector<std::uint16_t> ids;
    for (const auto& d : ordered) ids.push_back(d->GetId());
    // Connected comes first, then the free found device, the fixed addresses in the order they
    // were added, the simulator, and last the held device.
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{5, 4, 1, 2, 6, 3}));

    // Ids 1 and 2 share an address, so the port has to decide. The name is passed as the row shows
    // it, suffix included.
    EXPECT_EQ(commui::DevicesRowToDevice(ordered, "10.0.0.1", "24001", "", "B (Fixed Address)"), 2);
    EXPECT_EQ(commui::DevicesRowToDevice(ordered, "10.0.0.1", "24002", "", "B (Fixed Address)"), CScanInfo::kNoId);
    EXPECT_EQ(commui::DevicesRowToDevice(ordered, "USB_7", "", "7", "U"), 5);
    EXPECT_EQ(commui::DevicesRowToDevice(ordered, "10.0.0.6", "24000", "7", "F"), CScanInfo::kNoId);   // wrong interface
    EXPECT_EQ(commui::DevicesRowToDevice(ordered, "Simulator (127.0.0.1)", "24001", "1", "Simulator"), 6);
    EXPECT_EQ(commui::DevicesRowToDevice(ordered, "10.0.0.6", "24000", "Undefined", "F"), CScanInfo::kNoId);
    EXPECT_EQ(commui::FixedRowToDevice(ordered, "10.0.0.1", "24000"), 1);
    // A held device is still found by its row; the serial must agree, so "4" in the next check
    // finds nothing.
    EXPECT_EQ(commui::RemoteRowToDevice(ordered, "10.0.0.5", "24000", "5"), 3);
    EXPECT_EQ(commui::RemoteRowToDevice(ordered, "10.0.0.5", "24000", "4"), CScanInfo::kNoId);
}

TEST(DeviceRowText, Ports) {
    // 65535 is the largest 16-bit port; 65536 below is the first one refused.
    EXPECT_EQ(commui::ParsePort("65535"), 65535);
    EXPECT_EQ(commui::ParsePort("0"), 0);
    // Signs, exponents, leading blanks and empty text are refused too. The last value exceeds 32
    // bits, so it must not wrap round into a valid port.
    for (const char* bad : {"65536", "", "-1", "1e3", " 80", "99999999999"}) EXPECT_FALSE(commui::ParsePort(bad)) << bad;
}

} // namespace
