#include "appbase/FrameServices.h"

#include "comm/Message.h"

#include <atomic>

namespace appbase {

namespace {

IFrameServices& DefaultFrameServices()
{
    static IFrameServices defaults;
    return defaults;
}

std::atomic<IFrameServices*> g_registeredFrameServices{nullptr};

std::string ProfileKey(const std::string& section, const std::string& entry)
{
    return section + '\\' + entry;
}

} // namespace

IFrameServices& FrameServices()
{
    IFrameServices* registered = g_registeredFrameServices.load();
    return registered ? *registered : DefaultFrameServices();
}

void SetFrameServices(IFrameServices* services) { g_registeredFrameServices.store(services); }

uikit::DocTemplate* IFrameServices::GetDocTemplate(unsigned) { return nullptr; }
std::string IFrameServices::GetDocumentsFolder(bool) { return {}; }
void IFrameServices::SetDocumentsFolder(const std::string&) {}
std::string IFrameServices::GetTemplatesFolder(bool) { return {}; }
std::string IFrameServices::GetComplianceFolder(bool) { return {}; }
std::string IFrameServices::FormatHardwareInfo(int) { return {}; }
void IFrameServices::SetComplianceFolder(const std::string&) {}
bool IFrameServices::GetDialogToolTips() { return false; }

std::uint32_t IFrameServices::GetProfileInt(const std::string& section, const std::string& entry,
                                            std::uint32_t fallback)
{
    std::lock_guard<std::mutex> guard(profileLock_);
    auto it = profileInts_.find(ProfileKey(section, entry));
    return it == profileInts_.end() ? fallback : it->second;
}

void IFrameServices::WriteProfileInt(const std::string& section, const std::string& entry, std::uint32_t value)
{
    std::lock_guard<std::mutex> guard(profileLock_);
    profileInts_[ProfileKey(section, entry)] = value;
}

std::string IFrameServices::GetProfileString(const std::string& section, const std::string& entry,
                                             const std::string& fallback)
{
    std::lock_guard<std::mutex> guard(profileLock_);
    auto it = profileStrings_.find(ProfileKey(section, entry));
    return it == profileStrings_.end() ? fallback : it->second;
}

void IFrameServices::WriteProfileString(const std::string& section, const std::string& entry,
                                        const std::string& value)
{
    std::lock_guard<std::mutex> guard(profileLock_);
    profileStrings_[ProfileKey(section, entry)] = value;
}

plat::SettingsStore* IFrameServices::GetProfileStore() { return nullptr; }
std::string IFrameServices::GetProfileSectionKey(const std::string& section) { return section; }

bool IFrameServices::PromptFileName(std::string&, unsigned, unsigned, bool, unsigned) { return false; }

bool IFrameServices::ShowSetupDocument(const CSetup&, std::uint32_t, std::uint32_t, std::uint32_t, const std::string&)
{
    return false;
}

IDeviceMessageConsumer* IFrameServices::GetDataConsumer(int slot)
{
    return slot >= 0 && slot < static_cast<int>(consumers_.size()) ? consumers_[static_cast<std::size_t>(slot)]
                                                                    : nullptr;
}

void IFrameServices::SetDataConsumer(int slot, IDeviceMessageConsumer* consumer)
{
    if (slot >= 0 && slot < static_cast<int>(consumers_.size()))
        consumers_[static_cast<std::size_t>(slot)] = consumer;
}

bool IFrameServices::SendDeviceMessage(CMessage** message)
{
    if (message) {
        delete *message;
        *message = nullptr;
    }
    return false;
}

int IFrameServices::GetConnectionState() { return 0; }
HwInfo_T IFrameServices::GetHwInfo() { return MakeInitialHwInfo(); }
std::string IFrameServices::GetHwInfoText(const std::uint8_t*, std::size_t, bool, const std::string&) { return {}; }
bool IFrameServices::IsComplianceTestSheetOpen() { return false; }
int IFrameServices::GetAnalyzerState() { return analyzerState_; }
void IFrameServices::SetAnalyzerState(int state) { analyzerState_ = state; }
CCommDispatcher* IFrameServices::GetCommDispatcher() { return nullptr; }
bool IFrameServices::AreDebugCommandsEnabled() { return false; }
bool IFrameServices::GetAutoSamplingCrcCheck() { return false; }
bool IFrameServices::HasMainFrame() { return false; }
void IFrameServices::AddStatusLog(int, const std::string&) {}
void IFrameServices::SetCurrentStatus(int, int, const std::string&) {}
void IFrameServices::SetStatusText(const std::string&, bool) {}
void IFrameServices::ShowStatusProgress(int, const std::string&) {}
void IFrameServices::HideStatusProgress() {}
void IFrameServices::ShowSecondaryProgress(int, const std::string&) {}
void IFrameServices::HideSecondaryProgress() {}
TraceOptions IFrameServices::GetTraceOptions() { return {}; }
void IFrameServices::ShowCustomizePage(int) {}
uikit::View* IFrameServices::GetActiveView() { return nullptr; }
void IFrameServices::SearchViewActivated(uikit::View* view) { activatedSearchView_ = view; }
void IFrameServices::SearchViewClosed(uikit::View* view)
{
    if (activatedSearchView_ == view)
        activatedSearchView_ = nullptr;
}
uikit::View* IFrameServices::GetSearchTraceView() { return searchTraceView_; }
void IFrameServices::SetSearchTraceView(uikit::View* view) { searchTraceView_ = view; }
IFrameServices::TraceSearchHardware IFrameServices::GetTraceSearchHardware() { return {}; }
void IFrameServices::ClearSearchMarks() {}
void IFrameServices::CloseTraceWindows() {}
void IFrameServices::ShowPacketDetails(uikit::View*, const std::string&) {}
void IFrameServices::BuildPacketDetailsPayloadText(std::uint64_t, const std::vector<std::uint8_t>&, int, int, int) {}
bool IFrameServices::IsHeaderDataDecoded() { return false; }
void IFrameServices::SetPacketTimeMarkers(const std::array<std::int64_t, 5>&, const std::array<int, 5>&, int) {}
int IFrameServices::GetTimeLineTimeMode() { return 1; }
void IFrameServices::SetPacketTimeTrace(uikit::View*, std::uint64_t, std::int64_t, std::int64_t) {}
void IFrameServices::RemovePacketTimeTrace(uikit::View*) {}
void IFrameServices::SetPacketTimeDecodeFlag(int) {}
void IFrameServices::SetPacketTimeZero(std::int64_t) {}
int IFrameServices::GetProtocolCheckerState() { return protocolCheckerState_; }
void IFrameServices::SetProtocolCheckerState(int state) { protocolCheckerState_ = state; }
void IFrameServices::SetStatusPaneColor(int, unsigned, int) {}
void IFrameServices::SetStatusBitmap(int, unsigned) {}

} // namespace appbase
