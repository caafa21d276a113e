// The temperature and voltage bar without widgets: the text forms, the board
// reading, the rows of the text view, the alarm check with its latch, the
// limit corrections of the options and the log lines.

#include "panes/meters/TempVoltModel.h"

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace meters;

namespace {

// Checks the temperature and voltage model on sensor records built byte by byte. A record and a
// connection status go into the functions for texts, rows, log lines and alarms, and the tests
// compare what comes out. Of these only AlarmLatch remembers anything between calls, so the order
// of its Check calls is part of each alarm test. The limit corrections change their argument in
// place, and the settings are written to a real file and read back.
SensorRecord Record(std::initializer_list<std::pair<std::size_t, int>> bytes) {
    // Bytes that are not listed keep the empty record's values, which the model shows as "No
    // Probe" and "No Power" and not as zero readings.
    SensorRecord r = EmptySensorRecord();
    for (const auto& [offset, value] : bytes) r[offset] = static_cast<std::uint8_t>(value);
    return r;
}

void SetVolt(SensorRecord& r, std::size_t offset, std::uint16_t raw) {
    // The low byte comes first: 3379 is 0x0D33 and is stored as 0x33, 0x0D.
    r[offset] = raw & 0xFF;
    r[offset + 1] = raw >> 8;
}

// A board with every reading in range: 3.30 V, 5.00 V, 12.00 V, 35 C, 40 C.
SensorRecord GoodSample() {
    SensorRecord r = Record({{kSensorA, 30}, {kBoardTemp, 35}, {kExtTemp, 40}, {kFpgaTemp, 45}, {kAmcTemp, 20}});
    // Voltages are counted in 1/1024 V: 3379/1024 is 3.30, 5120/1024 is 5.00 and 12288/1024 is
    // 12.00.
    SetVolt(r, kVolt3_3, 3379);
    SetVolt(r, kVolt5, 5120);
    SetVolt(r, kVolt12, 12288);
    return r;
}

// Gives a connected board with the other status fields at their defaults. Tests that need the
// unconnected state use a plain TempVoltStatus instead.
TempVoltStatus Board(int productType = 0) {
    TempVoltStatus s;
    s.connected = true;
    s.productType = productType;
    return s;
}

TEST(TempVoltText, TemperatureAndVoltageForms) {
    // Worked in whole numbers: (35*9 + 2)/5 is 63, and 63 + 32 is 95.
    EXPECT_EQ(FormatTemperature(35), "95F / 35C");
    EXPECT_EQ(FormatTemperature(37), "99F / 37C");   // (37*9 + 2)/5 + 32
    EXPECT_EQ(FormatTemperature(50), "122F / 50C");
    EXPECT_EQ(FormatTemperature(-1), "No Probe");
    EXPECT_EQ(FormatTemperature(-1, true, false), "Not Connected");
    EXPECT_EQ(FormatTemperature(-20), "-3F / -20C");   // (-180 + 2)/5 = -35.6, truncated toward zero
    EXPECT_EQ(FormatVoltage(3379), "3.30V");
    EXPECT_EQ(FormatVoltage(103), "0.10V");   // 103/1024 = 0.1006
    // 102/1024 is 0.0996, just under the 0.1 V from which a voltage counts as present; 103 above
    // is the first raw value to pass.
    EXPECT_EQ(FormatVoltage(102), "No Power");
    // All bits set means no reading, not a voltage of almost 64 V.
    EXPECT_EQ(FormatVoltage(0xFFFF), "No Power");
    EXPECT_EQ(FormatVoltage(0, true, false), "Not Connected");
    // The flags only change the words used for a missing value; a real reading is shown in spite
    // of them.
    EXPECT_EQ(FormatVoltage(3379, true, false), "3.30V");
    EXPECT_EQ(CelsiusToFahrenheit(0), 32);
    EXPECT_EQ(CelsiusToFahrenheit(100), 212);
    EXPECT_EQ(FahrenheitToCelsius(212), 100);
    EXPECT_EQ(FahrenheitToCelsius(104), 40);
}

TEST(TempVoltText, BoardTemperatureSources) {
    SensorRecord r = GoodSample();   // sensor A 30, board 35, AMC 20
    TempVoltStatus s = Board();
    EXPECT_EQ(BoardTemperature(r, s, 0), 35);
    r[kSensorA] = 60;
    EXPECT_EQ(BoardTemperature(r, s, 0), 60) << "the higher of bytes 0 and 1";
    s.debugMode = true;
    EXPECT_EQ(BoardTemperature(r, s, 0), 60) << "debug mode matters in text view only";
    // The last argument is the view. In text view with debug mode byte 1 stands alone, so the 60
    // in byte 0 is ignored.
    EXPECT_EQ(BoardTemperature(r, s, 1), 35);
    s.debugMode = false;
    s.adapterType = 4;
    // Adapter type 4 takes the AMC byte, even though byte 0 still holds the higher 60.
    EXPECT_EQ(BoardTemperature(r, s, 0), 20);
    EXPECT_EQ(BoardTemperature(EmptySensorRecord(), TempVoltStatus{}, 0), -1);
}

TEST(TempVoltRows, NamesAndValuesByBoard) {
    const std::vector<std::string> five = {"Target Bus 3.3V Power", "Target Bus 5V Power", "Target Bus 12V Power",
                                           "Board Temperature", "External Temperature"};
    EXPECT_EQ(ListRowNames(Board()), five);
    EXPECT_EQ(ListRowNames(TempVoltStatus{}), five) << "not connected: five rows";
    const std::vector<std::string> sae = {"Target Bus 3.3V Power", "Target Bus 12V Power", "Board Temperature",
                                          "External Temperature"};
    EXPECT_EQ(ListRowNames(Board(7)), sae) << "product type 7 has no 5 V row";

    EXPECT_EQ(ListValues(GoodSample(), Board(), 1),
              (std::vector<std::string>{"3.30V", "5.00V", "12.00V", "95F / 35C", "104F / 40C"}));
    // Without a connection the readings are not looked at: a good record still gives "Not
    // Connected" in all five rows.
    EXPECT_EQ(ListValues(GoodSample(), TempVoltStatus{}, 1), std::vector<std::string>(5, "Not Connected"));
    TempVoltStatus host = Board();
    host.hostExerciser = true;
    // The board is connected here, so the empty record gives the words for missing power and
    // probes and not "Not Connected".
    EXPECT_EQ(ListValues(EmptySensorRecord(), host, 1),
              (std::vector<std::string>{"No Power", "No Power", "No Power", "No Probe", "No Probe"}));
    SensorRecord noProbe = GoodSample();
    noProbe[kExtTemp] = 0xFF;
    EXPECT_EQ(ListValues(noProbe, Board(), 1)[4], "No Probe");

    TempVoltStatus debug = Board(6);
    debug.debugMode = true;
    debug.adapterType = 4;
    const std::vector<std::string> names = ListRowNames(debug);
    // Debug mode adds eleven rows to the usual five. The ASSERT protects the fixed indices below.
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names[5], "PXA Core Power");
    EXPECT_EQ(names[9], "Analyzer 12V Power");
    EXPECT_EQ(names[13], "Board Temperature 2");
    EXPECT_EQ(names[14], "FPGA Temperature");
    EXPECT_EQ(names[15], "AMC Temperature");
    // The names of the added rows depend on the product type, so the same index 5 now has another
    // name.
    debug.productType = 2;
    debug.adapterType = 0;
    EXPECT_EQ(ListRowNames(debug)[5], "Board 1.25V Power");
    EXPECT_EQ(ListRowNames(debug).back(), "Exerciser FPGA Temperature");
    // In text view with debug mode the board row is byte 1 alone.
    SensorRecord r = GoodSample();
    r[kSensorA] = 60;
    EXPECT_EQ(ListValues(r, debug, 1)[3], "95F / 35C");
    EXPECT_EQ(ListRowNames(debug)[9], "Board SAM Temperature");
    // Byte 0, left out of the board row above, has its own row here: (60*9 + 2)/5 + 32 = 140.
    EXPECT_EQ(ListValues(r, debug, 1)[9], "140F / 60C");
}

TEST(TempVoltAlarms, TwelveVoltAlarmLatchesAndRearms) {
    TempVoltSettings settings;
    // One latch serves all the checks of this test; a new one for each call would report the alarm
    // every time.
    AlarmLatch latch;
    SensorRecord r = GoodSample();
    SetVolt(r, kVolt12, 13107);   // 12.80 V over 11.4/12.6
    AlarmCheck c = latch.Check(r, Board(), settings);
    EXPECT_EQ(c.colour[k12Volt], 0x000000FFu);
    EXPECT_EQ(c.colour[k3_3Volt], 0x00A80000u);
    EXPECT_EQ(c.joined, "12V Alarm : 12.80V");
    EXPECT_TRUE(c.beep);
    EXPECT_TRUE(c.newAlarm);
    c = latch.Check(r, Board(), settings);
    EXPECT_TRUE(c.beep) << "a beep on every sample";
    EXPECT_FALSE(c.newAlarm) << "reported once";
    // A sample back in range clears the latch. Without it the high voltage below would count as
    // the same alarm and newAlarm would stay false.
    SetVolt(r, kVolt12, 12288);   // 12.0 V
    c = latch.Check(r, Board(), settings);
    EXPECT_FALSE(c.beep);
    EXPECT_EQ(c.colour[k12Volt], 0x00A80000u);
    SetVolt(r, kVolt12, 13107);
    EXPECT_TRUE(latch.Check(r, Board(), settings).newAlarm) << "re-armed";
}

TEST(TempVoltAlarms, TwoAlarmsJoinAndEdgeCases) {
    TempVoltSettings settings;
    AlarmLatch latch;
    SensorRecord r = GoodSample();
    SetVolt(r, kVolt3_3, 3584);   // 3.50 V
    r[kBoardTemp] = 101;
    r[kSensorA] = 50;
    // The upper limit is put below the 50 C reading to force a second alarm. The texts are joined
    // with a comma in the order of the rows, and one newAlarm flag covers both.
    settings.alarm[kBoard] = {0, 40};
    r[kBoardTemp] = 50;
    AlarmCheck c = latch.Check(r, Board(), settings);
    EXPECT_EQ(c.joined, "3.3V Alarm : 3.50V, Board Temperature Alarm : 122F / 50C");
    EXPECT_TRUE(c.newAlarm);

    // No probe: no external alarm; below 0.1 V: no voltage alarm.
    AlarmLatch other;
    SensorRecord q = GoodSample();
    q[kExtTemp] = 0xFF;
    SetVolt(q, kVolt5, 50);
    settings = TempVoltSettings{};
    settings.alarm[kExternal] = {50, 60};
    // Taken as numbers, both readings would be under their lower limits: 0xFF as -1 against 50,
    // and 50/1024 = 0.05 V against the 5 V limits. Missing values are left out before the limits
    // are compared.
    EXPECT_FALSE(other.Check(q, Board(), settings).beep);

    // Product type 7: the 5 V value takes no part.
    SensorRecord s7 = GoodSample();
    // 1.00 V is high enough to count as a reading, so only the product type decides: type 7
    // ignores it and type 0 beeps.
    SetVolt(s7, kVolt5, 1024);
    EXPECT_FALSE(other.Check(s7, Board(7), TempVoltSettings{}).beep);
    EXPECT_TRUE(other.Check(s7, Board(0), TempVoltSettings{}).beep);

    // Alarms off, no connection, host exerciser: blue and cleared.
    SensorRecord bad = GoodSample();
    SetVolt(bad, kVolt12, 13107);
    AlarmLatch l;
    // The latch has to be set first, or the test further down that switching alarms off clears it
    // would prove nothing.
    ASSERT_TRUE(l.Check(bad, Board(), TempVoltSettings{}).newAlarm);
    TempVoltSettings off;
    off.alarmEnabled = false;
    const AlarmCheck o = l.Check(bad, Board(), off);
    EXPECT_FALSE(o.beep);
    EXPECT_EQ(o.colour[k12Volt], 0x00A80000u);
    EXPECT_FALSE(l.Latched(k12Volt));
    EXPECT_FALSE(l.Check(bad, TempVoltStatus{}, TempVoltSettings{}).beep);
    TempVoltStatus host = Board();
    host.hostExerciser = true;
    EXPECT_FALSE(l.Check(bad, host, TempVoltSettings{}).beep);
}

TEST(TempVoltAlarms, BoardReadingIsTheSameInBothViews) {
    // Debug text view shows byte 1, but the alarm takes the meter's reading.
    TempVoltStatus s = Board();
    s.debugMode = true;
    SensorRecord r = GoodSample();
    r[kSensorA] = 110;
    AlarmLatch latch;
    // The higher of 110 and 35 is checked, although the text view would show 35 in this mode. The
    // text follows the same conversion: (110*9 + 2)/5 + 32 = 230.
    EXPECT_EQ(latch.Check(r, s, TempVoltSettings{}).joined, "Board Temperature Alarm : 230F / 110C");
}

TEST(TempVoltLimits, VoltageAndTemperatureCorrections) {
    Limits v{5.0, 4.0};
    // The flag tells which of the two values was typed and so selects the message. The pair is
    // changed in place: the high value stays and the low one comes down to it.
    EXPECT_EQ(CorrectVoltageLimits(v, true), "High value less than low value");
    EXPECT_EQ(v, (Limits{4.0, 4.0}));
    Limits w{6.0, 5.5};
    EXPECT_EQ(CorrectVoltageLimits(w, false), "Low value greater than high value");
    Limits ok{1, 2};
    EXPECT_EQ(CorrectVoltageLimits(ok, false), "");

    TemperatureLimits t{50, 40, 122, 212};   // C-high typed 40 under low 50
    // The first flag stands for Fahrenheit, the second for the high value. The low 50 comes down
    // to 40, and both Fahrenheit values are then worked out again as 104.
    EXPECT_EQ(CorrectTemperatureLimits(t, false, true), "High value less than low value");
    EXPECT_EQ(t.cLow, 40);
    EXPECT_EQ(t.cHigh, 40);
    EXPECT_EQ(t.fLow, 104);
    EXPECT_EQ(t.fHigh, 104);

    TemperatureLimits f{0, 90, 32, 212};   // F-high typed 212
    EXPECT_EQ(CorrectTemperatureLimits(f, true, true), "");
    // The unit that was typed wins: 212 F replaces the old 90 C by 100 C. No message is given,
    // because the order of the limits is correct.
    EXPECT_EQ(f.cHigh, 100);
    TemperatureLimits c{0, 37, 32, 212};
    EXPECT_EQ(CorrectTemperatureLimits(c, false, true), "");
    EXPECT_EQ(c.fHigh, 99) << "the bar's conversion: 37 C is 99 F";
    TemperatureLimits fl{0, 100, 250, 212};   // F-low above F-high
    EXPECT_EQ(CorrectTemperatureLimits(fl, true, false), "Low value greater than high value");
    // The typed 250 comes down to the high value of 212, and the Celsius pair follows at 100.
    EXPECT_EQ(fl.fLow, 212);
    EXPECT_EQ(fl.cLow, 100);
    EXPECT_EQ(fl.cHigh, 100);
}

TEST(TempVoltLog, LinesWithAndWithoutFiveVolt) {
    const SensorRecord r = GoodSample();
    // Each value except the last is padded to 13 characters, so "3.30V" gets 8 blanks and "12.00V"
    // gets 7. Two blanks follow the time.
    EXPECT_EQ(LogLine("26/12/17 02:00:00", r, Board(), 0),
              "26/12/17 02:00:00  3.30V        5.00V        12.00V       95F / 35C    104F / 40C");
    // For product type 7 the 5 V column is left out entirely, not kept as an empty space.
    EXPECT_EQ(LogLine("26/12/17 02:00:00", r, Board(7), 0),
              "26/12/17 02:00:00  3.30V        12.00V       95F / 35C    104F / 40C");
    // The length of a stamp such as "26/12/17 02:00:00": 8 characters, a blank and 8 more.
    EXPECT_EQ(LogTimeNow().size(), 17u);
}

TEST(TempVoltSettingsStore, DefaultsReadAndWrittenBack) {
    // The process number keeps test programs that run at the same time from sharing a file.
    const std::string path = std::filesystem::temp_directory_path() / ("qb-tempvolt-" + std::to_string(getpid()) + ".ini");
    {
        // The block ends the life of the store before the file is removed below.
        plat::SettingsStore store(path);
        TempVoltSettings s;
        s.Load(store, "M", "S", "/logs/");
        // Nothing is stored yet, so the name is made from the given folder and the default file
        // name.
        EXPECT_EQ(s.logFileName, "/logs/log.tvf");
        EXPECT_FALSE(s.logToFile);
        EXPECT_EQ(s.alarm[k12Volt], (Limits{11.4, 12.6}));
        EXPECT_EQ(s.scale[k3_3Volt], (Limits{3.0, 3.6}));
        s.alarm[k12Volt] = {11.5, 12.5};
        s.shown[k5Volt] = false;
        s.Save(store, "M");
        // Limits are stored as text, which keeps the fraction, and the row switches as numbers.
        // The fallback 9 below shows that a 0 was really written.
        EXPECT_EQ(store.GetString("M", "alarm12VoltLow", ""), "11.5");
        EXPECT_EQ(store.GetDword("M", "b5Volt", 9), 0u);
        // A low end of 20 lies above the high end of 13, which leaves no scale. Both ends then
        // return to 11.0 and 13.0, while the alarm limits of the same row keep their stored
        // values.
        store.SetString("M", "scale12VoltLow", "20");   // empty scale: the default
        TempVoltSettings t;
        t.Load(store, "M", "S", "/logs/");
        EXPECT_EQ(t.alarm[k12Volt], (Limits{11.5, 12.5}));
        EXPECT_FALSE(t.shown[k5Volt]);
        EXPECT_EQ(t.scale[k12Volt], (Limits{11.0, 13.0}));
    }
    std::filesystem::remove(path);
}

} // namespace
