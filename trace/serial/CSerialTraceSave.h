#pragma once
// A save job of a serial-link (PCI Express) trace, run by the trace's cache
// worker once the whole trace is there: Save rewrites the tail and then the
// header of the open ".str" file (synced; a longer old tail is cut); Save
// As writes a new ".str" file, a copy of the file (a reflink first) with
// its tables, tail and header rewritten for the whole trace, or the
// records and tables of a range of packets with the boundary blocks, lane
// ranges, link relations, idle times and counters recomputed; a text
// export (CSerialTraceExport) writes the view the user had open.
//
// A new file is written under a temporary name beside the destination and
// renamed over it only when complete, so a failure or a cancel leaves an
// existing destination as it was. The job ends with exactly one of
// WM_TRACE_SAVE_DONE (wParam 3 for a trace file, 2 for text; Save As: the
// destination as text), WM_TRACE_SAVE_FAILED (the error text, none when
// empty) or WM_TRACE_SAVE_ABORTED; WM_TRACE_SAVE_PROGRESS reports the
// percent. Not enough free space fails with the disk-space text, which
// the frame shows in a box (the worker never shows one).
//
// Numbering: first and last are packet numbers (of the header's
// FirstSavedPacket and LastSavedPacket) for a trace file, view lines for
// text. The block table's LastPacket is a packet number in every step;
// the cache's tables and layers are read by packet index (number -
// FirstSavedPacket).

#include "model/CAddrMnemonic.h"
#include "trace/CTraceColumnSet.h"
#include "trace/CTraceJob.h"
#include "trace/CTraceSaveTarget.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceFileHeader.h"
#include "trace/serial/SerialTraceFormat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CSerialTraceCache;
class CSerialTraceFileReader;
class CSerialTraceLayers;
class CTraceFile;

class CSerialTraceSave : public CTraceJob {
public:
    static constexpr std::uint32_t kCopyChunk = 0x80000;   // packet data per read of a range save
    static constexpr std::uintptr_t kDoneTraceFile = 3;
    static constexpr std::uintptr_t kDoneText = 2;

    CSerialTraceSave(CSerialTraceCache& cache, const CSerialTraceSaveRequest& request,
                     std::vector<CAddrMnemonic> mnemonics);
    ~CSerialTraceSave() override;

    void Run() override;
    const std::string& GetErrorText() const { return error_; }

    // ---- What the text export shares (valid once Run has prepared) ----
    // The view line of a packet number (view type 3: a data-view line, 4: a
    // lane line counted from the file's first lane line, else a packet-view
    // line in packet numbers); first: its first line, else the line after it.
    std::int64_t PacketToLine(int viewType, std::uint32_t packet, bool first);
    // The packet number a line of the source's view shows (-1 none).
    std::int64_t LineToPacket(std::int64_t line);
    // The trigger's line in the source's view.
    std::int64_t GetTriggerLine();
    // True when more than bytes (at least 5120) are free at the
    // destination; else fails the job with the disk-space text.
    bool CheckDiskSpace(std::uint64_t bytes);
    void ReportProgress(std::uint64_t delta = 0);
    bool Fail(std::string text);

    CSerialTraceCache& GetCache() { return cache_; }
    const CSerialTraceFileReader& GetReader() const { return reader_; }
    const CSerialTraceLayers& GetLayers() const { return layers_; }
    const CSerialTraceFileHeader& GetSourceHeader() const { return source_; }
    const CSerialTraceSaveRequest& GetRequest() const { return request_; }
    const CTraceColumnSet& GetColumns(std::uint32_t viewType, std::uint32_t packetType) const
    {
        return columns_[viewType * serialfile::kPacketTypeCount + packetType];
    }
    const std::vector<CAddrMnemonic>& GetMnemonics() const { return mnemonics_; }
    std::uint32_t GetFirst() const { return first_; }
    std::uint32_t GetLast() const { return last_; }
    void SetProgressTotal(std::uint64_t total) { total_ = total; }
    // Cuts the range to [low, high]; false when nothing is left.
    bool ClampRange(std::int64_t low, std::int64_t high)
    {
        if (high < low || std::int64_t(last_) < low || std::int64_t(first_) > high)
            return false;
        first_ = static_cast<std::uint32_t>(std::max<std::int64_t>(first_, low));
        last_ = static_cast<std::uint32_t>(std::min<std::int64_t>(last_, high));
        return true;
    }
    void AddDone(std::uint64_t n) { done_ += n; }
    // The new file (under its temporary name until FinishText renames it
    // over the destination, unless cancelled).
    bool CreateTextFile(CTraceFile& file);
    bool FinishText(CTraceFile& file) { return FinishNewFile(file); }

private:
    bool Prepare();
    void CopyPacketFields();
    bool SaveInPlace();
    bool SaveWholeAs();
    bool SaveRangeAs();
    bool CopyPacketData(CTraceFile& destination);
    bool WritePacketTables(CTraceFile& destination);
    bool WriteBlockTables(CTraceFile& destination);
    bool WriteTail(CTraceFile& destination);
    bool BuildTail(std::vector<std::uint8_t>& bytes);
    void CountPacket(std::uint32_t index, std::uint16_t kind, const _SerialFilter_T& link);
    bool StartTime(std::uint32_t index, std::uint64_t& time, std::uint16_t& kind);
    bool FinishNewFile(CTraceFile& file);
    std::int64_t FindBlock(std::uint32_t packet) const;

    CSerialTraceCache& cache_;
    const CSerialTraceFileReader& reader_;
    const CSerialTraceLayers& layers_;
    CSerialTraceSaveRequest request_;
    std::string error_;
    CSerialTraceFileHeader source_;
    std::vector<CTraceColumnSet> columns_;   // [view type][packet type]
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
    CSerialTraceFileHeader target_;
    std::string sourcePath_;
    CTraceFile* sourceFile_ = nullptr;
    std::vector<CAddrMnemonic> mnemonics_;
    bool storeQualified_ = false;
    std::size_t blockCursor_ = 0;
    std::uint32_t first_ = 0;
    std::uint32_t last_ = 0;
    std::int64_t triggerLine_ = -1;
    std::int64_t firstBlock_ = 0;
    std::int64_t lastBlock_ = 0;
    _SerialTraceIndexAndTime firstRecord_, lastRecord_;
    _SerialTraceLaneInfo firstLane_, lastLane_;
    _SerialTraceLineElement firstElement_, lastElement_;
    // Data-view lines of the boundary blocks: of the kinds always listed,
    // and of the other TLPs (listed when the new file's counters give the
    // all-TLPs flag).
    std::uint32_t firstDataOther_ = 0, lastDataOther_ = 0;
    std::array<std::uint32_t, serialfile::kCounterCount> counters_{};
    bool whole_ = false;
    CTraceSaveTarget newFile_;
    bool claimed_ = false;
};
