#pragma once
// One serial-link (PCI Express) trace as the rest of the program sees it:
// the serial trace document embeds it, and views, dialogs and the main
// frame reach the trace only through it. It embeds the trace's cache
// worker and forwards to it while the trace is valid (the worker started);
// an invalid trace answers 0, null or empty and does nothing. It owns the
// trace's address mnemonics, routes the worker's notifications on the
// message bus and starts saves and searches as jobs on the worker.
//
// Routing: WM_TRACE_READY and WM_TRACE_BLOCK_CACHED are for the document's
// current view (dropped without a document); WM_TRACE_LOADED for the view
// and the main window; the save results go to the main window and, as
// WM_COMMAND with the message number, to the view; the rest to the main
// window.

#include "trace/ITraceCacheOwner.h"
#include "trace/serial/CSerialTraceCache.h"
#include "trace/serial/CSerialTracePacketRecords.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CAddrMnemonic;
class ITraceDocument;
class ITraceSender;

namespace plat {
class Archive;
class MessageBus;
}

// The trace information record (328 bytes in all; zero while invalid).
struct SerialTraceInfo_T {
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t busType = 0;
    std::uint32_t packetCount = 0;
    std::uint32_t firstSavedPacket = 0;
    std::uint32_t triggerIndex = 0;
    std::uint32_t triggerTimeLow = 0;
    std::uint32_t triggerTimeHigh = 0;
    std::uint32_t samplingPeriod = 0;
    std::uint32_t samplingMode = 0;
    std::uint32_t triggered = 0;
    std::uint32_t scramblingType = 0;
    std::uint32_t decodeFlags = 0;
    std::uint32_t zoomFactor = 0;
    std::uint32_t viewIndex = 0;
    std::uint32_t viewType = 0;
    std::uint32_t layerType = 0;
    std::uint32_t linkWidth = 0;
    std::array<std::uint32_t, 60> counters{};
    std::array<std::uint8_t, 16> trailing{};
};

// What a save or export job of a serial trace is asked to do.
struct CSerialTraceSaveRequest {
    std::string source;
    std::string destination;
    std::uint32_t first = 0;   // packets (or view lines for text)
    std::uint32_t last = 0;
    bool asFile = true;        // a ".str" file, else packet text
    bool saveAs = false;
    std::uint32_t maxPayloadDwords = 1;
    bool wrapPayload = true;
    bool collapseLink = false;
    std::map<int, int> linkMap;
    bool collapseSplit = false;
    std::map<int, int> splitMap;
};

class CSerialTrace;

// What a search job of a serial trace is asked to do (CSerialTraceSearch).
struct CSerialTraceSearchRequest {
    const void* receiver = nullptr;   // who gets the result list
    int kind = 0;   // 1 find next, 6 and above compare, others find all
    std::vector<std::uint8_t> request;   // laid out as SerialSearchRequest.h says
    // Compare only: the second trace (shared so that it outlives the job;
    // null compares with this trace) and the offset: packet index i of this
    // trace meets index i + offset of the other.
    std::shared_ptr<CSerialTrace> other;
    std::int64_t offset = 0;
};

class CSerialTrace : public ITraceCacheOwner {
public:
    using SaveJobMaker = std::function<std::unique_ptr<CTraceJob>(CSerialTrace&, const CSerialTraceSaveRequest&)>;
    using SearchJobMaker =
        std::function<std::unique_ptr<CTraceJob>(CSerialTrace&, const CSerialTraceSearchRequest&)>;
    static void SetSaveJobMaker(SaveJobMaker maker);
    static void SetSearchJobMaker(SearchJobMaker maker);

    // bus: where the notifications go (the program's main bus by default).
    // startWorker false leaves the trace invalid (the worker not started).
    explicit CSerialTrace(plat::MessageBus* bus = nullptr, bool startWorker = true);
    ~CSerialTrace() override;
    CSerialTrace(const CSerialTrace&) = delete;
    CSerialTrace& operator=(const CSerialTrace&) = delete;

    bool IsValid() const { return valid_; }
    std::uint64_t GetTraceId() const { return cache_.GetTraceId(); }
    void SetDocument(ITraceDocument* document) { document_.store(document); }
    ITraceDocument* GetDocument() const { return document_.load(); }
    CSerialTraceCache& GetCache() { return cache_; }
    // What handles on the trace's records pass to read (closed as the trace goes).
    const std::shared_ptr<CSerialTraceReadGate>& ReadGate() const { return readGate_; }
    CModelDefinition* GetModelDefinition() const;

    // Taking a trace.
    bool OpenCacheFile(ITraceSender* sender);
    bool OpenFile(const std::string& path);
    // An opened file's check waits for the window's first screen (hold
    // before OpenFile, release once it is painted; see the cache).
    void HoldBuildForFirstScreen() { cache_.HoldBuildForFirstScreen(); }
    void ReleaseBuild() { cache_.ReleaseBuild(); }
    // The check goes on while the window's view pauses before its first
    // reading (see the cache).
    void SetViewPausing(bool pausing) { cache_.SetViewPausing(pausing); }
    // Takes replies 301 and 305 (then owns them); others are not taken.
    bool OnDeviceMessage(CMessage* message);
    bool IsHeaderPending() const { return headerPending_.load(); }
    bool SendDeviceMessage(std::uint16_t command, std::uint8_t busType, std::uint16_t length,
                           const void* payload) override;

    // Notifications of the worker and the jobs (any thread).
    void PostTraceMessage(CTraceNote note) override;
    void PostToMainWindow(CTraceNote note) override;

    // Trace information and view settings (in the header in memory).
    SerialTraceInfo_T GetTraceInfo();
    void SetDecodeFlags(std::uint32_t set, std::uint32_t clear);
    void SetViewType(std::uint32_t type);
    void SetLayerType(std::uint32_t layer);
    void SetZoomFactor(std::uint32_t zoom);
    void SetViewPosition(std::uint32_t index);
    void SetRunTime(std::time_t time);
    void SetFullTime(std::time_t time);
    void SetTriggerTime(std::time_t time);
    // 28-byte voltage and temperature stamps.
    void SetRunStamp(const std::uint8_t* stamp);
    void SetFullStamp(const std::uint8_t* stamp);
    void SetTriggerStamp(const std::uint8_t* stamp);
    bool IsTemporaryFile() const;
    std::string GetPath();
    std::string GetErrorText() const { return cache_.GetErrorText(); }
    bool IsComplete() const { return valid_ && cache_.IsComplete(); }
    bool IsFailed() const { return valid_ && cache_.IsFailed(); }

    // Packets and columns.
    CTraceColumnSet* GetPacketFields(std::uint32_t viewType, std::uint32_t packetType);
    bool InsertPacketField(std::uint32_t position, CTraceField* field, std::uint32_t viewType,
                           std::uint32_t packetType);
    void ClearPacketFields(std::uint32_t viewType);
    void ResetPacketFields();
    bool GetPacketData(std::uint32_t index, int indexKind, void* buffer, CSerialTraceCache::PacketData& out);
    bool IsPacketAvailable(std::uint32_t index);
    // The empty line {-1, 0, -1, 0} while invalid.
    SerialLaneLine_T GetLaneLine(std::int64_t line);
    // The data display's rows and the lane blocks (0, -1 while invalid).
    std::uint32_t GetDataRowCount() { return valid_ ? cache_.GetDataRowCount() : 0; }
    std::int64_t GetDataRowPacket(std::uint32_t row) { return valid_ ? cache_.GetDataRowPacket(row) : -1; }
    // The packet display's copies of the split and link layers (0, false while invalid).
    std::uint64_t GetLayerLineCount(int indexKind) { return valid_ ? cache_.GetLayerLineCount(indexKind) : 0; }
    bool CopyLayerLines(int indexKind, std::uint64_t first, std::uint64_t count, std::vector<_SerialRemap_T>& out)
    {
        return valid_ && cache_.CopyLayerLines(indexKind, first, count, out);
    }
    std::int64_t FindLaneBlock(std::uint32_t packetNumber, _SerialTraceLaneInfo& info)
    {
        return valid_ ? cache_.FindLaneBlock(packetNumber, info) : -1;
    }
    std::int64_t GetFirstLaneLine() { return valid_ ? cache_.GetFirstLaneLine() : 0; }
    void Lock() { cache_.Lock(); }
    void Unlock() { cache_.Unlock(); }

    // Bookmarks (five sets of packet indexes).
    bool GetBookmarks(std::uint32_t set, std::vector<std::uint32_t>& list, std::map<std::uint32_t, std::string>& texts);
    void AddBookmark(std::uint32_t set, std::uint32_t index, const std::string* text);
    void RemoveBookmark(std::uint32_t set, std::uint32_t index);
    int ToggleBookmark(std::uint32_t set, std::uint32_t index, const std::string* text);
    void SetBookmarks(std::uint32_t set, const std::vector<std::uint32_t>& list,
                      const std::map<std::uint32_t, std::string>& texts);
    void ClearBookmarks(std::uint32_t set);

    // Mnemonics, run information, names.
    const std::vector<std::unique_ptr<CAddrMnemonic>>& GetAddrMnemonics() const { return mnemonics_; }
    void SetAddrMnemonics(const std::vector<CAddrMnemonic>& mnemonics);
    void SetRunInfo(const CSetup* setup, std::uint32_t subSetup, std::uint32_t sequencer, std::uint32_t eventsValue);
    CSetup* GetRunInfo(std::uint32_t& subSetup, std::uint32_t& sequencer, std::uint32_t& eventsValue);
    std::string ExpandExtFieldName(const std::string& name);
    void SetFileNames(const std::string& first, const std::string& second);
    bool GetFileNames(std::string& first, std::string& second);

    // Saving and searching (the jobs run once the trace is complete).
    bool Save(std::uint32_t firstPacket, std::uint32_t lastPacket);
    bool SaveAs(const std::string& path, std::uint32_t firstPacket, std::uint32_t lastPacket, bool asFile,
                std::uint32_t maxPayloadDwords, bool wrapPayload, bool collapseLink, const std::map<int, int>& linkMap,
                bool collapseSplit, const std::map<int, int>& splitMap);
    void CancelSave();
    bool IsSaving() const;
    bool StartSearch(const CSerialTraceSearchRequest& request);
    void CancelSearch();
    // The body of a trace template. A template of another sub-setup is
    // refused with a message, one of an unknown version without; a cut body
    // raises plat::ArchiveError (the columns unchanged).
    bool SerializeTemplate(plat::Archive& ar);

private:
    std::unique_ptr<CTraceJob> MakeSaveJob(const CSerialTraceSaveRequest& request);
    bool StartSaveJob(const CSerialTraceSaveRequest& request, const std::string& boxText,
                      const std::string& postText, const char* caption);
    void SetHeaderTime(std::uint32_t offset, std::time_t time);
    void SetHeaderStamp(std::uint32_t offset1, std::uint32_t offset2, const std::uint8_t* stamp);

    plat::MessageBus& bus_;
    const std::shared_ptr<CSerialTraceReadGate> readGate_ = std::make_shared<CSerialTraceReadGate>();
    bool valid_ = false;
    CSerialTraceCache cache_;
    std::mutex sendLock_;
    std::atomic<ITraceDocument*> document_{nullptr};
    std::atomic<ITraceSender*> sender_{nullptr};
    std::vector<std::unique_ptr<CAddrMnemonic>> mnemonics_;
    std::atomic<bool> headerPending_{false};
};
