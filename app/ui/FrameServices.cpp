/*
 * Answers the document windows' requests by passing them on to the application object or its main
 * frame, both looked up again at the time of the call. Nothing is stored here, so the object needs
 * no setup and follows the frame as it comes and goes. While the target is missing, a query gives
 * a neutral value or the base class's answer, and most commands do nothing. Profile access takes
 * another path, through a short-lived CProfile. A few methods do more than forward: they open a
 * setup window, fill a hardware record or put together the capture text.
 */
#include "app/ui/FrameServices.h"

#include "app/CaptureConditionsText.h"
#include "app/Profile.h"
#include "app/SensorReadings.h"
#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"
#include "comm/Message.h"
#include "panes/options/TraceOptionsStore.h"
#include "resources/ResourceIds.h"
#include "setup/ui/CSetupDoc.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"

#include <algorithm>
#include <cstring>

namespace {

// Null both before the application object exists and while it has no main frame, so callers need
// just one test. The pointer is fetched per call and not kept, because the frame may be gone by
// the next one.
CMainFrame* ServicesMainFrame()
{
    CQuorbit2000App* app = CQuorbit2000App::Get();
    return app ? app->GetMainFrame() : nullptr;
}

} // namespace

uikit::DocTemplate* CFrameServices::GetDocTemplate(unsigned resourceId)
{
    CQuorbit2000App* app = CQuorbit2000App::Get();
    return app ? app->GetDocTemplate(resourceId) : nullptr;
}

// An empty string means there is no application object to ask; callers that join a file name to
// the result have to allow for that.
std::string CFrameServices::GetDocumentsFolder(bool keepSlash)
{
    CQuorbit2000App* app = CQuorbit2000App::Get();
    return app ? app->GetDocumentsFolder(keepSlash) : std::string();
}

void CFrameServices::SetDocumentsFolder(const std::string& folder)
{
    if (CQuorbit2000App* app = CQuorbit2000App::Get())
        app->SetDocumentsFolder(folder);
}

std::string CFrameServices::GetTemplatesFolder(bool keepSlash)
{
    CQuorbit2000App* app = CQuorbit2000App::Get();
    return app ? app->GetTemplatesFolder(keepSlash) : std::string();
}

std::string CFrameServices::GetComplianceFolder(bool keepSlash)
{
    CQuorbit2000App* app = CQuorbit2000App::Get();
    return app ? app->GetComplianceFolder(keepSlash) : std::string();
}

std::string CFrameServices::FormatHardwareInfo(int kind)
{
    CMainFrame* frame = ServicesMainFrame();
    return frame ? frame->FormatHardwareInfo(kind) : std::string();
}

void CFrameServices::SetComplianceFolder(const std::string& folder)
{
    if (CQuorbit2000App* app = CQuorbit2000App::Get())
        app->SetComplianceFolder(folder);
}

bool CFrameServices::GetDialogToolTips()
{
    CQuorbit2000App* app = CQuorbit2000App::Get();
    return app && app->DialogToolTips() != 0;
}

// The profile calls go through a CProfile made for the one call, so they work without an
// application object or a main frame.
std::uint32_t CFrameServices::GetProfileInt(const std::string& section, const std::string& entry,
                                            std::uint32_t fallback)
{
    return app::CProfile().GetInt(section, entry, fallback);
}

void CFrameServices::WriteProfileInt(const std::string& section, const std::string& entry, std::uint32_t value)
{
    app::CProfile().WriteInt(section, entry, value);
}

std::string CFrameServices::GetProfileString(const std::string& section, const std::string& entry,
                                             const std::string& fallback)
{
    return app::CProfile().GetString(section, entry, fallback);
}

void CFrameServices::WriteProfileString(const std::string& section, const std::string& entry,
                                        const std::string& value)
{
    app::CProfile().WriteString(section, entry, value);
}

plat::SettingsStore* CFrameServices::GetProfileStore() { return &app::CProfile().Store(); }

std::string CFrameServices::GetProfileSectionKey(const std::string& section)
{
    return app::CProfile().SectionKey(section);
}

// False without an application object, in which case fileName is left as the caller passed it.
bool CFrameServices::PromptFileName(std::string& fileName, unsigned titleId, unsigned flags, bool open,
                                    unsigned docType)
{
    CQuorbit2000App* app = CQuorbit2000App::Get();
    return app && app->DoPromptFileName(fileName, titleId, flags, open, docType, 0);
}

// Opens a setup window in two steps: the callback fills the new document from the setup while it
// is being opened, then SetSetup applies the setup once more together with the sub-setup,
// sequencer and run value. False when the template is missing, no document comes back or it is not
// a CSetupDoc; the title and the values are then not touched.
bool CFrameServices::ShowSetupDocument(const CSetup& setup, std::uint32_t subSetup, std::uint32_t sequencer,
                                       std::uint32_t runValue, const std::string& title)
{
    uikit::DocTemplate* setupTemplate = GetDocTemplate(res::IDR_SETUP);
    // The window is built for the setup's bus, which need not be the
    // connected board's (or there is none).
    auto* doc = setupTemplate ? dynamic_cast<CSetupDoc*>(setupTemplate->OpenDocumentWith([&setup](uikit::Document& d) {
        // The template hands over a plain Document, so its class is checked first. The callback
        // answers false for a document of another class or when NewFromSetup fails. It holds the
        // setup by reference, which is valid only while this function runs.
        auto* s = dynamic_cast<CSetupDoc*>(&d);
        return s && s->NewFromSetup(setup);
    }))
                              : nullptr;
    if (!doc)
        return false;
    doc->SetTitle(title);
    // Again now that the window exists: its position, and the setup as
    // captured (the new window took the bus's default field layout).
    doc->SetSetup(setup, static_cast<int>(subSetup), static_cast<int>(sequencer), static_cast<int>(runValue));
    return true;
}

IDeviceMessageConsumer* CFrameServices::GetDataConsumer(int slot)
{
    CMainFrame* frame = ServicesMainFrame();
    return frame ? frame->GetDataConsumer(slot) : nullptr;
}

void CFrameServices::SetDataConsumer(int slot, IDeviceMessageConsumer* consumer)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->SetDataConsumer(slot, consumer);
}

// Without a frame the base class decides what becomes of the message and what is returned, so the
// message is not simply dropped here.
bool CFrameServices::SendDeviceMessage(CMessage** message)
{
    if (CMainFrame* frame = ServicesMainFrame())
        return frame->SendDeviceMessage(message);
    return IFrameServices::SendDeviceMessage(message);
}

// 0 stands for no frame as well as for a frame that reports 0; HasMainFrame tells the two apart.
int CFrameServices::GetConnectionState()
{
    CMainFrame* frame = ServicesMainFrame();
    return frame ? frame->GetConnectionState() : 0;
}

bool CFrameServices::IsComplianceTestSheetOpen()
{
    CMainFrame* frame = ServicesMainFrame();
    return frame && frame->GetComplianceTestSheet();
}

// Reads from the same place SetAnalyzerState writes to: the frame if there is one, else the base
// class. The two must choose alike, or a state set without a frame could not be read back. Nothing
// here carries a value from the base class over to a frame created later.
int CFrameServices::GetAnalyzerState()
{
    CMainFrame* frame = ServicesMainFrame();
    return frame ? frame->GetAnalyzerState() : IFrameServices::GetAnalyzerState();
}

void CFrameServices::SetAnalyzerState(int state)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->SetAnalyzerState(state);
    else
        IFrameServices::SetAnalyzerState(state);
}

CCommDispatcher* CFrameServices::GetCommDispatcher()
{
    CMainFrame* frame = ServicesMainFrame();
    return frame ? frame->GetDispatcher() : nullptr;
}

// The record starts with the initial values and the frame then writes into it, so without a frame
// the caller still gets a fully initialised record.
HwInfo_T CFrameServices::GetHwInfo()
{
    HwInfo_T record = MakeInitialHwInfo();
    if (CMainFrame* frame = ServicesMainFrame())
        frame->GetHwInfo(record);
    return record;
}

// Works from the record alone, so it can be used for any record and not just the current board's.
// With the simulator bit set searchValue is -1, otherwise 0. The capability word keeps its bits in
// the signed setup value: 0x80000001 becomes -2147483647, so test it by bits and not by sign.
appbase::IFrameServices::TraceSearchHardware CFrameServices::TraceSearchHardwareOf(const HwInfo_T& record)
{
    TraceSearchHardware hardware;
    hardware.searchValue = (record.capabilityFlags & kHwCapSimulator) != 0 ? -1 : 0;
    hardware.searchLimit = record.clockPeriodPs;
    hardware.setupValue = static_cast<std::int32_t>(record.capabilityFlags);
    return hardware;
}

appbase::IFrameServices::TraceSearchHardware CFrameServices::GetTraceSearchHardware()
{
    return TraceSearchHardwareOf(GetHwInfo());
}

// The stamp is raw bytes laid out like SensorReadings_T. At most the size of that structure is
// copied, so a longer stamp is cut off, while a shorter one leaves the remaining readings zero:
// with a length of 4, four bytes are filled and the rest stays 0. A null stamp gives all-zero
// readings.
std::string CFrameServices::GetHwInfoText(const std::uint8_t* stamp, std::size_t length, bool liveTrace,
                                          const std::string& traceHardwareText)
{
    SensorReadings_T readings{};
    if (stamp)
        std::memcpy(&readings, stamp, std::min(length, sizeof readings));
    app::CaptureBoard board;
    // A live trace takes its board from the hardware record of this moment. Any other trace must
    // use the text stored with it, since the board connected now may differ from the one that
    // captured it.
    if (liveTrace) {
        const HwInfo_T record = GetHwInfo();
        board.productType = record.productType;
        board.adapterType = record.adapterType;
    } else {
        board = app::ReadCaptureBoard(traceHardwareText);
    }
    std::string text;
    return app::FormatCaptureConditions(text, readings, board, AreDebugCommandsEnabled());
}

// Any debug mode other than 0 counts as enabled. GetHwInfoText passes this answer on, so the mode
// can affect the capture text too.
bool CFrameServices::AreDebugCommandsEnabled()
{
    CMainFrame* frame = ServicesMainFrame();
    return frame && frame->GetDebugMode() != 0;
}

bool CFrameServices::GetAutoSamplingCrcCheck()
{
    CMainFrame* frame = ServicesMainFrame();
    return frame && frame->GetAutoSamplingCrcCheck() != 0;
}

// Lets a caller tell a real answer from the defaults the other methods give without a frame.
bool CFrameServices::HasMainFrame() { return ServicesMainFrame() != nullptr; }

// Status texts and progress are not queued: what is sent while there is no frame is lost and does
// not appear once one is created.
void CFrameServices::AddStatusLog(int kind, const std::string& text)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->AddStatusLog(kind, text);
}

void CFrameServices::SetCurrentStatus(int instrument, int state, const std::string& text)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->SetCurrentStatus(instrument, state, text);
}

void CFrameServices::SetStatusText(const std::string& text, bool beep)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->SetStatusText(text, beep);
}

void CFrameServices::ShowStatusProgress(int percent, const std::string& text)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->ShowStatusProgress(percent, text);
}

void CFrameServices::HideStatusProgress()
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->HideStatusProgress();
}

void CFrameServices::ShowSecondaryProgress(int percent, const std::string& text)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->ShowSecondaryProgress(percent, text);
}

void CFrameServices::HideSecondaryProgress()
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->HideSecondaryProgress();
}

// The stored values are also used when the frame exists but has no customize manager yet, so the
// test needs both. The options start from their own defaults before the profile is read into them.
appbase::TraceOptions CFrameServices::GetTraceOptions()
{
    // The Analyzer Trace page's settings; without a frame the stored values.
    if (CMainFrame* frame = ServicesMainFrame(); frame && frame->GetCustomizeManager())
        return frame->GetTraceOptions();
    appbase::TraceOptions options;
    const app::CProfile profile;
    options::ReadTraceOptions(profile.Store(), profile.SectionKey("CustomizeTracePage"), options);
    return options;
}

void CFrameServices::ShowCustomizePage(int page)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->ShowCustomizePage(page);
}

// Null at any missing link: no frame, no active child window, or a child without an active view.
// Callers must test the result.
uikit::View* CFrameServices::GetActiveView()
{
    CMainFrame* frame = ServicesMainFrame();
    uikit::MdiChildFrame* child = frame ? frame->ActiveChildFrame() : nullptr;
    return child ? child->GetActiveView() : nullptr;
}

void CFrameServices::ClearSearchMarks()
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->ClearSearchMarks();
}

// The base class is told first and in every case; the frame hears of it only if there is one. The
// view is still alive during this call, so receivers can drop their pointers to it.
void CFrameServices::SearchViewClosed(uikit::View* view)
{
    IFrameServices::SearchViewClosed(view);
    if (CMainFrame* frame = ServicesMainFrame())
        frame->SearchViewClosed(view);
}

void CFrameServices::CloseTraceWindows()
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->CloseTraceWindows(false);
}

void CFrameServices::ShowPacketDetails(uikit::View* view, const std::string& html)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->ShowPacketDetails(view, html);
}

void CFrameServices::BuildPacketDetailsPayloadText(std::uint64_t address, const std::vector<std::uint8_t>& payload,
                                                   int payloadDwords, int firstByteEnables, int lastByteEnables)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->BuildPacketDetailsPayloadText(address, payload, payloadDwords, firstByteEnables, lastByteEnables);
}

bool CFrameServices::IsHeaderDataDecoded()
{
    CMainFrame* frame = ServicesMainFrame();
    return frame && frame->IsHeaderDataDecoded();
}

void CFrameServices::SetPacketTimeMarkers(const std::array<std::int64_t, 5>& times, const std::array<int, 5>& levels,
                                          int active)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->SetPacketTimeMarkers(times, levels, active);
}

// The time mode without a frame is 1, not 0 as in most of the other integer queries here.
int CFrameServices::GetTimeLineTimeMode()
{
    CMainFrame* frame = ServicesMainFrame();
    return frame ? frame->GetTimeLineTimeMode() : 1;
}

// No copy of the trace is kept here, so one announced while there is no frame has to be announced
// again later.
void CFrameServices::SetPacketTimeTrace(uikit::View* view, std::uint64_t packetCount, std::int64_t spanStart,
                                        std::int64_t spanEnd)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->SetPacketTimeTrace(view, packetCount, spanStart, spanEnd);
}

void CFrameServices::RemovePacketTimeTrace(uikit::View* view)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->RemovePacketTimeTrace(view);
}

void CFrameServices::SetPacketTimeDecodeFlag(int timeUnits)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->SetPacketTimeDecodeFlag(timeUnits);
}

void CFrameServices::SetPacketTimeZero(std::int64_t zero)
{
    if (CMainFrame* frame = ServicesMainFrame())
        frame->SetPacketTimeZero(zero);
}
