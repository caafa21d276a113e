// The capture conditions block of the trace information, as golden texts
// for each board layout, and the board read back from a stored hardware text.
#include "app/CaptureConditionsText.h"
#include "app/TempVoltText.h"

#include <gtest/gtest.h>

namespace {

// One set of readings serves all layouts, with a different value per temperature sensor, so a line
// fed from the wrong sensor shows. Voltages are in 1/1024 V: 3379 / 1024 is 3.2998 and prints as
// 3.30V.
SensorReadings_T Stamp() {
    SensorReadings_T s{};
    s.boardTemperature2 = 41;
    s.boardTemperature = 38;
    // -1 means that no probe is attached and prints as "No Probe", not as a temperature.
    s.externalTemperature = -1;
    s.fpgaTemperature = 55;
    s.coreVoltage = 1280;    // 1.25 V
    s.board1V5 = 1536;
    s.board1V8 = 1843;
    s.board2V5 = 2560;
    s.target3V3 = 3379;
    // Scaled like the others this would be nearly 64 V; it stands for a missing reading and prints
    // as "No Power".
    s.target5V = 0xFFFF;
    s.target12V = 12288;
    s.amcTemperature = 47;
    // Set to a value of its own although no golden text below has a line for it.
    s.unused19 = 0xAA;
    s.analyzer12V = 12300;
    s.analyzer3V3 = 3380;
    s.amcHost1V8 = 1840;
    s.amcDut1V8 = 50;        // below 0.1 V
    return s;
}

struct GoldenCase {
    const char* name;
    int productType;
    int adapterType;
    bool debug;
    const char* text;
};

// Without debug there is a single board temperature, the higher of the two sensors: 41 over 38.
// Product 6 with adapter 4 shows the AMC sensor's 47 there instead. With debug that line shows the
// 38 and the other sensors get lines of their own. Product 7 has no 5V line, and product 3 labels
// the core voltage and the last two temperatures differently. Fahrenheit is (c * 9 + 2) / 5 + 32
// in integers: 41 gives 371 / 5 = 74, plus 32 is 106.
const GoldenCase kGolden[] = {
    {"PciBoard", 0, -1, false,
     "Target Bus 3.3V Power    : 3.30V\n"
     "Target Bus 5V Power      : No Power\n"
     "Target Bus 12V Power     : 12.00V\n"
     "Board Temperature        : 106F / 41C\n"
     "External Temperature     : No Probe\n"},
    {"SaeBoardHasNo5V", 7, -1, false,
     "Target Bus 3.3V Power    : 3.30V\n"
     "Target Bus 12V Power     : 12.00V\n"
     "Board Temperature        : 106F / 41C\n"
     "External Temperature     : No Probe\n"},
    {"XmcAmcAdapter", 6, 4, false,
     "Target Bus 3.3V Power    : 3.30V\n"
     "Target Bus 5V Power      : No Power\n"
     "Target Bus 12V Power     : 12.00V\n"
     "Board Temperature        : 117F / 47C\n"
     "External Temperature     : No Probe\n"},
    {"VmeBoardDebug", 3, -1, true,
     "Target Bus 3.3V Power    : 3.30V\n"
     "Target Bus 5V Power      : No Power\n"
     "Target Bus 12V Power     : 12.00V\n"
     "Board Temperature        : 100F / 38C\n"
     "External Temperature     : No Probe\n"
     "Board 1.25V Power        : 1.25V\n"
     "Board 1.5V Power         : 1.50V\n"
     "Board 1.8V Power         : 1.80V\n"
     "Board 2.5V Power         : 2.50V\n"
     "Board SAM Temperature    : 106F / 41C\n"
     "Exerciser FPGA Temp      : 131F / 55C\n"},
    {"SaeBoardDebug", 7, 0, true,
     "Target Bus 3.3V Power    : 3.30V\n"
     "Target Bus 12V Power     : 12.00V\n"
     "Board Temperature        : 100F / 38C\n"
     "External Temperature     : No Probe\n"
     "PXA Core Power           : 1.25V\n"
     "Board 1.5V Power         : 1.50V\n"
     "Board 1.8V Power         : 1.80V\n"
     "Board 2.5V Power         : 2.50V\n"
     "Board Temperature 2      : 106F / 41C\n"
     "FPGA Temperature         : 131F / 55C\n"},
    {"XmcAmcAdapterDebug", 6, 4, true,
     "Target Bus 3.3V Power    : 3.30V\n"
     "Target Bus 5V Power      : No Power\n"
     "Target Bus 12V Power     : 12.00V\n"
     "Board Temperature        : 100F / 38C\n"
     "External Temperature     : No Probe\n"
     "PXA Core Power           : 1.25V\n"
     "Board 1.5V Power         : 1.50V\n"
     "Board 1.8V Power         : 1.80V\n"
     "Board 2.5V Power         : 2.50V\n"
     "Analyzer 12V Power       : 12.01V\n"
     "Analyzer 3.3V Power      : 3.30V\n"
     "AMC Host 1.8V Power      : 1.80V\n"
     "AMC DUT 1.8V Power       : No Power\n"
     "Board Temperature 2      : 106F / 41C\n"
     "FPGA Temperature         : 131F / 55C\n"
     "AMC Temperature          : 117F / 47C\n"},
};

class CaptureConditionsGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CaptureConditionsGolden, Text) {
    const GoldenCase& c = GetParam();
    // The string starts non-empty to show that the function replaces its content; appending would
    // leave the old words in front. Both the returned text and the string are compared.
    std::string out = "left over";
    EXPECT_EQ(app::FormatCaptureConditions(out, Stamp(), {c.productType, c.adapterType}, c.debug), c.text);
    EXPECT_EQ(out, c.text);
}

// GoogleTest builds the test name from this string, so each case name must be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Layouts, CaptureConditionsGolden, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureConditions, UnknownProductWritesNothing) {
    std::string out = "left over";
    // A known adapter and the debug flag do not help: without a product no layout can be chosen,
    // and the old text is cleared as well.
    EXPECT_EQ(app::FormatCaptureConditions(out, Stamp(), {-1, 4}, true), "");
}

TEST(CaptureConditions, BoardTemperatureComparesSignedBytes) {
    SensorReadings_T s = Stamp();
    // Read as an unsigned byte, -20 would be 236 and beat 10. Compared as signed, 10 wins and
    // prints as 92 / 5 + 32 = 50F.
    s.boardTemperature = -20;
    s.boardTemperature2 = 10;
    std::string out;
    app::FormatCaptureConditions(out, s, {0, -1}, false);
    EXPECT_NE(out.find("Board Temperature        : 50F / 10C\n"), std::string::npos) << out;
}

struct BoardTextCase {
    const char* name;
    const char* text;
    int productType;
    int adapterType;
};

// The product name must match as a whole: "Halvarex PCI Express" is not taken for a PCI board.
// Both kinds of line end are accepted, and a blank name counts as none. The AMC adapter is
// reported only with a product and a fitting ECO level: C3 passes, B2 or a missing level does not,
// and neither does another adapter at D1.
const BoardTextCase kBoardTexts[] = {
    {"NoProductLine", "Adapter Type             : AMC Active Adapter\nECO Level                : C3\n", -1, -1},
    {"EmptyProduct", "Product Type             :   \r\n", -1, -1},
    {"Pci0Slot", "Serial                   : 1\nProduct Type             : Halvarex PCI 0-Slot\r\n", 5, -1},
    {"UnknownName", "Product Type             : Halvarex PCI Express\n", -1, -1},
    {"AmcEcoC3", "Product Type             : Halvarex XMC\nAdapter Type             : AMC Active Adapter\n"
                 "ECO Level                : C3\n", 6, 4},
    {"AmcEcoB2", "Product Type             : Halvarex XMC\nAdapter Type             : AMC Active Adapter\n"
                 "ECO Level                : B2\n", 6, -1},
    {"OtherAdapter", "Product Type             : Halvarex XMC\nAdapter Type             : Passive Adapter\n"
                     "ECO Level                : D1\n", 6, -1},
    {"AmcWithoutEco", "Product Type             : Halvarex SAE\nAdapter Type             : AMC Active Adapter\n", 7, -1},
};

class CaptureBoardText : public ::testing::TestWithParam<BoardTextCase> {};

TEST_P(CaptureBoardText, Read) {
    const app::CaptureBoard board = app::ReadCaptureBoard(GetParam().text);
    EXPECT_EQ(board.productType, GetParam().productType);
    // Only adapter 4 changes the layouts tested above, so the check asks just whether it was
    // recognised; the -1 in the table means "not 4".
    EXPECT_EQ(board.adapterType == 4, GetParam().adapterType == 4);
}

INSTANTIATE_TEST_SUITE_P(Texts, CaptureBoardText, ::testing::ValuesIn(kBoardTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureConditions, StoredTextWithoutProductGivesEmptyBlock) {
    std::string out;
    // The two steps as used together: a stored text without a product line yields a board without
    // a product, and that yields an empty block instead of an error.
    EXPECT_TRUE(app::FormatCaptureConditions(out, Stamp(), app::ReadCaptureBoard("Serial : 5\n"), false).empty());
}

TEST(TempVoltText, Forms) {
    EXPECT_EQ(app::FormatTemperature(35), "95F / 35C");
    EXPECT_EQ(app::FormatTemperature(-1), "No Probe");
    EXPECT_EQ(app::FormatTemperature(-40), "-39F / -40C");   // (c * 9 + 2) / 5 truncates toward zero
    // With these flags the reading no longer matters: 20 degrees here, and below a voltage of
    // 0xFFFF that would otherwise read "No Power".
    EXPECT_EQ(app::FormatTemperature(20, true, false), "Not Connected");
    // The limit of 0.1 V lies between these two values: 103 / 1024 is 0.1006 and 102 / 1024 is
    // 0.0996.
    EXPECT_EQ(app::FormatVoltage(103), "0.10V");
    EXPECT_EQ(app::FormatVoltage(102), "No Power");
    EXPECT_EQ(app::FormatVoltage(0xFFFF, true, false), "Not Connected");
    EXPECT_EQ(app::FormatVoltage(0xFFFF), "No Power");
}

} // namespace
