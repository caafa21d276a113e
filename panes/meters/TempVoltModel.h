#pragma once
// What the temperature and voltage bar knows without its widgets: the sensor
// record of the instrument's reply 23 (28 bytes, little-endian), the text
// forms of its readings, the bar's settings, the rows of the text view, the
// alarm check with its latched flags and the lines of the ".tvf" log file.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plat { class SettingsStore; }

namespace meters {

constexpr std::size_t kSensorRecordSize = 28;
using SensorRecord = std::array<std::uint8_t, kSensorRecordSize>;

// Byte offsets of the record.
enum SensorOffset : std::size_t {
    kSensorA = 0, kBoardTemp = 1, kExtTemp = 2, kFpgaTemp = 3, kCoreVolt = 4, kVolt1_5 = 6, kVolt1_8 = 8,
    kVolt2_5 = 10, kVolt3_3 = 12, kVolt5 = 14, kVolt12 = 16, kAmcTemp = 18, kAnalyzer12 = 20, kAnalyzer3_3 = 22,
    kAmcHost1_8 = 24, kAmcDut1_8 = 26,
};

std::int8_t Temperature(const SensorRecord& r, std::size_t offset);
std::uint16_t RawVoltage(const SensorRecord& r, std::size_t offset);
double Volts(std::uint16_t raw);   // raw / 1024

// The record held until the first sample, and the one fed without a board.
const SensorRecord& NominalSensorRecord();
const SensorRecord& EmptySensorRecord();

// The one conversion of a whole-degree Celsius reading: (c*9 + 2)/5 + 32,
// truncated toward zero (35 gives 95, 37 gives 99).
int CelsiusToFahrenheit(int celsius);
// The options page's conversion back: trunc((f - 32)*5/9).
int FahrenheitToCelsius(double fahrenheit);

// "Not Connected" when checkConnection is set and nothing is connected;
// "No Probe" for -1; else "%dF / %dC".
std::string FormatTemperature(std::int8_t celsius, bool checkConnection = false, bool connected = true);
// raw / 1024 as "%.2fV" from 0.1 V on (0xFFFF is no reading); below, "No
// Power", or "Not Connected" when checkConnection is set and not connected.
std::string FormatVoltage(std::uint16_t raw, bool checkConnection = false, bool connected = true);

// What the bar knows of the program and the instrument.
struct TempVoltStatus {
    bool connected = false;
    bool hostExerciser = false;
    int productType = 0;
    int adapterType = 0;
    bool debugMode = false;
    bool Board() const { return connected && !hostExerciser; }
    // A board without a 5 V sensor.
    bool No5Volt() const { return Board() && productType == 7; }
};

// The five meters, in the bar's order.
enum MeterIndex { k3_3Volt = 0, k5Volt = 1, k12Volt = 2, kBoard = 3, kExternal = 4, kMeterCount = 5 };

struct Limits {
    double low = 0, high = 0;
    bool operator==(const Limits&) const = default;
};

struct TempVoltSettings {
    int viewType = 0;                           // 0 meters, 1 text
    bool shown[kMeterCount] = {true, true, true, true, true};
    bool alarmEnabled = true;
    Limits alarm[kMeterCount] = {{3.135, 3.465}, {4.75, 5.25}, {11.4, 12.6}, {0, 100}, {0, 100}};
    Limits scale[kMeterCount] = {{3.0, 3.6}, {4.5, 5.5}, {11.0, 13.0}, {0, 100}, {0, 100}};
    bool logToFile = false;
    std::string logFileName;

    static Limits DefaultAlarm(int meter);
    static Limits DefaultScale(int meter);
    // Values of "TempVoltMeter" under meterKey and of "TempVoltPropSheet"
    // under sheetKey; logFolder (with its trailing '/') gives the default name.
    void Load(const plat::SettingsStore& store, const std::string& meterKey, const std::string& sheetKey,
              const std::string& logFolder);
    void Save(plat::SettingsStore& store, const std::string& meterKey) const;
    void SaveLog(plat::SettingsStore& store, const std::string& sheetKey) const;
};

// The board temperature: byte 1 in text view with debug mode, the AMC byte on
// adapter type 4, else the higher of bytes 0 and 1.
double BoardTemperature(const SensorRecord& r, const TempVoltStatus& s, int viewType);

// The row names of the text view, in order.
std::vector<std::string> ListRowNames(const TempVoltStatus& s);
// The Value column, row by row, for the record.
std::vector<std::string> ListValues(const SensorRecord& r, const TempVoltStatus& s, int viewType);

// The outcome of one alarm check.
struct AlarmCheck {
    std::uint32_t colour[kMeterCount] = {0x00A80000, 0x00A80000, 0x00A80000, 0x00A80000, 0x00A80000};
    bool out[kMeterCount] = {};
    std::string joined;     // the alarm texts of this sample, joined with ", "
    bool beep = false;      // at least one alarm is active
    bool newAlarm = false;  // a latched flag was newly set: log, show the bar
};

class AlarmLatch {
public:
    // The check of one sample; the latched flags follow. Alarms off, no
    // connection or the host exerciser clear them and colour everything blue.
    AlarmCheck Check(const SensorRecord& r, const TempVoltStatus& s, const TempVoltSettings& settings);
    bool Latched(int meter) const { return latched_[meter]; }
    void Clear();

private:
    bool latched_[kMeterCount] = {};
};

// The log file's name in the log folder unless the user chose another.
inline constexpr const char* kDefaultLogFileName = "log.tvf";
// The header lines and the sample line of the log file (without line end).
extern const char* const kLogHeaderStart;
extern const char* const kLogHeaderOptions;
std::string LogLine(const std::string& localTime, const SensorRecord& r, const TempVoltStatus& s, int viewType);
// The local time as "%y/%m/%d %H:%M:%S".
std::string LogTimeNow();

} // namespace meters

namespace meters {

// The corrections of the options' limit pages when an edit loses the focus.
// A voltage row: low above high sets low to high; the message names the
// edited bound ("" without a conflict).
std::string CorrectVoltageLimits(Limits& limits, bool editedHigh);

// A temperature row in both units. Without a conflict the other unit of the
// edited bound follows; with one (low above high in either unit) low becomes
// high in the edited unit and the other unit's two values the converted high.
struct TemperatureLimits {
    double cLow = 0, cHigh = 100, fLow = 32, fHigh = 212;
};
std::string CorrectTemperatureLimits(TemperatureLimits& limits, bool editedFahrenheit, bool editedHigh);

extern const char* const kLowGreaterText;   // "Low value greater than high value"
extern const char* const kHighLessText;     // "High value less than low value"

} // namespace meters
