// Front-panel display, status word renderings and rotation, scrolling text.

#include "SimTestSupport.h"

#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/BusModeRegisters.h"
#include "plugins/framework/Display.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/framework/StatusScroller.h"
#include "plugins/framework/StatusTexts.h"
#include "plugins/framework/StatusWords.h"

#include <gtest/gtest.h>

namespace {

using namespace sim;

TEST(Display, StandingPassingAndRestore)
{
    // The display is a single shared instance, so it is reset first to drop what an earlier test
    // left on it.
    CDisplay& d = CDisplay::Instance();
    d.Reset();
    // An empty display holds four spaces (0x20 each), not zeros.
    EXPECT_EQ(d.Standing(), 0x20202020u);
    d.Show("AB", DisplayMode::Standing);
    EXPECT_EQ(d.Standing(), CDisplay::Pack("AB  "));
    EXPECT_EQ(d.ShownText(), "AB  ");
    // A passing text covers the standing one without replacing it, which is why Restore can bring
    // "AB  " back without being given a text.
    d.Show("PROG", DisplayMode::Passing);
    EXPECT_EQ(d.ShownText(), "PROG");
    d.Show(nullptr, DisplayMode::Restore);
    EXPECT_EQ(d.ShownText(), "AB  ");
    // A null text packs to 0, unlike a short text, which is padded with spaces.
    EXPECT_EQ(CDisplay::Pack(nullptr), 0u);
    // The first character goes into the top byte ('A' is 0x41), and characters after the fourth
    // are dropped.
    EXPECT_EQ(CDisplay::Pack("ABCDEF"), 0x41424344u);
}

TEST(StatusTexts, Voltages)
{
    // The values are in 1/1024 volt: 2304 / 1024 = 2.25. The V stands in for the decimal point,
    // with two decimals below 10 V and one from there on. 102399 is just under 100 V and shows
    // 99V9, while 102400 has no four-character form and gives "Unkn".
    const struct {
        std::uint32_t v;
        const char* text;
    } table[] = {
        {3379, "3V30"}, {12288, "12V0"}, {102400, "Unkn"}, {2304, "2V25"}, {5120, "5V00"},
        {4095, "4V00"},      // rounds into the next volt
        {11263, "11V0"},     // just below 11 V: two decimals would not fit
        {102399, "99V9"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(RenderVoltage(row.v), row.text) << row.v;
        // The width matters as much as the value, since the display has exactly four places.
        EXPECT_EQ(RenderVoltage(row.v).size(), 4u) << row.v;
    }
}

TEST(StatusTexts, Temperatures)
{
    // Short values are padded on the left to four characters. 25 degrees Celsius gives 25 * 9 / 5
    // + 32 = 77 Fahrenheit.
    EXPECT_EQ(RenderCelsius(25), " 25C");
    EXPECT_EQ(RenderFahrenheit(25), " 77F");
    // Both ends of the signed byte range, 127 and -128, count as no reading in either unit.
    EXPECT_EQ(RenderCelsius(127), "Unkn");
    EXPECT_EQ(RenderFahrenheit(127), "Unkn");
    EXPECT_EQ(RenderCelsius(-10), "-10C");
    EXPECT_EQ(RenderCelsius(-128), "Unkn");
    EXPECT_EQ(RenderFahrenheit(-128), "Unkn");
}

TEST(StatusTexts, ClockTexts)
{
    // The period is in picoseconds: 30000 ps is 33.3 MHz and 4000000000 ps is 250 Hz. Periods 0
    // and 1 both mean no clock. In the short text the unit letter takes the place of the decimal
    // point; at three digits no decimal fits, so 7500 ps gives 133M, and the long text then ends
    // in .0.
    const struct {
        std::uint32_t period;
        const char* shortText;
        const char* longText;
    } table[] = {
        {30000, "33M3", "33.3MHz"},   {0, "NOCL", "No Clock"},       {40000, "25M0", "25.0MHz"},
        {120004, "8M33", "8.33MHz"},  {10000, "100M", "100.0MHz"},   {1, "NOCL", "No Clock"},
        {7500, "133M", "133.0MHz"},   {1000, "1G00", "1.00GHz"},     {124224, "8M05", "8.05MHz"},
        {4000000000u, "250H", "250.0Hz"},
    };
    for (const auto& row : table) {
        const ClockTexts t = RenderClock(row.period);
        EXPECT_EQ(t.shortText, row.shortText) << row.period;
        EXPECT_EQ(t.longText, row.longText) << row.period;
    }
}

TEST(StatusWords, RotationSelection)
{
    CStatusWords w;
    // Before a rotation is selected, Next keeps returning the same word.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.Next(), "CONN");
    w.SetBusText(2);
    // Bit n - 1 of the mask selects entry n, so 0x100, which is bit 8, stands for entry 9.
    w.SelectRotation(0x100);   // entry 9 only
    EXPECT_EQ(w.Next(), " VME");
    // A new bus text shows at the next step without selecting the rotation again.
    w.SetBusText(1);
    EXPECT_EQ(w.Next(), "PCIX");
    // A link width of 0 is shown as "x?  ", padded to the display's four places.
    w.SetLinkWidthText(0);
    w.SetClockText("33M3");
    w.SelectRotation(0x80 | 0x2000);   // entries 8 and 14
    // The selected entries come in ascending order and start over after the last one.
    EXPECT_EQ(w.Next(), "33M3");
    EXPECT_EQ(w.Next(), "x?  ");
    EXPECT_EQ(w.Next(), "33M3");
}

TEST(StatusWords, UnitStatesAndSensors)
{
    CStatusWords w;
    EXPECT_EQ(w.Text(CStatusWords::kAnalyzer), "Unkn");
    w.SelectRotation(1u << (CStatusWords::kAnalyzer - 1));
    // The result is true here because the analyzer's entry is in the rotation. The checker's entry
    // below is not, so its update returns false although its text changes all the same.
    EXPECT_TRUE(w.UpdateUnitState(0, 2));
    EXPECT_EQ(w.Text(CStatusWords::kAnalyzer), "ASMP");
    EXPECT_FALSE(w.UpdateUnitState(1, 103));
    EXPECT_EQ(w.Text(CStatusWords::kChecker), "PVIO");
    w.UpdateUnitState(3, 204);
    EXPECT_EQ(w.Text(CStatusWords::kStatistics), "SHLT");
    // A state without a text replaces the old word with "Unkn" instead of leaving "SHLT" standing.
    w.UpdateUnitState(3, 7);
    EXPECT_EQ(w.Text(CStatusWords::kStatistics), "Unkn");
    // Unit 9 does not exist, and the update is refused.
    EXPECT_FALSE(w.UpdateUnitState(9, 1));

    // The record starts out zeroed, which is why voltage 14 reads 0V00 further down.
    SensorRecord r{};
    r.temperatureA = 20;
    r.temperatureB = 25;
    r.temperatureC = 30;
    r.voltage[VoltageIndex(12)] = 3379;
    w.SelectRotation(0x7F);   // entries 1 to 7
    w.UpdateFromSensors(r);
    EXPECT_EQ(w.Text(CStatusWords::kVoltage12), "3V30");
    // The maximum is taken over sensors A and B. Sensor C is warmer at 30 degrees but has its own
    // entry.
    EXPECT_EQ(w.Text(CStatusWords::kTempMaxC), " 25C");
    EXPECT_EQ(w.Text(CStatusWords::kTempMaxF), " 77F");
    EXPECT_EQ(w.Text(CStatusWords::kTempCC), " 30C");
    // Entries outside the ring keep their text until selected.
    w.SelectRotation(0x1);
    r.voltage[VoltageIndex(14)] = 5120;
    w.UpdateFromSensors(r);
    EXPECT_EQ(w.Text(CStatusWords::kVoltage14), "0V00");
    // Selecting the entry is enough to bring it up to date from the last record; no further sensor
    // update is needed.
    w.SelectRotation(0x2);
    EXPECT_EQ(w.Text(CStatusWords::kVoltage14), "5V00");
}

struct ScrollerFixture : ::testing::Test {
    // The board state and the bus mode registers are shared instances, so they are set up afresh
    // before each test. The platform must be initialised before the board state receives its
    // address.
    void SetUp() override
    {
        simtest::UsePrivateSettings();
        SetStartParameters(1, false, "/tmp", "/tmp", "/tmp");
        CBoardState::Instance().Reset();
        CBusModeRegisters::Instance().Initialise(1);
        platform.Initialise();
        CBoardState::Instance().Initialise(&platform);
        CBoardState::Instance().SetClockPeriod(30000);
    }
    // The shared board state outlives this fixture and must let go of the platform before that
    // member is destroyed.
    void TearDown() override { CBoardState::Instance().DetachPlatform(); }
    CBoardPlatform platform;
};

TEST_F(ScrollerFixture, TextNamesAddressNameBusAndClock)
{
    simtest::FakeAdapter adapter(simtest::FakeAdapter::Adapter001122334455(), std::string("192.168.7.20"));
    CStatusScroller s(&platform);
    ASSERT_TRUE(s.Initialise());
    const std::string body = "IP: 192.168.7.20:24001 ** Name: Simulator ** Bus: PCI ** Freq: 33.3MHz ** ";
    // The first three characters are repeated at the end, so a four-character window starting on
    // the last character of the body can still be read in one piece.
    EXPECT_EQ(s.Text(), body + "IP:");
    // Segment 0 starts behind the address part, at "Name:", which is 26 characters in.
    EXPECT_EQ(s.SegmentStart(0), std::string("IP: 192.168.7.20:24001 ** ").size());
    // The window runs across the end and starts again.
    std::string first = s.NextWindow().substr(0, 4);
    EXPECT_EQ(first, "IP: ");
    // NextWindow returns the current window and then moves on by one character. After the first
    // call, body.size() - 1 more calls use up the remaining start positions, and the next call is
    // back at the beginning.
    for (std::size_t i = 1; i < body.size(); ++i)
        s.NextWindow();
    EXPECT_EQ(s.NextWindow().substr(0, 4), "IP: ");
}

TEST_F(ScrollerFixture, LoopbackAddressIsInvalidAndVmeHasNoClock)
{
    simtest::FakeAdapter adapter(std::nullopt, std::string("127.0.0.1"));
    // SetUp prepared bus mode 1, PCI. Changing to mode 3, VME, means repeating the start
    // parameters, the registers and the board state before the scroller builds its text.
    SetStartParameters(3, false, "/tmp", "/tmp", "/tmp");
    CBusModeRegisters::Instance().Initialise(3);
    CBoardState::Instance().Initialise(&platform);
    CStatusScroller s(&platform);
    ASSERT_TRUE(s.Initialise());
    // An invalid address is shown without a port, and the frequency part is left out altogether.
    EXPECT_EQ(s.Text(), "IP: Invalid ** Name: Simulator ** Bus: VME ** IP:");
}

TEST_F(ScrollerFixture, RestartAtSegmentAfterTheNameChanged)
{
    simtest::FakeAdapter adapter(std::nullopt, std::nullopt);
    CStatusScroller s(&platform);
    ASSERT_TRUE(s.Initialise());
    // Without an adapter address the text has no IP part and begins with the name.
    EXPECT_EQ(s.Text().rfind("Name: Simulator ** ", 0), 0u);
    // Five steps leave the window in the middle of the name segment, so the restart has a position
    // to correct.
    for (int i = 0; i < 5; ++i)
        s.NextWindow();
    // The name is a fixed 16-byte field; the zero bytes after "New" end it.
    const std::uint8_t name[16] = {'N', 'e', 'w'};
    CBoardState::Instance().SetName(name);
    s.RestartAtSegment();
    EXPECT_EQ(s.Text().rfind("Name: New ** Bus: PCI ** ", 0), 0u);
    // The restart rebuilds the text and moves on to the next segment start, here 13, where "Bus:"
    // begins. A position kept from the longer old text could otherwise fall in the middle of a
    // word.
    EXPECT_EQ(s.Position(), std::string("Name: New ** ").size());
}

} // namespace
