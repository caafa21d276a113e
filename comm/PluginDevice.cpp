#include "comm/PluginDevice.h"

#include "plugins/IPontalisInterface.h"
#include "plugins/ISimInterface.h"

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
    if (accept && accept(record))
        return true;
    Release();
    return false;
}

bool CPluginDevice::Start(std::int32_t choice, const std::string& folder)
{
    std::int32_t serial = 0;   // reported by the plug-in, not needed here
    if (sim_)
        return sim_->Start(choice, folder.c_str(), folder.c_str(), folder.c_str(), 0, &serial) != 0;
    if (pontalis_)
        return pontalis_->Start(0, &serial) != 0;
    return false;
}

bool CPluginDevice::Stop()
{
    if (sim_)
        return sim_->Stop() != 0;
    if (pontalis_)
        return pontalis_->Stop() != 0;
    return false;
}

void CPluginDevice::Release()
{
    delete sim_;
    sim_ = nullptr;
    delete pontalis_;
    pontalis_ = nullptr;
    library_.Unload();
}
