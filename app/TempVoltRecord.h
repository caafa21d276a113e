#pragma once
// The sensor record that the temperature and voltage meter holds, which an
// analyzer capture takes as its stamp at sampling start, trigger and
// completion: a nominal record until the first sample, the empty record
// whenever the meter is laid out without a board connected (or on the host
// exerciser, which has no sensors), else the latest sample the frame fed it.

#include "app/SensorReadings.h"

#include <array>
#include <cstdint>

namespace app {

class TempVoltRecord {
public:
    using Stamp = std::array<std::uint8_t, kSensorReadingsSize>;

    // 35 degrees Celsius for the board, AMC and sensor-A temperatures, 53
    // for the probe and the FPGA; the voltages near their nominal values.
    static const Stamp& NominalRecord();
    // No temperature (0xFF) in bytes 0 to 3 and 18, every other byte 0.
    static const Stamp& EmptyRecord();

    // A sample of the sensor reply.
    void SetReadings(const SensorReadings_T& readings);
    // The meter's layout: without a board the empty record is fed.
    void Layout(bool boardConnected);
    // The held record (the stamp a capture takes).
    const Stamp& GetStamp() const { return record_; }

private:
    Stamp record_ = NominalRecord();
};

} // namespace app
