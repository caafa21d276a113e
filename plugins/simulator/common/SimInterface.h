#pragma once
// The interface object of a firmware simulator plug-in: starts and stops
// the board application of its generation. One board runs per plug-in
// library: a Start while any interface object of the same library runs a
// board fails.

#include "plugins/ISimInterface.h"
#include "plugins/framework/LibraryInstance.h"

#include <memory>

namespace sim {

class CHalvarexApplication;

class CSimInterface : public ISimInterface {
public:
    CSimInterface(ISimObserver* observer, std::uint16_t versionMajor, std::uint16_t versionMinor);
    ~CSimInterface() override;

    std::int32_t Start(std::int32_t busType, const char* analyzerFolder, const char* checkerFolder,
                       const char* statisticsFolder, std::int32_t useMacSerial, std::int32_t* serialOut) override;
    std::int32_t Stop() override;
    std::int32_t GetInfo(std::uint16_t version[2], std::int32_t* kind) override;
    std::int32_t GetLinkKey(std::uint8_t* key, std::uint32_t size) override;
    std::int32_t GetStartError(char* text, std::uint32_t size) override;

    static constexpr std::int32_t kKind = 112;

protected:
    // The board application of this generation.
    virtual std::unique_ptr<CHalvarexApplication> CreateApplication(ISimObserver* observer) = 0;
    // The bus type the board runs with (a generation may fix it).
    virtual std::int32_t BoardBusType(std::int32_t requested) const { return requested; }
    CHalvarexApplication* BaseApplication() const { return application_.get(); }

private:
    ISimObserver* observer_;
    std::uint16_t version_[2];
    std::unique_ptr<CHalvarexApplication> application_;
};


} // namespace sim
