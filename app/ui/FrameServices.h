#pragma once
// The frame's services for the document windows, answered by the
// application object and its main frame (defaults while either is missing).

#include "appbase/FrameServices.h"

class CFrameServices : public appbase::IFrameServices {
public:
    uikit::DocTemplate* GetDocTemplate(unsigned resourceId) override;
    std::string GetDocumentsFolder(bool keepSlash) override;
    void SetDocumentsFolder(const std::string& folder) override;
    std::string GetTemplatesFolder(bool keepSlash) override;
    std::string GetComplianceFolder(bool keepSlash) override;
    std::string FormatHardwareInfo(int kind) override;
    void SetComplianceFolder(const std::string& folder) override;
    bool GetDialogToolTips() override;
    std::uint32_t GetProfileInt(const std::string& section, const std::string& entry, std::uint32_t fallback) override;
    void WriteProfileInt(const std::string& section, const std::string& entry, std::uint32_t value) override;
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& fallback) override;
    void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
    plat::SettingsStore* GetProfileStore() override;
    std::string GetProfileSectionKey(const std::string& section) override;
    bool PromptFileName(std::string& fileName, unsigned titleId, unsigned flags, bool open, unsigned docType) override;

    bool ShowSetupDocument(const CSetup& setup, std::uint32_t subSetup, std::uint32_t sequencer,
                           std::uint32_t runValue, const std::string& title) override;

    IDeviceMessageConsumer* GetDataConsumer(int slot) override;
    void SetDataConsumer(int slot, IDeviceMessageConsumer* consumer) override;
    bool SendDeviceMessage(CMessage** message) override;
    int GetConnectionState() override;
    bool IsComplianceTestSheetOpen() override;
    int GetAnalyzerState() override;
    void SetAnalyzerState(int state) override;
    CCommDispatcher* GetCommDispatcher() override;
    HwInfo_T GetHwInfo() override;
    std::string GetHwInfoText(const std::uint8_t* stamp, std::size_t length, bool liveTrace,
                              const std::string& traceHardwareText) override;
    bool AreDebugCommandsEnabled() override;
    bool GetAutoSamplingCrcCheck() override;

    bool HasMainFrame() override;
    void AddStatusLog(int kind, const std::string& text) override;
    void SetCurrentStatus(int instrument, int state, const std::string& text) override;
    void SetStatusText(const std::string& text, bool beep) override;
    void ShowStatusProgress(int percent, const std::string& text) override;
    void HideStatusProgress() override;
    void ShowSecondaryProgress(int percent, const std::string& text) override;
    void HideSecondaryProgress() override;

    appbase::TraceOptions GetTraceOptions() override;
    void ShowCustomizePage(int page) override;
    uikit::View* GetActiveView() override;
    // A closing trace view leaves the search sheet before it is gone.
    void SearchViewClosed(uikit::View* view) override;

    // Trace search: the board record's values. The instrument may search
    // unless the board is the firmware simulator (capability bit 31); the
    // limit is the bus clock period (ps); the setup value the capability word.
    TraceSearchHardware GetTraceSearchHardware() override;
    static TraceSearchHardware TraceSearchHardwareOf(const HwInfo_T& record);

    // Trace compare and count.
    void ClearSearchMarks() override;
    void CloseTraceWindows() override;

    // The serial panes: forwarded to the main frame.
    void ShowPacketDetails(uikit::View* view, const std::string& html) override;
    void BuildPacketDetailsPayloadText(std::uint64_t address, const std::vector<std::uint8_t>& payload,
                                       int payloadDwords, int firstByteEnables, int lastByteEnables) override;
    bool IsHeaderDataDecoded() override;
    void SetPacketTimeMarkers(const std::array<std::int64_t, 5>& times, const std::array<int, 5>& levels,
                              int active) override;
    int GetTimeLineTimeMode() override;
    void SetPacketTimeTrace(uikit::View* view, std::uint64_t packetCount, std::int64_t spanStart,
                            std::int64_t spanEnd) override;
    void RemovePacketTimeTrace(uikit::View* view) override;
    void SetPacketTimeDecodeFlag(int timeUnits) override;
    void SetPacketTimeZero(std::int64_t zero) override;

    // The options dialog's view pages, asked through the main frame.
    appbase::SetupOptions GetSetupOptions() override;
    appbase::PacketOptions GetPacketOptions() override;
    appbase::StatisticsSetupOptions GetStatisticsSetupSettings() override;
    appbase::ChartOptions GetChartOptions() override;
    appbase::BatOptions GetBatOptions() override;
    appbase::ExerciserOptions GetExerciserOptions() override;
    appbase::FontInfo GetNotepadFont() override;

    // The protocol checker's lamps and run state (FrameServicesChecker.cpp).
    int GetProtocolCheckerState() override;
    void SetProtocolCheckerState(int state) override;
    void SetStatusPaneColor(int pane, unsigned bitmapId, int position) override;
    void SetStatusBitmap(int line, unsigned bitmapId) override;
};
