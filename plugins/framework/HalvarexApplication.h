#pragma once
// The board application of the Halvarex boards: the platform, sensor and
// FPGA image objects, the board identity, the host link's port, the display
// and the log control thread.

#include "plugins/framework/BaseApplication.h"
#include "plugins/framework/BoardObjects.h"

#include <memory>

namespace sim {

class CBoardPlatform;
class CFpgaImageRecord;
class CLogControl;
class CSensorBus;

class CHalvarexApplication : public CBaseApplication {
public:
    explicit CHalvarexApplication(ISimObserver* observer);
    ~CHalvarexApplication() override;

    bool Init() override;
    bool Start() override;
    bool Run() override;

    BoardObjects Board() const;

protected:
    std::unique_ptr<CFpgaImageRecord> fpga_;
    std::unique_ptr<CBoardPlatform> platform_;
    std::unique_ptr<CSensorBus> sensors_;
    std::unique_ptr<CLogControl> logControl_;
};

} // namespace sim
