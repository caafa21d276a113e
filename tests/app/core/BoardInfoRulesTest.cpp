// Board records taken from replies, the bus panes they give, rate texts,
// the temperature rule, device log lines and connection event lines.
#include "app/BoardInfoRules.h"
#include "app/DeviceLogText.h"
#include "app/TestEnv.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BoardRecord, LengthIsCheckedBeforeTheRecordIsRead) {
    // Ten bytes more than a record: a longer payload is accepted. The fill byte marks whatever the
    // test does not set itself.
    std::vector<std::uint8_t> payload(kHwInfoSize + 10, 0x5A);
    // The kind is the first four bytes, lowest byte first, so 113, 0, 0, 0 reads as 113.
    payload[0] = 113;
    payload[1] = payload[2] = payload[3] = 0;
    const auto record = app::ReadBoardRecord(payload.data(), payload.size());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, 113u);
    EXPECT_EQ(record->reserved1138[39], 0x5A);   // reserved bytes kept as received
    // A record is read whole or not at all: four bytes would cover the kind, yet they are refused
    // just like a payload one byte short. The buffer itself is long enough each time, so the
    // length argument alone decides.
    for (std::size_t length : {std::size_t(0), std::size_t(4), std::size_t(1000), kHwInfoSize - 1})
        EXPECT_FALSE(app::ReadBoardRecord(payload.data(), length)) << length;
    EXPECT_FALSE(app::ReadBoardRecord(nullptr, kHwInfoSize));
}

TEST(BoardRecord, RateTexts) {
    struct Case { std::uint32_t period; bool serial; const char* text; };
    // The period is in picoseconds and the rate is 10^12 divided by it, shown with three digits:
    // 30000 gives 33.3MHz. A serial link counts ten bits per clock, so 400 ps, a 2.5 GHz clock,
    // reads 25.0GBit/s.
    const Case cases[] = {
        {30000, false, "33.3MHz"}, {15000, false, "66.7MHz"}, {7500, false, "133MHz"}, {400, true, "25.0GBit/s"},
        {4000, true, "2.50GBit/s"}, {200000, false, "5.00MHz"}, {2000000, false, "500KHz"}, {800, false, "1.25GHz"},
        {2000000000, false, "500Hz"}, {20000000, false, "50.0KHz"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(app::FormatRateFromPeriod(out, c.period, c.serial), c.text) << c.period;
    }
}

TEST(BoardRecord, BusPanes) {
    struct Case {
        const char* name;
        std::int32_t bus, product;
        std::uint32_t caps, period;
        const char *type, *speed, *width, *section;
    };
    // Width is 64 with the 64-bit flag and 32 without it, but only for PCI and PCI-X. A zero
    // period reads "No Clk". Product 5 wins over the system controller flag, and the host
    // exerciser and VME leave speed and width empty even where a clock period of 30000 is given.
    // An unknown bus such as 5 has no mnemonics section.
    const Case cases[] = {
        {"Pci64SysCon", 0, 0, kHwCapBus64 | kHwCapSystemController, 30000, "SysCon PCI", "33.3MHz", "64", "AdrMnemonicsDlg\\PCI"},
        {"SimulatorPciX", 1, 0, kHwCapSimulator, 7500, "Simulator PCI-X", "133MHz", "32", "AdrMnemonicsDlg\\PCIX"},
        {"ZeroSlot", 0, 5, kHwCapSystemController, 0, "0-Slot PCI", "No Clk", "32", "AdrMnemonicsDlg\\PCI"},
        {"HostExerciser", 0, 0, kHwCapHostExerciser, 30000, "Host Exerciser", "", "", "AdrMnemonicsDlg\\PCI"},
        {"SimulatedSysConVme", 2, 3, kHwCapSimulator | kHwCapSystemController, 30000, "SysCon Simul VME", "", "", "AdrMnemonicsDlg\\VME"},
        {"Vme", 2, 3, 0, 0, "VME", "", "", "AdrMnemonicsDlg\\VME"},
        {"SimulatorPcie", 4, 6, kHwCapSimulator, 400, "Simulator PCIe", "25.0GBit/s", "", "AdrMnemonicsDlg\\PCIe"},
        {"NoBus", 5, 0, kHwCapSimulator, 0, "Simulator UNDEF", "No Clk", "", ""},
    };
    for (const Case& c : cases) {
        // Starting from the program's own initial record means that only the four fields set below
        // differ between cases.
        HwInfo_T r = MakeInitialHwInfo();
        r.busType = c.bus;
        r.productType = c.product;
        r.capabilityFlags = c.caps;
        r.clockPeriodPs = c.period;
        const app::BusPaneTexts t = app::MakeBusPaneTexts(r);
        EXPECT_EQ(t.busType, c.type) << c.name;
        EXPECT_EQ(t.speed, c.speed) << c.name;
        EXPECT_EQ(t.width, c.width) << c.name;
        EXPECT_EQ(t.mnemonicsSection, c.section) << c.name;
    }
}

// The first flag tells that the warning was given, the second that the request was made. Warnings
// start at 80 and requests at 85, but a request needs the first flag, so a jump from cold to 85
// takes two calls: one to warn, one to request. With both flags set even 120 gives nothing.
TEST(BoardRecord, TemperatureGivesOneWarningThenOneRequest) {
    using app::TemperatureAction;
    EXPECT_EQ(app::RateTemperature(79, false, false), TemperatureAction::None);
    EXPECT_EQ(app::RateTemperature(80, false, false), TemperatureAction::Warn);
    EXPECT_EQ(app::RateTemperature(84, true, false), TemperatureAction::None);
    EXPECT_EQ(app::RateTemperature(85, false, false), TemperatureAction::Warn);   // the warning comes first
    EXPECT_EQ(app::RateTemperature(85, true, false), TemperatureAction::RequestBoardInfo);
    EXPECT_EQ(app::RateTemperature(120, true, true), TemperatureAction::None);
}

TEST(DeviceLog, TextIsCutAtItsZeroOrAtThePayloadEnd) {
    // Four bytes of alert, lowest first, come before the text. The text ends at its zero, so the
    // trailing x and y must not appear.
    const std::uint8_t withZero[] = {1, 0, 0, 0, 'B', 'o', 'o', 't', 0, 'x', 'y'};
    auto log = app::ReadDeviceLogText(withZero, sizeof withZero);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->alert, 1u);
    EXPECT_EQ(log->text, "Boot");
    // Without a closing zero the payload length is the only bound: seven bytes less four leave
    // "Fan".
    const std::uint8_t unterminated[] = {0, 0, 0, 0, 'F', 'a', 'n'};
    log = app::ReadDeviceLogText(unterminated, sizeof unterminated);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->text, "Fan");
    // An alert with no text byte behind it is refused, as is an empty payload.
    EXPECT_FALSE(app::ReadDeviceLogText(unterminated, 4));
    EXPECT_FALSE(app::ReadDeviceLogText(unterminated, 0));
}

TEST(DeviceLog, LinesAreAppendedWithCrLf) {
    qbtest::TestEnv env;
    std::tm t{};
    // In a std::tm months count from 0 and years from 1900, so month 1 prints as 02 and year 126
    // as 1900 + 126. The line puts the month before the day.
    t.tm_mday = 3;
    t.tm_mon = 1;
    t.tm_year = 126;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    const std::string line = app::FormatDeviceLogLine(t, 4711, "Fan stopped");
    EXPECT_EQ(line, "[03/02/2026 09:05:07] [SAM: 4711] Fan stopped\r\n");
    const std::string folder = env.Path("log/");
    ASSERT_TRUE(plat::MakeFolders(folder));
    ASSERT_TRUE(app::AppendDeviceLogLine(folder, line));
    // The second call shows that the file grows: were it rewritten each time, only one line would
    // be read back.
    ASSERT_TRUE(app::AppendDeviceLogLine(folder, line));
    EXPECT_EQ(plat::ReadFileText(folder + "DEVICEMESSAGES.LOG").value_or(""), line + line);
}

TEST(DeviceLog, UnwritableFolderLosesTheLine) {
    qbtest::TestEnv env;
    // A "folder" that is a plain file cannot be written into, whoever runs the test.
    const std::string file = env.Path("not-a-folder");
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string_view("x")));
    EXPECT_FALSE(app::AppendDeviceLogLine(file + "/", "x\r\n"));
    // An empty folder name must fail too; otherwise the bare file name would end up in the current
    // directory.
    EXPECT_FALSE(app::AppendDeviceLogLine("", "x\r\n"));
}

TEST(ConnectionEvent, Lines) {
    const std::string address = "127.0.0.1", name = "Simulator";
    // The event is padded to 24 characters and the address to 15, with one blank after each.
    // "Connected" has 9, so 15 blanks of padding and the separator follow.
    EXPECT_EQ(app::FormatConnectionEventLine("Connected", &address, &name),
              "Connected                127.0.0.1       (Simulator)");
    // Missing address and name keep the address column as blanks but drop the last separator and
    // the brackets.
    EXPECT_EQ(app::FormatConnectionEventLine("Connection lost", nullptr, nullptr),
              "Connection lost" + std::string(9, ' ') + " " + std::string(15, ' '));
}

} // namespace
