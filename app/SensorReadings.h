#pragma once
// One reading of the board's temperature and voltage sensors: the 28-byte
// payload of HOST_CMD_SENSOR_DATA, also kept with a trace as the stamps of
// its capture. Little-endian; temperatures are signed degrees Celsius (-1:
// no probe), voltages unsigned counts of 1/1024 V (0xFFFF: no reading).

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "SensorReadings_T is read in place");

#pragma pack(push, 1)
struct SensorReadings_T {
    std::int8_t boardTemperature2;    // board SAM temperature below product type 6
    std::int8_t boardTemperature;
    std::int8_t externalTemperature;
    std::int8_t fpgaTemperature;      // exerciser FPGA below product type 6
    std::uint16_t coreVoltage;        // board 1.25 V below product type 6, PXA core power from 6
    std::uint16_t board1V5;
    std::uint16_t board1V8;
    std::uint16_t board2V5;
    std::uint16_t target3V3;
    std::uint16_t target5V;
    std::uint16_t target12V;
    std::int8_t amcTemperature;
    std::uint8_t unused19;
    std::uint16_t analyzer12V;
    std::uint16_t analyzer3V3;
    std::uint16_t amcHost1V8;
    std::uint16_t amcDut1V8;
};
#pragma pack(pop)

constexpr std::size_t kSensorReadingsSize = 28;
static_assert(sizeof(SensorReadings_T) == kSensorReadingsSize);
static_assert(offsetof(SensorReadings_T, coreVoltage) == 4);
static_assert(offsetof(SensorReadings_T, target3V3) == 12);
static_assert(offsetof(SensorReadings_T, target12V) == 16);
static_assert(offsetof(SensorReadings_T, amcTemperature) == 18);
static_assert(offsetof(SensorReadings_T, analyzer12V) == 20);
static_assert(offsetof(SensorReadings_T, amcDut1V8) == 26);
