#pragma once
// The host exerciser's interface object and board application: the
// firmware framework of the boards (dispatcher, host link on loopback,
// control module) with one board module, the host exerciser. No analyzer,
// checker or statistics module: their commands find no module.

#include "plugins/IPontalisInterface.h"
#include "plugins/framework/BaseApplication.h"

#include <cstdint>
#include <memory>

class ISimObserver;

namespace pontalis {

inline constexpr std::uint16_t kVersionMajor = 4;
inline constexpr std::uint16_t kVersionMinor = 17;
inline constexpr std::int32_t kInfoKind = 112;
inline constexpr std::uint32_t kSerialNumber = 2;
inline constexpr const char* kBoardName = "Host Exerciser";
inline constexpr const char* kInstanceLockName = "pontalis_mutex";

// Written by Start before any module thread exists, read afterwards.
bool UseMacSerial();
std::uint32_t SerialNumber();
std::uint16_t Port();

class CPontalisApplication : public sim::CBaseApplication {
public:
    // Fixes the board identity: serial number and listening port.
    explicit CPontalisApplication(ISimObserver* observer);
    ~CPontalisApplication() override;

    std::unique_ptr<sim::CMsgThread> CreateControl() override;
};

class CPontalis : public IPontalisInterface {
public:
    explicit CPontalis(ISimObserver* observer) : observer_(observer) {}
    ~CPontalis() override;

    std::int32_t Start(std::int32_t useMacSerial, std::int32_t* serialOut) override;
    std::int32_t Stop() override;
    std::int32_t GetInfo(std::uint16_t version[2], std::int32_t* kind) override;
    std::int32_t GetLinkKey(std::uint8_t* key, std::uint32_t size) override;
    std::int32_t GetStartError(char* text, std::uint32_t size) override;

    CPontalisApplication* Application() const { return application_.get(); }

private:
    ISimObserver* observer_;
    std::unique_ptr<CPontalisApplication> application_;
};

// The single-instance guard taken when the library is loaded: false when
// another copy (in this process or another) holds it.
bool AcquireInstanceLock();

} // namespace pontalis
