#include "app/TempVoltRecord.h"

#include <cstring>

namespace app {

const TempVoltRecord::Stamp& TempVoltRecord::NominalRecord() {
    // Byte 19 is not set by the meter: it stays 0 here.
    static const Stamp record = {0x23, 0x23, 0x35, 0x35, 0x99, 0x04, 0x00, 0x06, 0x33, 0x07,
                                 0x00, 0x0A, 0x33, 0x0D, 0x00, 0x14, 0x00, 0x30, 0x23, 0x00,
                                 0x00, 0x30, 0x33, 0x0D, 0x33, 0x07, 0x33, 0x07};
    return record;
}

const TempVoltRecord::Stamp& TempVoltRecord::EmptyRecord() {
    static const Stamp record = [] {
        Stamp r{};
        for (int i : {0, 1, 2, 3, 18}) r[static_cast<std::size_t>(i)] = 0xFF;
        return r;
    }();
    return record;
}

void TempVoltRecord::SetReadings(const SensorReadings_T& readings) {
    std::memcpy(record_.data(), &readings, record_.size());
}

void TempVoltRecord::Layout(bool boardConnected) {
    if (!boardConnected) record_ = EmptyRecord();
}

} // namespace app
