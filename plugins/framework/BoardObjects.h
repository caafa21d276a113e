#pragma once
// The board objects that the application owns and its modules use.

namespace sim {

class CBoardPlatform;
class CFpgaImageRecord;
class CSensorBus;

struct BoardObjects {
    CBoardPlatform* platform = nullptr;
    CFpgaImageRecord* fpga = nullptr;
    CSensorBus* sensors = nullptr;
};

} // namespace sim
