#pragma once
// The cache worker behind one analyzer trace. It takes the trace from the
// instrument, block by block, into a temporary cache file laid out like a
// trace file (header, records, tables), or opens a ".trc" file the user
// chose; either way the file is then read on demand through the trace file
// reader. It serves single samples to the views while a download runs, and
// hosts the save and search jobs of its trace.
//
// Device replies of a download: 301 the trace header, 302 the header data
// list, 303 and 304 the idle and wait state filters, 309 and 310 the split
// completion and split response filters (PCI-X only), 305 one block of
// samples. Three blocks are in flight; every block reply asks for the next
// one, and a block a view waits for goes first.
//
// Locks, in order: the main lock (replies, jobs), the file lock (block
// writes against sample reads, the header image, the tables), the trace
// file's own lock, the view lock (the column sets).

#include "trace/CTraceCacheWorker.h"
#include "trace/CTraceCachedInfo.h"
#include "trace/CTraceFileReader.h"

#include <array>
#include <cstdint>
#include <map>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMessage;
class CModelDefinition;
class CSetup;
class CTraceField;

// The 19 words of a trace's information record (all zero while invalid).
struct CTraceInfo {
    enum Field {
        kMainVersion, kSubVersion, kBusType, kSampleWidth, kSampleCount, kFirstSavedLine, kTriggerPosition,
        kClockPeriod, kSamplingMode, kSamplingTriggered, kWaitStatesSkipped, kIdleSkipped,
        kTargetRetrySkipped, kParityErrorSkipped, kCheckerErrorSkipped, kDecodeFlags, kZoomFactor,
        kViewPosition, kViewType, kFieldCount
    };
    std::array<std::uint32_t, kFieldCount> words{};
    std::uint32_t operator[](Field f) const { return words[f]; }
};

class CTraceCache : public CTraceCacheWorker {
public:
    static constexpr std::uint32_t kBlockSamples = CTraceCachedInfo::kBlockSamples;
    // Blocks asked for at the start (each reply then asks for one more).
    static constexpr int kBlocksInFlight = 3;

    CTraceCache();
    ~CTraceCache() override;

    // Makes the temporary cache file and asks for the trace header (301).
    // False with the error text (WM_TRACE_LOAD_FAILED posted, lParam 0).
    bool CreateTemporaryCache();
    // Opens a ".trc" file on the calling thread: header, layout and tail are
    // checked, then WM_TRACE_READY; the worker checks the tables afterwards
    // and posts WM_TRACE_LOADED. False with the error text
    // (WM_TRACE_LOAD_FAILED posted, lParam 1).
    bool OpenFile(const std::string& path);
    // A Save As wrote the whole trace to path: the trace moves onto that
    // file as it is in memory (header image, columns, bookmarks and all),
    // and a temporary cache file goes. False, nothing changed, while the
    // trace is incomplete, a save or search runs, or the file does not hold
    // this trace's layout.
    bool AdoptSavedFile(const std::string& path);

    // Record index (from the first saved line): W + 8 bytes. While a
    // download runs, a sample of a block not yet cached gives false and
    // makes that block the next one asked for (WM_TRACE_BLOCK_CACHED follows).
    bool ReadSample(std::uint32_t index, void* buffer);
    bool IsSampleAvailable(std::uint32_t index);

    CModelDefinition* GetModelDefinition() const;
    CTraceInfo GetTraceInfo();
    std::string GetPath();   // the file's path (the cache file while temporary)

    // The tables, as views over the file (empty until the trace is ready).
    CHeaderDataTable GetHeaderDataList();
    CFilterTable GetIdleFilter();
    CFilterTable GetWaitFilter();
    CFilterTable GetSplitRespFilter();
    CFilterTable GetSplitComplFilter();

    // Column sets (0 primary, 1 secondary), guarded by the view lock.
    void Lock() { viewLock_.lock(); }
    void Unlock() { viewLock_.unlock(); }
    std::recursive_mutex& ViewMutex() { return viewLock_; }
    CTraceColumnSet* GetFields(int set);
    void ClearFields(int set);
    // Takes the column (deleted when refused).
    bool InsertField(std::uint32_t index, CTraceField* column, int set);
    void ResetFields();
    // The trace template body: storing always, loading only of a known
    // version and the trace's sampling mode (Loading throws plat::ArchiveError
    // for a cut body, the columns then unchanged). 0 ok, -1 unknown version,
    // -2 another sampling mode.
    int SerializeTemplate(plat::Archive& ar);

    // Run information, view state and annotations (in the header image and the tail).
    CSetup* GetRunInfo(std::uint32_t& value1, std::uint32_t& value2, std::uint32_t& value3);
    void SetRunInfo(const CSetup* setup, std::uint32_t value1, std::uint32_t value2, std::uint32_t value3);
    bool GetHardwareInfo(std::string& text1, std::string& text2);
    void SetHardwareInfo(const std::string& text1, const std::string& text2);
    void SetHeaderTime(std::uint32_t offset, const TraceSystemTime& time);
    void SetHeaderStamp(std::uint32_t offset, const std::uint8_t stamp[tracefile::kStampSize]);
    void SetDecodeFlags(std::uint32_t set, std::uint32_t clear);
    void SetZoomFactor(std::uint32_t zoom);
    void SetViewType(std::uint32_t type);
    void SetViewPosition(std::uint32_t relative);
    std::vector<CAddrMnemonic> GetFileMnemonics();
    void GetBookmarks(std::vector<std::uint32_t>& list, std::map<std::uint32_t, std::string>& texts);
    void SetBookmarks(const std::vector<std::uint32_t>& list, const std::map<std::uint32_t, std::string>& texts);
    bool ToggleBookmark(std::uint32_t sample, const std::string* text);
    void ClearBookmarks();

    // The page cache's look-ups so far (hits and misses).
    CTracePageCache::Stats GetPageStats();

    // For the save and search jobs (on the worker, under the main lock).
    // A copy of the header image (error text and all 242 bytes).
    CTraceFileHeader GetHeaderCopy();
    // The trace's file (the cache file while temporary); null until there.
    CTraceFile* GetFile();
    // Deep copies of both column sets, under the view lock; false without a file.
    bool CopyFields(CTraceColumnSet& primary, CTraceColumnSet& secondary);
    // Drops cached pages after the file was written around the page cache.
    void InvalidatePages();


protected:
    bool HandleReply(CMessage& message) override;
    bool RunScan() override;
    void ReleaseTrace() override;

private:
    enum Table { kHeaderData, kIdle, kWait, kSplitResp, kSplitCompl, kTableCount };

    bool OnTraceHeader(CMessage& message);
    bool OnHeaderDataList(CMessage& message);
    bool OnFilter(CMessage& message, Table table);
    bool OnSampleBlock(CMessage& message);
    bool WriteSamples(const std::uint8_t* samples, std::uint32_t first, std::uint32_t last,
                      std::uint64_t blockStamp);
    bool IsReadyToShow() const;
    bool WriteHeader();
    bool IsTableKnown(Table table) const;
    bool FlushTables();
    bool Refuse(std::string text);
    bool IsPcix() const;

    CTraceFileReader reader_;
    std::atomic<CModelDefinition*> model_{nullptr};   // set by the worker, read by the views
    std::recursive_mutex viewLock_;
    bool samplesInFile_ = false;    // an opened file: every record is there
    std::array<bool, kTableCount> received_{};
    std::array<bool, kTableCount> written_{};
    std::array<std::vector<std::uint8_t>, kTableCount> pendingTables_;
};
