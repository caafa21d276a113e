/*
 * Turns a raw sensor record into display texts, alarm results and log lines, and loads, corrects
 * and stores the settings that steer them. Readings go through the same few accessors and
 * formatters whether they end in the text view or the log, so the wording agrees. The instrument
 * status decides which rows exist and which sensor stands for the board temperature. AlarmLatch
 * carries flags from one sample to the next, so successive samples must go to the same object in
 * order.
 */
#include "panes/meters/TempVoltModel.h"

#include "platform/SettingsStore.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace meters {

// The byte is signed: 0xFF reads as -1, which the formatter and the alarm check take as no probe.
std::int8_t Temperature(const SensorRecord& r, std::size_t offset) { return static_cast<std::int8_t>(r[offset]); }

// Low byte first: 0x00 followed by 0x0C gives 0x0C00, or 3072, which Volts turns into 3.0. The
// offset must leave room for a second byte, as the array access is not range checked.
std::uint16_t RawVoltage(const SensorRecord& r, std::size_t offset) {
    return static_cast<std::uint16_t>(r[offset] | (r[offset + 1] << 8));
}

double Volts(std::uint16_t raw) { return raw / 1024.0; }

const SensorRecord& NominalSensorRecord() {
    static const SensorRecord record = {0x23, 0x23, 0x35, 0x35, 0x99, 0x04, 0x00, 0x06, 0x33, 0x07,
                                        0x00, 0x0A, 0x33, 0x0D, 0x00, 0x14, 0x00, 0x30, 0x23, 0x00,
                                        0x00, 0x30, 0x33, 0x0D, 0x33, 0x07, 0x33, 0x07};
    return record;
}

const SensorRecord& EmptySensorRecord() {
    // The five temperature bytes become -1 and the voltages stay 0, so connected readings format
    // as "No Probe" and "No Power" and raise no alarm.
    static const SensorRecord record = [] {
        SensorRecord r{};
        for (std::size_t i : {0u, 1u, 2u, 3u, 18u}) r[i] = 0xFF;
        return r;
    }();
    return record;
}

// For readings from 0 up, the added 2 rounds to the nearest degree: 36 gives 326 / 5 = 65, then
// 97, where the exact value is 96.8.
int CelsiusToFahrenheit(int celsius) { return (celsius * 9 + 2) / 5 + 32; }

int FahrenheitToCelsius(double fahrenheit) { return static_cast<int>(std::trunc((fahrenheit - 32) * 5 / 9)); }

std::string FormatTemperature(std::int8_t celsius, bool checkConnection, bool connected) {
    // The connection test comes first, so a temperature still held from earlier is not shown once
    // the connection is gone.
    if (checkConnection && !connected) return "Not Connected";
    if (celsius == -1) return "No Probe";
    return plat::Format("%dF / %dC", CelsiusToFahrenheit(celsius), static_cast<int>(celsius));
}

std::string FormatVoltage(std::uint16_t raw, bool checkConnection, bool connected) {
    if (raw != 0xFFFF) {
        const double v = Volts(raw);
        // The smallest raw value shown is 103, about 0.101 V. Unlike the temperature text, a
        // usable voltage is returned before the connection is looked at, so it is shown even when
        // disconnected.
        if (v >= 0.1) return plat::Format("%.2fV", v);
    }
    if (checkConnection && !connected) return "Not Connected";
    return "No Power";
}

// ---- Settings ---------------------------------------------------------------

namespace {

struct LimitNames {
    const char* shown;
    const char* alarmLow;
    const char* alarmHigh;
    const char* scaleLow;
    const char* scaleHigh;
};

// Rows follow MeterIndex, since Load and Save index this table with the meter number. A row out of
// order would attach one meter's stored limits to another.
constexpr LimitNames kNames[kMeterCount] = {
    {"b3_3Volt", "alarm3_3VoltLow", "alarm3_3VoltHigh", "scale3_3VoltLow", "scale3_3VoltHigh"},
    {"b5Volt", "alarm5VoltLow", "alarm5VoltHigh", "scale5VoltLow", "scale5VoltHigh"},
    {"b12Volt", "alarm12VoltLow", "alarm12VoltHigh", "scale12VoltLow", "scale12VoltHigh"},
    {"bIntTemp", "alarmIntTempLow", "alarmIntTempHigh", "scaleIntTempLow", "scaleIntTempHigh"},
    {"bExtTemp", "alarmExtTempLow", "alarmExtTempHigh", "scaleExtTempLow", "scaleExtTempHigh"},
};

double ReadDouble(const plat::SettingsStore& store, const std::string& key, const char* name, double fallback) {
    const std::optional<std::string> text = store.GetString(key, name);
    if (!text) return fallback;
    char* end = nullptr;
    const double v = std::strtod(text->c_str(), &end);
    // Missing text, text without a leading number, and infinity or NaN all give the fallback.
    // Trailing characters are ignored, so "3.3V" reads as 3.3.
    return end == text->c_str() || !std::isfinite(v) ? fallback : v;
}

} // namespace

// The voltage limits are 5 percent either side of nominal, such as 4.75 and 5.25 for 5 V. The
// index is unchecked and must lie from 0 to 4.
Limits TempVoltSettings::DefaultAlarm(int meter) {
    static constexpr Limits kAlarm[kMeterCount] = {{3.135, 3.465}, {4.75, 5.25}, {11.4, 12.6}, {0, 100}, {0, 100}};
    return kAlarm[meter];
}

Limits TempVoltSettings::DefaultScale(int meter) {
    static constexpr Limits kScale[kMeterCount] = {{3.0, 3.6}, {4.5, 5.5}, {11.0, 13.0}, {0, 100}, {0, 100}};
    return kScale[meter];
}

void TempVoltSettings::Load(const plat::SettingsStore& store, const std::string& meterKey,
                            const std::string& sheetKey, const std::string& logFolder) {
    // A stored value other than 1 falls back to the meter view.
    viewType = store.GetDword(meterKey, "nViewType", 0) == 1 ? 1 : 0;
    alarmEnabled = store.GetDword(meterKey, "bAlarmEnabled", 1) != 0;
    for (int m = 0; m < kMeterCount; ++m) {
        const LimitNames& n = kNames[m];
        shown[m] = store.GetDword(meterKey, n.shown, 1) != 0;
        alarm[m] = {ReadDouble(store, meterKey, n.alarmLow, DefaultAlarm(m).low),
                    ReadDouble(store, meterKey, n.alarmHigh, DefaultAlarm(m).high)};
        scale[m] = {ReadDouble(store, meterKey, n.scaleLow, DefaultScale(m).low),
                    ReadDouble(store, meterKey, n.scaleHigh, DefaultScale(m).high)};
        // An empty scale has no needle angle: the default takes its place.
        if (!(scale[m].high > scale[m].low)) scale[m] = DefaultScale(m);
    }
    logToFile = store.GetDword(sheetKey, "LogToFile", 0) != 0;
    logFileName = store.GetString(sheetKey, "LogFileName", logFolder + kDefaultLogFileName);
}

// Writes what Load reads under meterKey; the log file choices are stored separately by SaveLog.
// "%g" keeps six significant digits, so 12.34567 is stored as 12.3457.
void TempVoltSettings::Save(plat::SettingsStore& store, const std::string& meterKey) const {
    store.SetDword(meterKey, "nViewType", static_cast<std::uint32_t>(viewType));
    store.SetDword(meterKey, "bAlarmEnabled", alarmEnabled ? 1 : 0);
    for (int m = 0; m < kMeterCount; ++m) {
        const LimitNames& n = kNames[m];
        store.SetDword(meterKey, n.shown, shown[m] ? 1 : 0);
        store.SetString(meterKey, n.alarmLow, plat::Format("%g", alarm[m].low));
        store.SetString(meterKey, n.alarmHigh, plat::Format("%g", alarm[m].high));
        store.SetString(meterKey, n.scaleLow, plat::Format("%g", scale[m].low));
        store.SetString(meterKey, n.scaleHigh, plat::Format("%g", scale[m].high));
    }
}

void TempVoltSettings::SaveLog(plat::SettingsStore& store, const std::string& sheetKey) const {
    store.SetDword(sheetKey, "LogToFile", logToFile ? 1 : 0);
    store.SetString(sheetKey, "LogFileName", logFileName);
}

// ---- Readings and rows --------------------------------------------------------

double BoardTemperature(const SensorRecord& r, const TempVoltStatus& s, int viewType) {
    if (viewType == 1 && s.debugMode) return Temperature(r, kBoardTemp);
    if (s.adapterType == 4) return Temperature(r, kAmcTemp);
    // With one sensor at -1, the other wins if it reads 0 or more; the result is -1 when both are
    // missing.
    return std::max<int>(Temperature(r, kSensorA), Temperature(r, kBoardTemp));
}

namespace {

// One row of the text view: its name and how its value reads.
struct Row {
    std::string name;
    bool temperature;
    std::size_t offset;   // kBoardTemp: the board temperature reading
};

// The names and values of the text view both come from this list, which keeps them aligned as long
// as both calls get the same status. Without a usable board it has exactly five rows, because
// No5Volt() and the debug rows both require Board().
std::vector<Row> Rows(const TempVoltStatus& s) {
    std::vector<Row> rows = {{"Target Bus 3.3V Power", false, kVolt3_3}};
    if (!s.No5Volt()) rows.push_back({"Target Bus 5V Power", false, kVolt5});
    rows.push_back({"Target Bus 12V Power", false, kVolt12});
    rows.push_back({"Board Temperature", true, kBoardTemp});
    rows.push_back({"External Temperature", true, kExtTemp});
    if (s.debugMode && s.Board()) {
        const bool xmc = s.productType >= 6;
        rows.push_back({xmc ? "PXA Core Power" : "Board 1.25V Power", false, kCoreVolt});
        rows.push_back({"Board 1.5V Power", false, kVolt1_5});
        rows.push_back({"Board 1.8V Power", false, kVolt1_8});
        rows.push_back({"Board 2.5V Power", false, kVolt2_5});
        if (s.adapterType == 4) {
            rows.push_back({"Analyzer 12V Power", false, kAnalyzer12});
            rows.push_back({"Analyzer 3.3V Power", false, kAnalyzer3_3});
            rows.push_back({"AMC Host 1.8V Power", false, kAmcHost1_8});
            rows.push_back({"AMC DUT 1.8V Power", false, kAmcDut1_8});
        }
        rows.push_back({xmc ? "Board Temperature 2" : "Board SAM Temperature", true, kSensorA});
        rows.push_back({xmc ? "FPGA Temperature" : "Exerciser FPGA Temperature", true, kFpgaTemp});
        if (s.adapterType == 4) rows.push_back({"AMC Temperature", true, kAmcTemp});
    }
    return rows;
}

} // namespace

std::vector<std::string> ListRowNames(const TempVoltStatus& s) {
    std::vector<std::string> names;
    for (const Row& row : Rows(s)) names.push_back(row.name);
    return names;
}

std::vector<std::string> ListValues(const SensorRecord& r, const TempVoltStatus& s, int viewType) {
    std::vector<std::string> values;
    const std::vector<Row> rows = Rows(s);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (!s.connected) {
            // The fixed indexes hold because the 5 V row is present whenever Board() is false:
            // rows 0 to 2 are voltages, 3 and 4 temperatures.
            values.push_back(i < 5 ? "Not Connected" : "");
        } else if (s.hostExerciser) {
            values.push_back(i < 3 ? "No Power" : i < 5 ? "No Probe" : "");
        } else if (row.temperature) {
            // The board row can combine two sensors, so it goes through BoardTemperature; the
            // other temperature rows read their own byte.
            const int c = row.offset == kBoardTemp && row.name == "Board Temperature"
                              ? static_cast<int>(BoardTemperature(r, s, viewType))
                              : Temperature(r, row.offset);
            values.push_back(FormatTemperature(static_cast<std::int8_t>(c), true, s.connected));
        } else {
            values.push_back(FormatVoltage(RawVoltage(r, row.offset), true, s.connected));
        }
    }
    return values;
}

// ---- Alarms -------------------------------------------------------------------

void AlarmLatch::Clear() { std::fill(std::begin(latched_), std::end(latched_), false); }

// Compares one sample with the alarm limits and updates the latch. The result starts with no alarm
// and the normal colours, so a skipped sensor keeps both.
AlarmCheck AlarmLatch::Check(const SensorRecord& r, const TempVoltStatus& s, const TempVoltSettings& settings) {
    AlarmCheck check;
    if (!settings.alarmEnabled || !s.Board()) {
        Clear();
        return check;
    }
    constexpr std::uint32_t kRed = 0x000000FF;
    std::vector<std::string> texts;
    static constexpr const char* kVoltText[3] = {"3.3V Alarm : %.2fV", "5V Alarm : %.2fV", "12V Alarm : %.2fV"};
    static constexpr std::size_t kVoltOffset[3] = {kVolt3_3, kVolt5, kVolt12};
    for (int m = 0; m < 3; ++m) {
        if (m == k5Volt && s.No5Volt()) continue;   // no 5 V sensor
        const double v = Volts(RawVoltage(r, kVoltOffset[m]));
        // No power is not an alarm, so an unpowered bus does not count as below its low limit.
        if (v < 0.1) continue;
        const Limits& l = settings.alarm[m];
        // A value equal to a limit is still in range. With a high limit of 3.465, raw 3548 (3.4648
        // V) passes and 3549 (3.4658 V) raises "3.3V Alarm : 3.47V".
        check.out[m] = v < l.low || v > l.high;
        if (check.out[m]) {
            check.colour[m] = kRed;
            texts.push_back(plat::Format(kVoltText[m], v));
        }
    }
    // The board thermometer shows the same reading in either view.
    const int board = static_cast<int>(BoardTemperature(r, s, 0));
    const int external = Temperature(r, kExtTemp);
    const struct { int meter; int celsius; const char* text; } temps[] = {
        {kBoard, board, "Board Temperature Alarm : %dF / %dC"},
        {kExternal, external, "External Temperature Alarm : %dF / %dC"},
    };
    for (const auto& t : temps) {
        // A missing probe would otherwise fall below a low limit of 0.
        if (t.celsius == -1) continue;
        const Limits& l = settings.alarm[t.meter];
        check.out[t.meter] = t.celsius < l.low || t.celsius > l.high;
        if (check.out[t.meter]) {
            check.colour[t.meter] = kRed;
            texts.push_back(plat::Format(t.text, CelsiusToFahrenheit(t.celsius), t.celsius));
        }
    }
    for (const std::string& t : texts) check.joined += (check.joined.empty() ? "" : ", ") + t;
    check.beep = !texts.empty();
    if (check.beep) {
        for (int m = 0; m < kMeterCount; ++m) {
            // The beep repeats with every sample in alarm, but newAlarm is set only when a meter's
            // flag was clear. If 3.3 V goes out and then 12 V, both samples report a new alarm. If
            // 3.3 V recovers and fails again while 12 V stays out, its flag is still set and
            // nothing new is reported.
            if (check.out[m] && !latched_[m]) {
                latched_[m] = true;
                check.newAlarm = true;
            }
        }
    } else {
        // Flags are released together, once a sample has no alarm at all; the next excursion then
        // counts as new.
        Clear();
    }
    return check;
}

// ---- Log file -------------------------------------------------------------------

const char* const kLogHeaderStart =
    "Time               3.3V Power   5V Power     12V Power    Board Temp   Ext Temp";
// Differs from the other header just in calling the board column "Int Temp", padded to the same
// width.
const char* const kLogHeaderOptions =
    "Time               3.3V Power   5V Power     12V Power    Int Temp     Ext Temp";

std::string LogLine(const std::string& localTime, const SensorRecord& r, const TempVoltStatus& s, int viewType) {
    const std::string v33 = FormatVoltage(RawVoltage(r, kVolt3_3), true, s.connected);
    const std::string v5 = FormatVoltage(RawVoltage(r, kVolt5), true, s.connected);
    const std::string v12 = FormatVoltage(RawVoltage(r, kVolt12), true, s.connected);
    const std::string board =
        FormatTemperature(static_cast<std::int8_t>(BoardTemperature(r, s, viewType)), true, s.connected);
    const std::string ext = FormatTemperature(Temperature(r, kExtTemp), true, s.connected);
    // Tests the product type alone, unlike No5Volt(), so the 5 V field is left out even while
    // disconnected.
    if (s.productType == 7)
        return plat::Format("%s  %s        %s       %s    %s", localTime.c_str(), v33.c_str(), v12.c_str(),
                            board.c_str(), ext.c_str());
    return plat::Format("%s  %s        %s        %s       %s    %s", localTime.c_str(), v33.c_str(), v5.c_str(),
                        v12.c_str(), board.c_str(), ext.c_str());
}

std::string LogTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The text takes 17 characters and a terminator, well within the buffer.
    std::strftime(text, sizeof text, "%y/%m/%d %H:%M:%S", &local);
    return text;
}

} // namespace meters

namespace meters {

const char* const kLowGreaterText = "Low value greater than high value";
const char* const kHighLessText = "High value less than low value";

// The high bound wins whichever one was edited; editedHigh only picks the message. Low 3.5 with
// high 3.3 becomes 3.3 for both. Equal bounds are no conflict.
std::string CorrectVoltageLimits(Limits& limits, bool editedHigh) {
    if (!(limits.low > limits.high)) return {};
    limits.low = limits.high;
    return editedHigh ? kHighLessText : kLowGreaterText;
}

std::string CorrectTemperatureLimits(TemperatureLimits& t, bool editedFahrenheit, bool editedHigh) {
    // Both units are compared because the edited one has not yet been carried over to the other.
    const bool conflict = t.cLow > t.cHigh || t.fLow > t.fHigh;
    if (!conflict) {
        if (editedFahrenheit) {
            (editedHigh ? t.cHigh : t.cLow) = FahrenheitToCelsius(editedHigh ? t.fHigh : t.fLow);
        } else {
            // The fraction is dropped before conversion, so 37.8 C is treated as 37 and gives 99
            // F.
            const double c = editedHigh ? t.cHigh : t.cLow;
            (editedHigh ? t.fHigh : t.fLow) = CelsiusToFahrenheit(static_cast<int>(std::trunc(c)));
        }
        return {};
    }
    // A conflict rewrites both bounds in both units from the edited unit's high. In Fahrenheit,
    // low 120 and high 100 become 100 and 100, with 37 C for both; in Celsius, low 50 and high 40
    // become 40 and 40, with 104 F.
    if (editedFahrenheit) {
        t.fLow = t.fHigh;
        t.cLow = t.cHigh = FahrenheitToCelsius(t.fHigh);
    } else {
        t.cLow = t.cHigh;
        t.fLow = t.fHigh = CelsiusToFahrenheit(static_cast<int>(std::trunc(t.cHigh)));
    }
    return editedHigh ? kHighLessText : kLowGreaterText;
}

} // namespace meters
