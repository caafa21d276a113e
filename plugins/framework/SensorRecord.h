#pragma once
// One sample of the board's temperature and voltage sensors (the payload of
// HOST_CMD_SENSOR_DATA): temperatures in degrees Celsius as signed bytes,
// voltages in units of 1/1024 V, little-endian.

#include <cstddef>
#include <cstdint>

namespace sim {

#pragma pack(push, 1)
struct SensorRecord {
    std::int8_t temperatureA;   // sensor 90, register 1
    std::int8_t temperatureB;   // sensor 88, register 1
    std::int8_t temperatureC;   // sensor 90, register 0
    std::int8_t temperatureD;   // sensor 88, register 0
    std::uint16_t voltage[7];   // offsets 4 to 16
    std::uint8_t reserved[10];
};
#pragma pack(pop)
static_assert(sizeof(SensorRecord) == 28);
static_assert(offsetof(SensorRecord, voltage) == 4);

// Byte offset of a voltage in the record to its index.
constexpr std::size_t VoltageIndex(std::size_t offset) { return (offset - 4) / 2; }

} // namespace sim
