#pragma once
// One plug-in board: a firmware simulator or the host exerciser, loaded
// from the program folder by absolute path. While loaded it holds the
// library and the interface object the library's export returned; the
// object is deleted through its destructor before the library is freed.

#include "comm/HwInfo.h"

#include "platform/DynamicLibrary.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ISimInterface;
class IPontalisInterface;

class CPluginDevice {
public:
    enum class Kind { Simulator, HostExerciser };
    // Decides whether a loaded plug-in may stay; gets its partial board record.
    using AcceptCheck = std::function<bool(const HwInfo_T& record)>;

    explicit CPluginDevice(Kind kind) : kind_(kind) {}
    ~CPluginDevice();
    CPluginDevice(const CPluginDevice&) = delete;
    CPluginDevice& operator=(const CPluginDevice&) = delete;

    // Forgets an earlier load, loads the library, takes the interface object
    // from the export, asks it for its version and kind into a record that
    // is zero but for the kind 0xFFFFFFFF, writes the product type and the
    // capability flags and offers the record to accept. Missing library,
    // missing export, null object and refusal leave the plug-in unloaded,
    // silently. True when it stays loaded.
    bool Load(const std::string& absolutePath, std::int32_t productType, std::uint32_t capabilityFlags,
              const AcceptCheck& accept);
    bool IsLoaded() const { return sim_ != nullptr || pontalis_ != nullptr; }

    // A simulator: the bus choice and the simulator folder for its three
    // folders. The host exerciser ignores both. False when not loaded or
    // the plug-in refuses.
    // After a start the plug-in's link key (sent first on the link) is
    // kept; after a failed start the plug-in's reason.
    bool Start(std::int32_t choice, const std::string& folder);
    // False when not loaded. Forgets the link key.
    bool Stop();
    const std::vector<std::uint8_t>& LinkKey() const { return linkKey_; }
    const std::string& StartError() const { return startError_; }
    // Deletes the interface object and frees the library.
    void Release();

private:
    Kind kind_;
    plat::DynamicLibrary library_;
    ISimInterface* sim_ = nullptr;
    IPontalisInterface* pontalis_ = nullptr;
    std::vector<std::uint8_t> linkKey_;
    std::string startError_;
};
