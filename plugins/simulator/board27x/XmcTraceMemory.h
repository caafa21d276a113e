#pragma once
// The trace memories of both PCI Express link directions of the XMC board:
// loaded from a recorded trace of the data folder, indexed into one
// time-ordered packet sequence cut into chunks, and served as the packet
// trace upload (header 301, chunk 305, range 315).

#include "plugins/framework/HostMessage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class CXmcFpga;

// Tests only: while the file this variable names exists, an index build
// waits before its first packet (a stop request still ends it at once), so
// that a test meets the board in the building state however fast the build
// is. Read when the trace memory is made.
constexpr const char* kXmcIndexHoldVariable = "QB_SIM_XMC_INDEX_HOLD";

// The derived registers of one link direction.
struct XmcLinkRegisters {
    std::uint32_t writePointer = 0;     // 31 bits, in 32-byte units
    std::uint32_t wrapped = 0;
    std::uint32_t triggerPointer = 0;   // 31 bits: the trigger word / 4
    std::uint32_t triggerBit = 0;
    std::uint64_t newestTime = 0;       // 48 bits
    std::uint32_t startByte = 0;        // byte offset of the oldest recorded data
};

class CXmcTraceMemory {
public:
    enum IndexState : int { kIdle = 0, kBuilding = 1, kDone = 2, kStopped = 3 };
    static constexpr std::uint32_t kHeaderBytes = 304;
    static constexpr std::uint32_t kChunkSummaryBytes = 28;
    static constexpr std::uint32_t kChunkBudget = 0x11000;
    static constexpr std::uint32_t kCounters = 60;

    CXmcTraceMemory(CXmcFpga* fpgaLink1, CXmcFpga* fpgaLink0);
    ~CXmcTraceMemory();

    // Makes both link memories and loads the trace for position -1.
    bool Create();
    // The trace for a trigger position in percent (-1: the first one).
    // 1 when loaded or when the folder names a file (kept), 0 on failure.
    // A recorded packet trace plays at the setup's depth (trace memory
    // bytes of both directions) with post of them after the trigger; depth
    // 0 plays it as recorded.
    int LoadTrace(int position, std::uint32_t depth = 0, std::uint32_t post = 0);
    void Refresh();

    // Builds the index; a stop request ends it at once (state stopped).
    void BuildIndex();
    void RequestStop() { stopRequested_.store(true); }
    // Before a build starts (a request made after this ends it).
    void ClearStopRequest() { stopRequested_.store(false); }
    int IndexState() const { return indexState_.load(); }
    void SetIndexState(int state) { indexState_.store(state); }
    // Words indexed and words to index of both links.
    void Progress(std::uint64_t* done, std::uint64_t* total) const;

    // Where a reply is written in place: asked for the payload's size, it
    // gives the bytes to fill (null when there is no memory for them).
    using PayloadSink = std::function<std::uint8_t*(std::size_t)>;

    std::vector<std::uint8_t> GetHeader() const;
    // The 305 payload; a chunk beyond the chunk count gives the counts alone
    // (12 zero bytes). The sink form writes every byte of it into the sink's
    // memory and is false when the sink has none.
    std::vector<std::uint8_t> GetChunk(std::uint32_t index) const;
    bool GetChunk(std::uint32_t index, const PayloadSink& sink) const;
    // The same 305 payload as the pieces of the index it lies in, for a
    // gathered write without a copy: its 12-byte head is written into head,
    // and parts gets kChunkParts pieces (head first), valid until the index
    // is built again. False when the payload cannot be given so (a chunk
    // beyond the chunk count; a machine whose byte order is not the wire's).
    static constexpr std::size_t kChunkParts = 5;
    bool ChunkParts(std::uint32_t index, std::uint8_t* head, PayloadPart* parts) const;
    // The 315 payload, in the same two forms.
    std::vector<std::uint8_t> GetRange(std::uint32_t first, std::uint32_t last) const;
    bool GetRange(std::uint32_t first, std::uint32_t last, const PayloadSink& sink) const;
    std::uint32_t PacketCount() const;
    std::uint32_t ChunkCount() const;
    // Memory entries both links' decoders visited since their memories were
    // loaded (the work done; for tests).
    std::uint64_t DecodeSteps() const;

    void SetFiltered(bool filtered) { filtered_ = filtered; }
    void SetHalted(bool halted) { halted_ = halted; }
    bool Halted() const { return halted_; }

    // Raw access of one link direction (0 or 1).
    std::uint32_t MemorySize(int link) const;
    void CopyOut(int link, std::uint32_t offset, std::uint8_t* dst, std::uint32_t n) const;
    void CopyIn(int link, std::uint32_t offset, const std::uint8_t* src, std::uint32_t n);
    // The 48-byte trace-memory control block and 1024-byte link status block.
    std::uint8_t* ControlBlock(int link);
    std::uint8_t* StatusBlock(int link);
    XmcLinkRegisters Registers(int link) const;
    std::uint32_t LinkWidth(int link) const;

    struct Impl;

private:
    CXmcFpga* fpga_[2];   // [0] FPGA id 0 (link 0), [1] FPGA id 1 (link 1)
    std::unique_ptr<Impl> impl_;
    std::atomic<int> indexState_{kIdle};
    std::atomic<bool> stopRequested_{false};
    bool filtered_ = false;
    bool halted_ = false;
    std::string holdFile_;   // kXmcIndexHoldVariable's file, empty without it
};

} // namespace sim
