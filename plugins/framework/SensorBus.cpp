/*
 * Answers sensor reads with fixed values: ReadRecord fills a record from the nominal voltage
 * table, and ReadElapsedTime gives zeros, skipping an output passed as null.
 */
#include "plugins/framework/SensorBus.h"

#include <cstring>

namespace sim {

std::uint16_t CSensorBus::NominalVoltage(int channel)
{
    // In units of 1/1024 V, so 2304 is 2.25 V, 5120 is 5 V and 12288 is 12 V.
    static const std::uint16_t kNominal[6] = {2304, 2560, 3379, 5120, 12288, 3379};
    return (channel >= 0 && channel < 6) ? kNominal[channel] : 0;
}

bool CSensorBus::ReadRecord(SensorRecord* out, int boardKind) const
{
    if (!out)
        return false;
    // Temperatures and reserved bytes keep this 0.
    std::memset(out, 0, sizeof *out);
    out->voltage[VoltageIndex(4)] = NominalVoltage(0);    // sensor 90 channel 0
    out->voltage[VoltageIndex(6)] = NominalVoltage(1);    // sensor 90 channel 1
    // Byte offset 8 is index (8 - 4) / 2 = 2; board kinds other than 3 get 0xFFFF there.
    out->voltage[VoltageIndex(8)] = boardKind == 3 ? NominalVoltage(0) : 0xFFFF;
    out->voltage[VoltageIndex(10)] = NominalVoltage(1);
    out->voltage[VoltageIndex(12)] = NominalVoltage(2);
    out->voltage[VoltageIndex(14)] = NominalVoltage(3);
    out->voltage[VoltageIndex(16)] = NominalVoltage(4);
    return true;
}

bool CSensorBus::ReadElapsedTime(std::uint32_t* word, std::uint16_t* cached)
{
    // The simulated bus reads 0.
    const std::uint32_t value = 0;
    if (!haveCached_) {
        cached_ = 0;
        haveCached_ = true;
    }
    if (word)
        *word = value >> 2;
    if (cached)
        *cached = cached_;
    return true;
}

} // namespace sim
