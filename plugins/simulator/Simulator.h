#pragma once
// The interface object of the PCI, PCI-X and VME simulator. One board runs
// per process: a Start while any interface object of this library runs a
// board fails.

#include "plugins/ISimInterface.h"

#include <memory>

namespace sim {

class CKvtApplication;

class CSimulator : public ISimInterface {
public:
    static constexpr std::uint16_t kVersionMajor = 4;
    static constexpr std::uint16_t kVersionMinor = 17;
    static constexpr std::int32_t kKind = 112;

    explicit CSimulator(ISimObserver* observer);
    ~CSimulator() override;

    std::int32_t Start(std::int32_t busType, const char* analyzerFolder, const char* checkerFolder,
                       const char* statisticsFolder, std::int32_t useMacSerial, std::int32_t* serialOut) override;
    std::int32_t Stop() override;
    std::int32_t GetInfo(std::uint16_t version[2], std::int32_t* kind) override;

    CKvtApplication* Application() const { return application_.get(); }

private:
    ISimObserver* observer_;
    std::unique_ptr<CKvtApplication> application_;
};

} // namespace sim
