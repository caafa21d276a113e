#pragma once
// The cache worker behind one serial-link (PCI Express) trace. It takes the
// trace from the instrument into a temporary cache file laid out like a
// ".str" file, or opens a ".str" file the user chose, and serves single
// packets to the views.
//
// Upload: reply 301 brings the trace header and the block table; then the
// blocks come one reply 305 each. Two blocks are asked for at the start
// (the trigger's block, then the next one), then one more per reply; a
// block a view waits for goes first. Every block's records go straight to
// the cache file, its packet infos and link records into the file's packet
// and link tables, so packet data never stays in memory.
//
// Open: header, block table, lane infos, line elements and tail are
// checked and read (their size grows with the blocks, not the packets),
// then WM_TRACE_READY; the packet and link tables stay in the file and are
// read through the page cache. The layers are sized and placed from the
// block table at once: each block's lines are made when a view first reads
// them (from a quiet point before the block or its placed neighbour, see
// CSerialTraceLayers) and kept in a cache of the blocks read last, so the
// window is whole from its first screen on and memory grows with the
// blocks, not the packets. The worker then checks the file block by block
// beside the views (each block's packet table order, its data view
// entries, how far its packets reach; a long trace a batch of blocks at a
// time, with a helper thread), letting a view that is reading go first
// before each block or batch, and posts WM_TRACE_LOADED after the last (the
// commands that want the whole trace, such as Save, wait for it). A trace
// opened for a window holds that check for the first screen
// (HoldBuildForFirstScreen before OpenFile) until the window released it
// after painting (ReleaseBuild), or kFirstScreenWait when nobody does, so
// the first screen costs the same time and memory at any trace size; the
// view's pause before its first reading, when nothing reads the trace,
// is the check's (SetViewPausing: true while the view waits, false at its
// first reading, from where the hold goes on until ReleaseBuild).
//
// Locks, in order: the main lock (replies, jobs, the end), the packet lock
// (fileLock_: block processing against packet reads, the header image, the
// block bookkeeping's pointer), the trace file's own lock, the view lock
// (the packet columns, bookmarks, run information).

#include "trace/CTraceCacheWorker.h"
#include "trace/CTraceCachedInfo.h"
#include "trace/serial/CSerialLaneView.h"
#include "trace/serial/CSerialTraceFileReader.h"
#include "trace/serial/CSerialTraceLayers.h"
#include "trace/serial/ISerialPacketSource.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMessage;
class CModelDefinition;
class CSetup;
class CTraceField;
class CTraceFile;

class CSerialTraceCache : public CTraceCacheWorker, private ISerialPacketSource {
public:
    static constexpr int kBlocksInFlight = 2;

    // Index kinds of GetPacketData.
    enum IndexKind { kPacketIndex = 0, kSplitLine = 1, kLinkLine = 2, kDataLine = 3 };

    // What one packet read gives besides its record.
    struct PacketData {
        std::int32_t layer = 0;
        std::uint16_t kind = 0;
        _SerialFilter_T link;
        std::uint32_t symbolCount = 0;
        std::uint32_t recordLength = 0;
        std::uint32_t idleTime = 0;   // the packet table's IdleTime
    };

    CSerialTraceCache();
    ~CSerialTraceCache() override;

    // Makes the cache file and asks for the trace header (301). False with
    // the error text (WM_TRACE_LOAD_FAILED posted, lParam 0).
    bool CreateTemporaryCache();
    // Opens a ".str" file; false with the error text (WM_TRACE_LOAD_FAILED, lParam 1).
    bool OpenFile(const std::string& path);
    // The check of an opened file waits for the first screen: set before
    // OpenFile; ReleaseBuild lets the check go on (any thread, any time; a
    // later hold does nothing once the check began).
    static constexpr int kFirstScreenWaitMs = 500;
    void HoldBuildForFirstScreen() { holdBuild_.store(true); }
    void ReleaseBuild() { holdBuild_.store(false); }
    bool IsBuildHeld() const { return holdBuild_.load(); }
    // While a held trace's view pauses before its first reading (true from
    // the pause's start, false when the view begins to read), the check
    // goes on beside it; it stops before its next block or batch once the
    // pause ended and the hold still stands.
    void SetViewPausing(bool pausing) { viewPausing_.store(pausing); }
    bool IsViewPausing() const { return viewPausing_.load(); }
    // Whether the traces opened after check during a view's pause (tests
    // that read the window while the check runs turn it off; true again
    // by default).
    static void SetCheckInViewPauseForTesting(bool check);
    // The wait of a hold nobody releases, for the traces opened after
    // (tests change it; 0 gives kFirstScreenWaitMs again).
    static void SetFirstScreenWaitForTesting(int ms);

    // Reads a packet record (callers give serialfile::kMaxPacketRecord
    // bytes). While an upload runs, a packet not yet there gives false and
    // makes its block the next one asked for (WM_TRACE_BLOCK_CACHED follows).
    // A failed read of a packet that is there gives its text in error (when
    // not null; empty when the packet is not there yet).
    bool GetPacketData(std::uint32_t index, int indexKind, void* buffer, PacketData& out,
                       std::string* error = nullptr);
    bool IsPacketAvailable(std::uint32_t index);
    // A line of the lane view, counted from the file's first lane line
    // ({-1, 0, -1, 0} past the end or while its block is not there; that
    // block then goes next).
    SerialLaneLine_T GetLaneLine(std::int64_t line);

    CModelDefinition* GetModelDefinition() const { return model_.load(); }
    // A copy of the header (the new header's zeros before the header came).
    CSerialTraceFileHeader GetHeader();
    // Changes the header in memory (the setters of the trace object).
    template <class F>
    void EditHeader(F&& edit)
    {
        std::lock_guard<std::recursive_mutex> guard(fileLock_);
        edit(reader_.GetHeader());
    }
    std::string GetPath();
    bool IsReadOnlyFile() const { return readOnlyFile_; }

    // Packet columns [view type 0-4][packet type 0-40], under the view lock.
    void Lock() { viewLock_.lock(); }
    void Unlock() { viewLock_.unlock(); }
    CTraceColumnSet* GetPacketFields(std::uint32_t viewType, std::uint32_t packetType);
    // Takes the column; false (the column deleted) past the end.
    bool InsertPacketField(std::uint32_t position, CTraceField* field, std::uint32_t viewType,
                           std::uint32_t packetType);
    void ClearPacketFields(std::uint32_t viewType);
    // Default columns of view types first..last for the sampling mode.
    void ResetPacketFields(std::uint32_t firstViewType, std::uint32_t lastViewType, int samplingMode);
    // The template body: storing always; loading only a known version and
    // the trace's sub-setup (Loading throws plat::ArchiveError for a cut
    // body, the columns then unchanged). 0 ok, -1 unknown version or no
    // model, -2 another sub-setup.
    int SerializeTemplate(plat::Archive& ar);
    // Binds each column of a packet type's set to the definition of its
    // name for that packet type, else to the type's "LinkChange" (type 24)
    // or "EXT0" (unbound when missing too): the binding of opened files and
    // loaded templates.
    static void BindPacketColumns(CTraceColumnSet& columns, const CModelDefinition& model, std::uint32_t viewType,
                                  int samplingMode, std::uint32_t packetType);

    // Bookmarks: five sets of ascending packet indexes with comments.
    bool GetBookmarks(std::uint32_t set, std::vector<std::uint32_t>& list, std::map<std::uint32_t, std::string>& texts);
    void AddBookmark(std::uint32_t set, std::uint32_t index, const std::string* text);
    void RemoveBookmark(std::uint32_t set, std::uint32_t index);
    int ToggleBookmark(std::uint32_t set, std::uint32_t index, const std::string* text);
    void SetBookmarks(std::uint32_t set, const std::vector<std::uint32_t>& list,
                      const std::map<std::uint32_t, std::string>& texts);
    void ClearBookmarks(std::uint32_t set);

    // Run information, file names and mnemonics (kept for the tail).
    CSetup* GetRunInfo(std::uint32_t& subSetup, std::uint32_t& sequencer, std::uint32_t& eventsValue);
    void SetRunInfo(const CSetup* setup, std::uint32_t subSetup, std::uint32_t sequencer, std::uint32_t eventsValue);
    void GetFileNames(std::string& first, std::string& second);
    void SetFileNames(const std::string& first, const std::string& second);
    std::vector<CAddrMnemonic> GetFileMnemonics();

    // The searches' reads of the packet table alone: entries [index, index
    // + count) appended to out. False when one is not there yet (error
    // empty) or cannot be read (error the text).
    bool GetPacketInfos(std::uint32_t index, std::uint32_t count, std::vector<_SerialTracePacketInfo>& out,
                        std::string& error);
    // The pattern searches' reads of records: those of packets [index,
    // index + count) in one read, as they lie one after another in the
    // file. bytes gets them (it may stay longer), ends the end of each
    // record (bytes from the start of the first). False when they take
    // more than maxBytes, one is not there yet, a table entry or a record
    // range is damaged, or the read fails: GetPacketData then tells for
    // each packet.
    bool GetPacketRecords(std::uint32_t index, std::uint32_t count, std::size_t maxBytes,
                          std::vector<std::uint8_t>& bytes, std::vector<std::uint32_t>& ends);

    // The blocks of the trace (tests and the halt command).
    std::uint32_t GetBlockCount();

    // What a save or export job reads of the trace (on the worker, the
    // main lock held, the trace complete): the file's reader (header,
    // tables, tail) and the layers.
    const CSerialTraceFileReader& GetSaveReader() const { return reader_; }
    const CSerialTraceLayers& GetSaveLayers() const { return layers_; }

    // What the serial trace grid reads: the data row table's size, the
    // packet index of a data row (-1 for an entry not built yet or past the
    // table), and the lane info of the block whose last packet is at or
    // above a packet number (-1 when none; the block's index otherwise).
    std::uint32_t GetDataRowCount();
    std::int64_t GetDataRowPacket(std::uint32_t row);
    // What the packet display copies of a split (kSplitLine) or link
    // (kLinkLine) layer: its size, and lines [first, first + count) appended
    // to out (lines not built yet read {0, -1}); false for another kind or
    // a range past the layer.
    std::uint64_t GetLayerLineCount(int indexKind);
    bool CopyLayerLines(int indexKind, std::uint64_t first, std::uint64_t count, std::vector<_SerialRemap_T>& out);
    std::int64_t FindLaneBlock(std::uint32_t packetNumber, _SerialTraceLaneInfo& info);
    std::int64_t GetFirstLaneLine();

protected:
    bool HandleReply(CMessage& message) override;
    bool RunScan() override;
    void ReleaseTrace() override;

private:
    // The packets as the layer and lane builders read them: during an
    // upload a packet is there once its block arrived (Kind not 0).
    std::uint32_t GetPacketCount() const override;
    bool IsPacketAvailable(std::uint32_t index) const override;
    bool GetPacketInfo(std::uint32_t index, _SerialTracePacketInfo& info) const override;
    bool GetPacketLink(std::uint32_t index, _SerialFilter_T& link) const override;
    bool GetPacketRange(std::uint32_t first, std::uint32_t count, std::vector<_SerialTracePacketInfo>& infos,
                        std::vector<_SerialFilter_T>& links, bool walk) const override;
    bool ReadPacketRecord(std::uint32_t index, std::vector<std::uint8_t>& record,
                          std::string* error = nullptr) const override;

    bool OnHeaderReply(CMessage& message);
    bool OnDataReply(CMessage& message);
    bool ProcessDataBlock(const std::uint8_t* payload, std::uint64_t length, std::uint32_t block);
    bool RequestBlock(std::uint32_t block, std::uint8_t busType);
    bool WriteHeader();
    bool Refuse(std::string text);
    // The block of a packet number (first block whose LastPacket >= it), or -1.
    std::int64_t FindBlock(std::uint32_t packet) const;
    // The block whose lines of a layer view hold the line, or -1.
    std::int64_t FindLayerBlock(std::uint64_t line, int indexKind) const;
    void Prioritize(std::int64_t block);
    SerialLaneParams LaneParams() const;
    // The lane lines of an arriving block: its previous block's line
    // element and the trigger line come with them.
    bool BuildUploadLanes(std::uint32_t block);
    bool WriteBlockTables();
    // What the check of an opened file's block found (made beside the
    // views and other blocks' checks, kept in block order).
    struct BlockCheckResult {
        enum class Fault { None, Read, Order, Records };
        Fault fault = Fault::None;
        std::string error;   // (Records: the layers' text, may be empty)
        CSerialTraceLayers::BlockCheck check;
    };
    // The check of a block's packet table (offsets not going back, from
    // the packet before it on and a few after it) and of its records by
    // the layers, from one read of its table entries and link records as
    // stored into infoBytes and linkBytes. Changes nothing (several blocks
    // may be checked at once).
    void MeasureFileBlock(std::uint32_t block, std::vector<std::uint8_t>& infoBytes,
                          std::vector<std::uint8_t>& linkBytes, BlockCheckResult& result);
    // Keeps a checked block's result; false (the load refused with the
    // text) for a fault.
    bool KeepFileBlock(std::uint32_t block, const BlockCheckResult& result);
    static std::uint32_t BlockIndexSize(std::uint64_t blocks);
    std::uint32_t BlockFirstPacket(std::uint32_t block) const;
    void BuildDefaultColumns(int samplingMode);
    // The text of a failed read through the page cache (the file's, else
    // the truncation text).
    std::string ReadErrorText() const;
    // The packet lock for a view's read (packets, lane lines, data rows,
    // layer sizes, the header: what a paint asks for), and
    // the opened file's check giving views their turn before each block
    // or batch.
    std::unique_lock<std::recursive_mutex> LockForView();
    void YieldToViews();
    // While the check is held (and no view pauses before its first
    // reading): waits until it is released, a view pauses, a view asks
    // for a block, the stop, or the hold's wait ran out (the hold then
    // ends).
    void WaitWhileHeld(std::chrono::steady_clock::time_point until);
    bool IsHeldNow() const;

    CSerialTraceFileReader reader_;
    std::atomic<CModelDefinition*> model_{nullptr};
    CSerialTraceLayers layers_;
    CSerialLaneView laneView_;
    std::vector<SerialLaneLine_T> uploadLanes_;   // the build buffer of the upload
    std::vector<std::uint8_t> arrived_;           // per block: its packets are in the file (upload)
    // (the block index lives only while an upload or a file's check is incomplete)
    bool readOnlyFile_ = false;
    std::atomic<bool> fromFile_{false};   // opened from a file: every packet is there
    std::atomic<bool> headerReceived_{false};
    std::recursive_mutex viewLock_;
    std::atomic<int> viewsWaiting_{0};
    std::atomic<std::int64_t> lastViewRead_{0};   // steady clock ticks
    std::atomic<bool> holdBuild_{false};
    std::atomic<bool> viewPausing_{false};
    int firstScreenWaitMs_ = kFirstScreenWaitMs;   // (taken at OpenFile)
    bool checkInViewPause_ = true;                 // (taken at OpenFile)
};
