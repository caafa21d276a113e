#pragma once
// What the document windows need of the application object and the main
// frame, seen through one interface so that a window's library never links
// the frame. The program registers its frame's implementation; without one
// (tests, a window library on its own) this base answers: no connection, no
// debug commands, nothing shown, the Analyzer Trace page's defaults, and
// profile values kept in memory.

#include "appbase/OptionSettings.h"
#include "comm/HwInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CCommDispatcher;
class CMessage;
class CSetup;
namespace plat { class SettingsStore; }
class IDeviceMessageConsumer;
namespace uikit {
class DocTemplate;
class Document;
class View;
}

namespace appbase {

// The settings of the options dialog's Analyzer Trace page ("CustomizeTracePage").
struct TraceOptions {
    int fieldSwapping = 1;          // fields may be dragged to other columns
    int ballisticMode = 3;          // mouse ballistic scrolling: 0 off, 1 linear, 2 squared, 3 cubed
    int keyboardBallistic = 1;      // keyboard scrolling speeds up
    int keyboardDoublingKeys = 10;  // key repeats before the speed doubles
    int scrollTracking = 1;         // the view follows the scroll box while it is dragged
    int tooltipTraceField = 1;      // heading hints
    int tooltipData = 1;            // value hints
    int tooltipBookMark = 1;        // bookmark hints
    // Colours (0x00BBGGRR) in the order of the page's colour list: transaction
    // header, transaction body, protocol error, clock, ladder, wave, wave grid,
    // search highlight, compare line, compare field, highlight and compare
    // line, highlight and compare field.
    std::array<std::uint32_t, 12> colors = {0xA80000, 0,        0xC0,     0xA80000, 0,        0,
                                            0xFFF5F5, 0xDCDCDC, 0xE0FFFF, 0x5BADFF, 0xB4FFFF, 0x498BFF};
    FontInfo font;                  // the trace lists (the view's bar and the grid)
    FontInfo ladderFont;            // the waveform bus ladder (the field cells)
    bool operator==(const TraceOptions&) const = default;
};

class IFrameServices {
public:
    virtual ~IFrameServices() = default;

    // ---- Application object
    // The document template of a document type (129 to 138); none without a program.
    virtual uikit::DocTemplate* GetDocTemplate(unsigned resourceId);
    // The Documents folder that file dialogs start in; empty when none.
    virtual std::string GetDocumentsFolder(bool keepSlash);
    virtual void SetDocumentsFolder(const std::string& folder);
    virtual std::string GetTemplatesFolder(bool keepSlash);
    // The compliance checker's folder (its reports and setup files); empty when none.
    virtual std::string GetComplianceFolder(bool keepSlash);
    virtual void SetComplianceFolder(const std::string& folder);
    // The option "DialogToolTips".
    virtual bool GetDialogToolTips();
    // The program's profile: a section below the program's settings root.
    virtual std::uint32_t GetProfileInt(const std::string& section, const std::string& entry, std::uint32_t fallback);
    virtual void WriteProfileInt(const std::string& section, const std::string& entry, std::uint32_t value);
    virtual std::string GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& fallback);
    virtual void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
    // The settings store and key of a profile section, for windows that keep
    // their placement there; none without a program (nothing is kept).
    virtual plat::SettingsStore* GetProfileStore();
    virtual std::string GetProfileSectionKey(const std::string& section);
    // The program's file dialog over the document types (flags: 0x4 hide
    // read-only, 0x800 path must exist, 0x1000 file must exist); true when a
    // file was chosen, then in fileName.
    virtual bool PromptFileName(std::string& fileName, unsigned titleId, unsigned flags, bool open, unsigned docType);

    // Opens a new analyzer setup window with a copy of the setup (the trace
    // information's "Show Setup"); false when there is none to open.
    virtual bool ShowSetupDocument(const CSetup& setup, std::uint32_t subSetup, std::uint32_t sequencer,
                                   std::uint32_t runValue, const std::string& title);

    // ---- Main frame: devices
    // The receiver of the device replies of a consumer slot (0 the current trace).
    virtual IDeviceMessageConsumer* GetDataConsumer(int slot);
    virtual void SetDataConsumer(int slot, IDeviceMessageConsumer* consumer);
    // Hands the message over while a device is connected; otherwise deletes
    // it and clears the caller's pointer.
    virtual bool SendDeviceMessage(CMessage** message);
    // 1 while an instrument is connected.
    virtual int GetConnectionState();
    // The connected hardware's record (the initial record without one).
    virtual HwInfo_T GetHwInfo();
    // The text lines of one voltage and temperature stamp of a trace (the
    // stamp's bytes as the trace file keeps them). The board it was taken
    // with: the connected one for a live trace, else the one the trace's
    // stored hardware text names.
    virtual std::string GetHwInfoText(const std::uint8_t* stamp, std::size_t length, bool liveTrace,
                                      const std::string& traceHardwareText);
    // The hardware information text of the connected board (kind 0 or 1),
    // as a saved trace's header keeps it; empty without a board.
    virtual std::string FormatHardwareInfo(int kind);
    // An open compliance test sheet: documents then close at once.
    virtual bool IsComplianceTestSheetOpen();
    // The analyzer's run state as the frame keeps it (0 idle, 1 started,
    // 3 completed); the base keeps it in memory.
    virtual int GetAnalyzerState();
    virtual void SetAnalyzerState(int state);
    // The frame's device-message dispatcher (trace uploads); none without one.
    virtual CCommDispatcher* GetCommDispatcher();
    // The hidden "Enable &Debug Commands" setting.
    virtual bool AreDebugCommandsEnabled();
    // The hidden "Enable automatic sampling with &CRC check" setting.
    virtual bool GetAutoSamplingCrcCheck();

    // ---- Main frame: status
    // false without a main frame: the callers skip their view and status steps.
    virtual bool HasMainFrame();
    // kind 1 blue, 2 red, else the default colour.
    virtual void AddStatusLog(int kind, const std::string& text);
    virtual void SetCurrentStatus(int instrument, int state, const std::string& text);
    virtual void SetStatusText(const std::string& text, bool beep);
    virtual void ShowStatusProgress(int percent, const std::string& text);
    virtual void HideStatusProgress();

    // ---- Main frame: the exerciser's secondary progress (memory files)
    virtual void ShowSecondaryProgress(int percent, const std::string& text);
    virtual void HideSecondaryProgress();

    // ---- Main frame: trace windows
    virtual TraceOptions GetTraceOptions();
    // Opens the options dialog on a page (1 the Analyzer Trace page).
    virtual void ShowCustomizePage(int page);
    // The active view of the main frame's active child frame; none without one.
    virtual uikit::View* GetActiveView();
    // The trace view that became active (the search sheet is told) and the
    // one withdrawn from it (deactivated or destroyed). The base keeps the
    // active one.
    virtual void SearchViewActivated(uikit::View* view);
    virtual void SearchViewClosed(uikit::View* view);
    uikit::View* GetActivatedSearchView() const { return activatedSearchView_; }
    // The parallel-bus trace view that search results go to.
    virtual uikit::View* GetSearchTraceView();
    virtual void SetSearchTraceView(uikit::View* view);

    // ---- Main frame: trace search, compare and count
    // The hardware's trace search values: the instrument searches its trace
    // memory when searchValue is not negative and searchLimit is at most
    // 1,000,000; setupValue goes to the search model of an edge search.
    struct TraceSearchHardware {
        std::int32_t searchValue = -1;
        std::uint32_t searchLimit = 0xFFFFFFFFu;
        std::int32_t setupValue = 0;
    };
    virtual TraceSearchHardware GetTraceSearchHardware();
    // Removes the search and compare marks and unbinds the compared views.
    virtual void ClearSearchMarks();
    // Closes every trace window (after a count dialog the frame asked to end).
    virtual void CloseTraceWindows();

    // ---- Main frame: the serial panes (the packet details pane and the
    // packet distribution bar). The base shows nothing.
    // The packet details (HTML) of the view's current packet.
    virtual void ShowPacketDetails(uikit::View* view, const std::string& html);
    // The payload of those details, as the pane's payload text.
    virtual void BuildPacketDetailsPayloadText(std::uint64_t address, const std::vector<std::uint8_t>& payload,
                                               int payloadDwords, int firstByteEnables, int lastByteEnables);
    // Whether the details pane asks for decoded header data.
    virtual bool IsHeaderDataDecoded();
    // The five marker times from packet 0 (halt, trigger, Z, Y, X; -2^31
    // unset), their drawing orders and the moving marker (4 X, 3 Y, 2 Z, 0 none).
    virtual void SetPacketTimeMarkers(const std::array<std::int64_t, 5>& times, const std::array<int, 5>& levels,
                                      int active);
    // The link time line's time mode: 0 symbol times, 1 seconds.
    virtual int GetTimeLineTimeMode();
    // The packet distribution bar bound to a serial trace view: the trace's
    // packet count and its time span (the first packet's start to the last
    // packet's time stamp, clock ticks); detached from a closing view.
    virtual void SetPacketTimeTrace(uikit::View* view, std::uint64_t packetCount, std::int64_t spanStart,
                                    std::int64_t spanEnd);
    virtual void RemovePacketTimeTrace(uikit::View* view);
    // The view's time-units flag (decode flag bit 1) and its absolute-time
    // zero relative to the start of the trace.
    virtual void SetPacketTimeDecodeFlag(int timeUnits);
    virtual void SetPacketTimeZero(std::int64_t zero);

    // ---- Main frame: the options dialog's view pages. The base answers each
    // page's defaults (no packet rows).
    virtual SetupOptions GetSetupOptions();
    virtual PacketOptions GetPacketOptions();
    virtual StatisticsSetupOptions GetStatisticsSetupSettings();
    virtual ChartOptions GetChartOptions();
    virtual BatOptions GetBatOptions();
    virtual ExerciserOptions GetExerciserOptions();
    virtual FontInfo GetNotepadFont();

    // ---- Main frame: the protocol checker's lamps and run state
    // The checker's state as the frame keeps it (0 enabled, 1 triggered,
    // 2 disabled, 3 cleared); the base keeps it in memory.
    virtual int GetProtocolCheckerState();
    virtual void SetProtocolCheckerState(int state);
    // A lamp bitmap in a status bar pane, and in a line of the
    // current-status page.
    virtual void SetStatusPaneColor(int pane, unsigned bitmapId, int position);
    virtual void SetStatusBitmap(int line, unsigned bitmapId);

private:
    std::mutex profileLock_;
    std::map<std::string, std::uint32_t> profileInts_;
    std::map<std::string, std::string> profileStrings_;
    std::array<IDeviceMessageConsumer*, 10> consumers_{};   // the dispatcher's ten slots
    uikit::View* searchTraceView_ = nullptr;
    uikit::View* activatedSearchView_ = nullptr;
    int analyzerState_ = 0;
    int protocolCheckerState_ = 0;
};

// The registered services, or the defaults of the base when none is registered.
IFrameServices& FrameServices();
// Registers the program's services (none: back to the defaults). The caller keeps ownership.
void SetFrameServices(IFrameServices* services);

} // namespace appbase
