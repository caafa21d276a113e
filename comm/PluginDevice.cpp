/*
 * Loads a plug-in library, obtains its interface object and drives it through start and stop. The
 * kind given at construction decides which of the two interface pointers Load fills, and the other
 * methods branch on whichever is set. Load has to succeed before Start can; Start then stores
 * either the link key or the plug-in's error text.
 */
#include "comm/PluginDevice.h"

#include "plugins/IPontalisInterface.h"
#include "plugins/ISimInterface.h"

#include "comm/DeviceCommands.h"

#include <algorithm>
#include <cstring>

CPluginDevice::~CPluginDevice()
{
    Release();
}

bool CPluginDevice::Load(const std::string& absolutePath, std::int32_t productType, std::uint32_t capabilityFlags,
                         const AcceptCheck& accept)
{
    Release();
    if (!library_.Load(absolutePath))
        return false;

    std::uint16_t version[2] = {0, 0};
    std::int32_t kind = static_cast<std::int32_t>(kHwInfoNoKind);
    if (kind_ == Kind::Simulator) {
        auto entry = library_.Function<GetSimInterfaceFunction>(kGetSimInterfaceName);
        sim_ = entry ? entry(nullptr) : nullptr;
        if (sim_)
            sim_->GetInfo(version, &kind);
    } else {
        auto entry = library_.Function<GetPontalisInterfaceFunction>(kGetPontalisInterfaceName);
        pontalis_ = entry ? entry(nullptr) : nullptr;
        if (pontalis_)
            pontalis_->GetInfo(version, &kind);
    }
    // One test covers both a missing export and an export that returned null.
    if (!IsLoaded()) {
        library_.Unload();
        return false;
    }

    HwInfo_T record = MakePluginHwInfo();
    record.kind = static_cast<std::uint32_t>(kind);
    record.firmwareVersionMajor = version[0];
    record.firmwareVersionMinor = version[1];
    record.productType = productType;
    record.capabilityFlags = capabilityFlags;
    // An empty accept callback counts as a refusal.
    if (accept && accept(record))
        return true;
    Release();
    return false;
}

namespace {

// The key and the failure reason through whichever interface the plug-in has.
template <typename Interface>
bool TakeStartResult(Interface* plugin, bool started, std::vector<std::uint8_t>& key, std::string& error)
{
    if (started) {
        key.assign(qb::comm::kLinkKeySize, 0);
        // The start succeeds only if the plug-in reports exactly kLinkKeySize bytes; any other
        // size, negative ones included, stops it again.
        const std::int32_t size = plugin->GetLinkKey(key.data(), static_cast<std::uint32_t>(key.size()));
        if (size == static_cast<std::int32_t>(qb::comm::kLinkKeySize))
            return true;
        // Without its key nothing could drive the board.
        key.clear();
        plugin->Stop();
        error = "the plug-in gave no link key";
        return false;
    }
    char text[512] = {};
    plugin->GetStartError(text, sizeof text);
    // Keeps the text terminated even if the plug-in fills all 512 bytes.
    text[sizeof text - 1] = '\0';
    error = text;
    return false;
}

} // namespace

bool CPluginDevice::Start(std::int32_t choice, const std::string& folder)
{
    std::int32_t serial = 0;   // reported by the plug-in, not needed here
    // clear() alone would leave the old key bytes in the vector's buffer, so they are zeroed
    // first.
    std::fill(linkKey_.begin(), linkKey_.end(), 0);
    linkKey_.clear();
    startError_.clear();
    if (sim_) {
        const bool started = sim_->Start(choice, folder.c_str(), folder.c_str(), folder.c_str(), 0, &serial) != 0;
        return TakeStartResult(sim_, started, linkKey_, startError_);
    }
    if (pontalis_)
        return TakeStartResult(pontalis_, pontalis_->Start(0, &serial) != 0, linkKey_, startError_);
    // Not loaded: the error text stays empty.
    return false;
}

bool CPluginDevice::Stop()
{
    std::fill(linkKey_.begin(), linkKey_.end(), 0);
    linkKey_.clear();
    if (sim_)
        return sim_->Stop() != 0;
    if (pontalis_)
        return pontalis_->Stop() != 0;
    return false;
}

void CPluginDevice::Release()
{
    // The objects' code lives in the library, so they go before it is unloaded; deleting a null
    // pointer does nothing.
    delete sim_;
    sim_ = nullptr;
    delete pontalis_;
    pontalis_ = nullptr;
    library_.Unload();
}
