#pragma once
// One analyzer trace as the rest of the program sees it: the trace document
// embeds it, and views, dialogs and the main frame reach the trace only
// through it. It embeds the trace's cache worker and forwards to it while
// the trace is valid (the worker started); it owns the trace's address
// mnemonics, routes the worker's notifications to the right receiver on
// the message bus, and starts saves and searches as jobs on the worker.
//
// Routing: WM_TRACE_READY and WM_TRACE_BLOCK_CACHED are for the document's
// current view (tagged with the trace; dropped without a document); the
// save results go to the main window and, as WM_COMMAND with the message
// number, to the view; everything else to the main window.

#include "trace/CTraceCache.h"
#include "trace/ITraceCacheOwner.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CAddrMnemonic;
class CQBTrace;
class ITraceDocument;
class ITraceSender;

namespace plat {
class Archive;
class MessageBus;
}

// What a save or export job is asked to do.
struct CTraceSaveRequest {
    std::string source;        // the trace's file
    std::string destination;
    std::uint32_t first = 0;   // absolute sample numbers (the range is cut to the trace)
    std::uint32_t last = 0;
    bool binary = true;        // a trace file (else text)
    bool saveAs = false;
    int collapseMode = 0;
    std::map<int, int> groupMap;
    bool hasGroupMap = false;   // no map: every sample (an empty map still filters)
};

// What a search job is asked to do.
struct CTraceSearchRequest {
    const void* receiver = nullptr;   // who gets the result list
    // 1 find next, 5 edge search, 6 compare by the primary columns, 7 (and
    // above) by the secondary columns, any other value below 5 find all.
    int kind = 1;
    std::vector<std::uint8_t> patterns;   // the pattern block (CTraceSearch.h)
    // Compare only: the trace compared with (shared so that it outlives the
    // job; null compares with this trace) and the offset: sample c of this
    // trace meets record c - first saved line + offset of the other.
    std::shared_ptr<CQBTrace> other;
    std::int32_t offset = 0;
};

class CQBTrace : public ITraceCacheOwner {
public:
    // Saves and searches run as CTraceSave and CTraceSearch jobs; a maker
    // installed here makes them instead (tests stand in their own jobs).
    using SaveJobMaker = std::function<std::unique_ptr<CTraceJob>(CQBTrace&, const CTraceSaveRequest&)>;
    using SearchJobMaker = std::function<std::unique_ptr<CTraceJob>(CQBTrace&, const CTraceSearchRequest&)>;
    static void SetSaveJobMaker(SaveJobMaker maker);
    static void SetSearchJobMaker(SearchJobMaker maker);

    // bus: where the notifications go (the program's main bus by default).
    explicit CQBTrace(plat::MessageBus* bus = nullptr);
    ~CQBTrace() override;
    CQBTrace(const CQBTrace&) = delete;
    CQBTrace& operator=(const CQBTrace&) = delete;

    bool IsValid() const { return valid_; }
    std::uint64_t GetTraceId() const { return cache_.GetTraceId(); }
    void SetDocument(ITraceDocument* document) { document_.store(document); }
    ITraceDocument* GetDocument() const { return document_.load(); }

    // Taking a trace.
    bool OpenCacheFile(ITraceSender* sender);
    // Takes replies 301-305, 309 and 310 (then owns them); others are not taken.
    bool OnDeviceMessage(CMessage* message);
    bool OpenFile(const std::string& path);
    bool IsDownloadPending() const { return downloadPending_.load(); }
    bool SendDeviceMessage(std::uint16_t command, std::uint8_t busType, std::uint16_t length,
                           const void* payload) override;

    // Reading.
    bool GetSample(std::uint32_t index, void* buffer);
    CModelDefinition* GetModelDefinition() const;
    bool GetTraceInfo(CTraceInfo& info);
    CTraceColumnSet* GetPrimaryFields();
    CTraceColumnSet* GetSecondaryFields();
    CHeaderDataTable GetHeaderDataList();
    CFilterTable GetIdleFilter();
    CFilterTable GetWaitFilter();
    CFilterTable GetSplitRespFilter();
    CFilterTable GetSplitComplFilter();
    const std::vector<std::unique_ptr<CAddrMnemonic>>& GetAddrMnemonics() const { return mnemonics_; }
    std::vector<CAddrMnemonic> MnemonicCopies() const;
    CSetup* GetRunInfo(std::uint32_t& value1, std::uint32_t& value2, std::uint32_t& value3);
    bool GetHardwareInfo(std::string& text1, std::string& text2);
    bool GetBookmarks(std::vector<std::uint32_t>& list, std::map<std::uint32_t, std::string>& texts);
    int GetCacheState() const;   // 1 while the trace lives only in its cache file
    bool IsSaving() const;
    bool IsComplete() const { return valid_ && cache_.IsComplete(); }
    bool IsFailed() const { return valid_ && cache_.IsFailed(); }
    std::string GetPath();
    // The trace goes on in the file a whole Save As wrote (CTraceCache::AdoptSavedFile).
    bool AdoptSavedFile(const std::string& path);
    std::string GetErrorText() const { return cache_.GetErrorText(); }
    void Lock();
    void Unlock();
    std::string ExpandExtFieldName(const std::string& name);

    // Columns.
    void ClearFields(int set);
    bool InsertField(std::uint32_t index, CTraceField* column, int set);
    void ResetFields();
    // Stores or loads the body of a trace template. A template of another
    // sampling mode is refused with a message, one of an unknown version
    // without; a cut body raises plat::ArchiveError (the columns unchanged).
    bool SerializeTemplate(plat::Archive& ar);

    // Run information and view state.
    void SetRunInfo(const CSetup* setup, std::uint32_t value1, std::uint32_t value2, std::uint32_t value3);
    void SetHardwareInfo(const std::string& text1, const std::string& text2);
    void SetRunTime(std::time_t time);
    void SetFullTime(std::time_t time);
    void SetTriggerTime(std::time_t time);
    void SetRunStamp(const std::uint8_t* stamp);
    void SetFullStamp(const std::uint8_t* stamp);
    void SetTriggerStamp(const std::uint8_t* stamp);
    void SetDecodeFlags(std::uint32_t set, std::uint32_t clear);
    void SetZoomFactor(std::uint32_t zoom);
    void SetViewType(std::uint32_t type);
    void SetViewPosition(std::uint32_t relative);

    // Mnemonics and bookmarks.
    void SetAddrMnemonics(const std::vector<CAddrMnemonic>& mnemonics);
    bool ToggleBookmark(std::uint32_t sample, const std::string* text);
    void SetBookmarks(const std::vector<std::uint32_t>& list, const std::map<std::uint32_t, std::string>& texts);
    void ClearBookmarks();

    // Saving and searching (the jobs run once the trace is complete).
    bool Save(std::uint32_t first, std::uint32_t last);
    bool SaveAs(const std::string& destination, std::uint32_t first, std::uint32_t last, bool binary,
                int collapseMode, const std::map<int, int>* groupMap);
    void CancelSave();
    void CancelSearch();
    bool StartSearch(const CTraceSearchRequest& request);

    // Notifications of the worker and the jobs (any thread).
    void PostTraceMessage(CTraceNote note) override;
    void PostToMainWindow(CTraceNote note) override;

    CTraceCache& GetCache() { return cache_; }

private:
    bool StartSaveJob(const CTraceSaveRequest& request, const std::string& boxText, const std::string& postText,
                      const char* caption);
    void Post(CTraceNote note);

    plat::MessageBus& bus_;
    bool valid_ = false;
    CTraceCache cache_;
    std::mutex sendLock_;
    std::atomic<ITraceDocument*> document_{nullptr};
    std::atomic<ITraceSender*> sender_{nullptr};
    std::vector<std::unique_ptr<CAddrMnemonic>> mnemonics_;
    std::atomic<bool> downloadPending_{false};
};
