#pragma once
// The trace memory of one link direction of the XMC analyzer, with its
// register blocks, and the decoder that finds packets in it.
//
// The memory is a ring of 16-byte entries, two 8-byte words each; positions
// are word indexes. An entry holds, little-endian: bytes 0-2 the time since
// the previous entry (ticks), bytes 3-5 a 22-bit status (byte 3 bits 0-7,
// the low 14 bits of bytes 4-5 bits 8-21), byte 5 bit 6 / bit 7 the first /
// second half holds symbols, bytes 6-10 and 11-15 the two halves of four
// 10-bit symbols each (symbol k of a half is bits 10k..10k+9). On a link of
// width 1 the second half is ignored.

#include "plugins/simulator/xmc/XmcPacketInfo.h"
#include "plugins/simulator/xmc/XmcTraceSize.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// Frees a link's trace memory: small memories come from the heap, large ones
// are mapped (see CXmcLinkTrace::SetMemorySize).
struct XmcMemoryDeleter {
    std::size_t mappedBytes = 0;   // 0: from the heap
    void operator()(std::uint8_t* p) const;
};

class CXmcLinkTrace {
public:
    static constexpr std::uint32_t kControlBlockSize = 48;
    static constexpr std::uint32_t kStatusBlockSize = 1024;
    static constexpr std::uint32_t kMaxPacketSymbols = 16384;
    // Largest trace memory of one direction.
    static constexpr std::uint64_t kMaxMemorySize = 1ull << 30;

    enum class Block { Memory, Control, Status };

    // sizes: the owning FPGA's trace sizes (not owned); null keeps them here.
    explicit CXmcLinkTrace(int linkId, CXmcTraceSize* sizes = nullptr);

    int GetLinkId() const { return linkId_; }
    CXmcTraceSize& Sizes() { return *sizes_; }
    const CXmcTraceSize& Sizes() const { return *sizes_; }

    // Replaces the memory by n zero bytes (n at most kMaxMemorySize) and
    // passes the size to the owning FPGA. False (memory empty) when n is too
    // large or cannot be had.
    bool SetMemorySize(std::uint64_t n);
    std::uint32_t GetMemorySize() const { return memorySize_; }
    std::uint8_t* Memory() { return memory_.get(); }
    const std::uint8_t* Memory() const { return memory_.get(); }

    std::uint8_t* ControlBlock() { return control_; }
    const std::uint8_t* ControlBlock() const { return control_; }
    std::uint8_t* StatusBlock() { return status_; }
    const std::uint8_t* StatusBlock() const { return status_; }
    // Page block: 8 words; word 2 holds the page selected last.
    std::uint32_t* PageBlock() { return page_; }
    std::uint32_t GetSelectedPage() const { return page_[2]; }
    void SelectPage(std::uint32_t page) { page_[2] = page; }

    // Bytes moved between a block and a buffer: n capped to the block, 0 at
    // or past its end.
    std::uint64_t CopyOut(Block block, void* dst, std::uint64_t offset, std::uint64_t n) const;
    std::uint64_t CopyIn(Block block, const void* src, std::uint64_t offset, std::uint64_t n);

    // Selects the page word / 2^17 and gives count (at most 4) 32-bit words
    // of the entry that holds word (zero past the memory).
    void ReadWords(std::uint64_t word, std::uint32_t* out, int count);

    // The width the decoder works with (set by the loader).
    void SetWidth(int lanes) { width_ = lanes; }
    int GetWidth() const { return width_; }
    // Width from the lane mask of the status block: 1, 2, 4, 8, 12, 16, 32, else 0.
    int GetLinkWidth() const;
    // From the status block (2, 1 or 0); kept value while registers do not come from it.
    int GetLinkOption() const { return linkOption_; }

    // Registers taken from the blocks by Refresh, or set by the loader.
    bool GetRegistersFromFile() const { return registersFromFile_; }
    void SetRegistersFromFile(bool fromFile) { registersFromFile_ = fromFile; }
    void SetPointers(std::uint32_t writePointer, bool wrapped, std::uint32_t triggerWord, bool triggerBit,
                     std::uint64_t newestStamp);
    void SetLinkOption(int option) { linkOption_ = option; }

    // The bytes of the memory that hold what was recorded (a trace memory
    // file cut short fills less than its memory; the rest was never
    // recorded): the recorded range never covers more. SetMemorySize sets
    // it to the whole memory.
    void SetFilledBytes(std::uint64_t bytes) { filledBytes_ = bytes; }
    std::uint64_t GetFilledBytes() const { return filledBytes_; }

    // Reads the registers from the blocks (when they come from the file)
    // and derives the recorded range.
    void Refresh();
    std::uint32_t GetWritePointer() const { return writePointer_; }
    bool GetWrapped() const { return wrapped_; }
    std::uint32_t GetTriggerWord() const { return triggerWord_; }
    bool GetTriggerBit() const { return triggerBit_; }
    std::uint64_t GetNewestStamp() const { return newestStamp_; }
    std::uint64_t GetEndByte() const { return endByte_; }
    std::uint64_t GetStartByte() const { return startByte_; }
    std::uint32_t GetStartWord() const { return startWord_; }
    std::uint32_t GetEndWord() const { return endWord_; }
    std::uint32_t GetWordCount() const { return wordCount_; }
    std::uint32_t GetMemoryWords() const { return memorySize_ / 16 * 2; }
    // The trigger word, moved on by 2 words when its entry has status bit 2
    // clear and the next entry has it set.
    std::uint32_t GetAdjustedTriggerWord() const;

    // Decodes the packet that begins at or after word. The packed symbols of
    // the packet are then in PacketBytes() (packedBytes of them). A next
    // word of GetMemoryWords() (rounded to entries) means past the recorded
    // end: decoding from there reports no packet.
    XmcPacketInfo DecodeNext(std::uint32_t word);
    const std::uint8_t* PacketBytes() const { return work_.data(); }
    // Class, kind, header fields and length (from the header or the
    // ordered set) of a packet from its first `count` packed symbols;
    // *needed is how many symbols the decision takes (more than count: not
    // decided). A first symbol that starts no packet gives class 0, length 4.
    static XmcPacketInfo ClassifySymbols(const std::uint8_t* packed, std::uint32_t count, int width,
                                         std::uint32_t* needed);
    // The word after `bytes` packed symbol bytes of the packet taken from
    // word into the work buffer (written there again as they are).
    std::uint32_t AdvancePast(std::uint32_t word, std::uint32_t bytes);
    // Sum of the 24-bit entry times from the entry of from (the next entry
    // when from is odd) to the entry of to, both included, around the ring.
    std::uint64_t SumTime(std::uint32_t from, std::uint32_t to) const;
    // Time of one entry.
    std::uint32_t EntryTime(std::uint32_t word) const;
    std::uint32_t EntryStatus(std::uint32_t word) const;

    // Memory entries visited by the decoder and the time sums since the
    // memory was set (a measure of the work done, for tests): decoding the
    // recorded range stays within a small multiple of its entries.
    std::uint64_t GetDecodeSteps() const { return steps_; }

    bool GetEndReached() const { return endReached_; }
    void ClearEndReached() { endReached_ = false; }

private:
    struct Extraction {
        std::uint32_t halves = 0;       // halves taken (5 bytes each)
        std::uint32_t firstWord = 0;    // word of the first half taken
        std::uint32_t nextWord = 0;     // where extraction goes on
        std::uint32_t lastEntryStatus = 0;
        bool ended = false;
    };
    // Takes up to `halves` halves from word on into work_ at half offset `at`.
    Extraction Extract(std::uint32_t word, std::uint32_t halves, std::uint32_t at);
    // Where a walk over a packet's halves stands: the word it goes on from
    // (GetMemoryWords() past the recorded end) and its distance from the
    // start word.
    struct HalfWalk {
        std::uint32_t pos = 0;
        std::uint64_t d = 0;
    };
    HalfWalk WalkFrom(std::uint32_t word) const;
    // Takes the next half as Extract(walk.pos, 1, at) does, into work_ at
    // half offset `at`, and moves the walk past it (*status: its entry's
    // status); false when the recorded data ends first.
    bool TakeHalf(HalfWalk& walk, std::uint32_t at, std::uint32_t* status);
    std::uint32_t Symbol(std::uint32_t k) const;   // 10-bit symbol k of work_
    std::uint32_t DistanceFromStart(std::uint32_t word) const;

    int linkId_;
    CXmcTraceSize ownSizes_;
    CXmcTraceSize* sizes_;
    std::unique_ptr<std::uint8_t, XmcMemoryDeleter> memory_;
    std::uint32_t memorySize_ = 0;
    std::uint64_t filledBytes_ = 0;
    mutable std::uint64_t steps_ = 0;
    std::uint8_t control_[kControlBlockSize] = {};
    std::uint8_t status_[kStatusBlockSize] = {};
    std::uint32_t page_[8] = {};
    std::vector<std::uint8_t> work_;

    int width_ = 0;
    int linkOption_ = 1;
    bool registersFromFile_ = true;
    bool endReached_ = false;
    std::uint32_t writePointer_ = 0;
    bool wrapped_ = false;
    std::uint32_t triggerWord_ = 0;
    bool triggerBit_ = false;
    std::uint64_t newestStamp_ = 0;
    std::uint64_t endByte_ = 0;
    std::uint64_t startByte_ = 0;
    std::uint32_t startWord_ = 0;
    std::uint32_t endWord_ = 0;
    std::uint32_t wordCount_ = 0;
};
