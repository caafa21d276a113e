/*
 * Serves the analyzer module's host commands on a message thread. OnMessage sends each command to
 * its handler, while OnWindowsMessage takes the timers and the interrupt words that OnInterrupt
 * posts. A setup loads the simulated trace, a run steps through the run states, and a trace header
 * request builds the index in a thread of its own, watched by a timer. Chunk and range replies
 * come from that index. indexReady_, the index state in memory_ and indexThread_ together tell
 * whether it may be read, so code that replaces the trace must stop the build and clear
 * indexReady_.
 */
#include "plugins/simulator/board27x/XmcAnalyzer.h"

#include "plugins/simulator/board27x/XmcAmcAdapter.h"
#include "plugins/simulator/board27x/XmcAnalyzerGenerateTables.h"
#include "plugins/simulator/board27x/XmcFpga.h"
#include "plugins/simulator/board27x/XmcSetup.h"
#include "plugins/simulator/board27x/XmcTraceMemory.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

using qb::comm::ReadLe32;
using qb::comm::WriteLe32;

// Shared by the link poll, the trigger poll and the index progress timer.
constexpr int kXmcPollMs = 500;
constexpr int kXmcIpmiMs = 250;
// Six 32-bit words, 6 * 4 = 24 bytes, stand before the data in the request and in the reply.
constexpr std::uint32_t kXmcDebugHeaderBytes = 24;
// One page of trace memory as seen through the debug window; page[2] of the FPGA chooses which
// one.
constexpr std::uint32_t kXmcWindowBytes = 0x100000;

void PutLe64(std::uint8_t* at, std::uint64_t value)
{
    WriteLe32(at, static_cast<std::uint32_t>(value));
    WriteLe32(at + 4, static_cast<std::uint32_t>(value >> 32));
}

// The board's link width from a lane count the analyzer accepts.
std::uint32_t XmcBoardWidth(std::uint32_t lanes)
{
    // A lane count outside this list gives 0, the width ToggleLink also sets for a link that is
    // down.
    switch (lanes) {
    case 1: case 2: case 4: case 8: case 12: case 16: case 32: return lanes;
    default: return 0;
    }
}

} // namespace

// Link 1 comes before link 0 in the parameters. Null pointers are accepted here and refused by
// Create.
CXmcAnalyzer::CXmcAnalyzer(IMsgDispatcher* dispatcher, CXmcFpga* fpgaLink1, CXmcFpga* fpgaLink0,
                           CXmcTraceMemory* memory)
    : CMsgThread(dispatcher, kModuleAnalyzer), fpgaLink1_(fpgaLink1), fpgaLink0_(fpgaLink0), memory_(memory)
{
}

// The index thread works on memory_, so it is stopped before this object's members go.
CXmcAnalyzer::~CXmcAnalyzer() { StopIndexThread(); }

bool CXmcAnalyzer::Create()
{
    if (!fpgaLink1_ || !fpgaLink0_ || !memory_)
        return false;
    setupLink1_ = std::make_unique<CXmcSetup>(fpgaLink1_);
    setupLink0_ = std::make_unique<CXmcSetup>(fpgaLink0_);
    // The adapter setting is looked at once, here, so ReadAmcAdapterSetting must have run before.
    // Without the adapter the pointer stays null, and the IPMI handlers test it before use.
    if (AmcAdapterFitted())
        ipmiController_ = std::make_unique<CXmcIpmiController>(*fpgaLink0_);
    return CMsgThread::Create() && AttachToDispatcher();
}

// Ends the index build first, then kills the timers so that no tick follows for a thread that is
// leaving.
bool CXmcAnalyzer::OnExit()
{
    StopIndexThread();
    for (std::uintptr_t timer : {kLinkPollTimer, kTriggerPollTimer, kIndexTimer, kIpmiTimer})
        Queue().KillTimer(timer);
    return true;
}

// ---- Replies ----------------------------------------------------------------

void CXmcAnalyzer::ReplyWords(std::uint16_t command, std::initializer_list<std::uint32_t> words)
{
    PostWords(kModuleHostLink, command, words.begin(), static_cast<std::uint32_t>(words.size()));
}

void CXmcAnalyzer::ReplyBytes(std::uint16_t command, const std::vector<std::uint8_t>& payload)
{
    HostMessage* m = NewHostMessage(command, static_cast<std::uint32_t>(payload.size()),
                                    payload.empty() ? nullptr : payload.data());
    if (m)
        Post(kModuleHostLink, m);
}

// fill calls the sink with the payload size; the sink allocates the message and returns its
// payload, so the data is written straight into what is posted. If fill fails, the message is
// freed and no reply goes out. fill must ask for the buffer only once, since a second call would
// overwrite the pointer to the first message.
template <typename Fill>
void CXmcAnalyzer::ReplyInPlace(std::uint16_t command, Fill fill)
{
    HostMessage* reply = nullptr;
    auto sink = [&reply, command](std::size_t size) -> std::uint8_t* {
        reply = NewHostMessage(command, static_cast<std::uint32_t>(size));
        return reply ? reply->payload : nullptr;   // never empty: a reply has its 12-byte head
    };
    if (fill(CXmcTraceMemory::PayloadSink(sink)) && reply)
        Post(kModuleHostLink, reply);
    else
        FreeHostMessage(reply);
}

void CXmcAnalyzer::SendState(std::uint32_t state) { ReplyWords(HOST_CMD_ANALYZER_STATUS, {state}); }

// Link 0's run state stands for the whole analyzer in the host's status.
void CXmcAnalyzer::SendRunState() { SendState(fpgaLink0_->RunState()); }

// States 1 and 2 on either link count as running; 3, where Run ends, and 4, set by Halt, do not.
bool CXmcAnalyzer::AnyRunning() const
{
    const auto running = [](std::uint32_t s) { return s == 1 || s == 2; };
    return running(fpgaLink0_->RunState()) || running(fpgaLink1_->RunState());
}

bool CXmcAnalyzer::IndexBuilding() const { return memory_->IndexState() == CXmcTraceMemory::kBuilding; }

// The timer goes first so that no tick looks at a thread being taken down, then the build is asked
// to stop and given up to 3000 ms. memory_ is tested because the destructor also comes here when
// Create refused a null pointer.
void CXmcAnalyzer::StopIndexThread()
{
    Queue().KillTimer(kIndexTimer);
    if (indexThread_) {
        indexThread_->RequestStop();
        DestroyThread(indexThread_, 3000);
    }
    if (memory_ && memory_->IndexState() != CXmcTraceMemory::kIdle)
        memory_->SetIndexState(CXmcTraceMemory::kStopped);
}

// ---- Debug window (13) -------------------------------------------------------

void CXmcAnalyzer::DebugAccess(const HostMessage* m)
{
    if (!HasValidPayload(m) || m->length < kXmcDebugHeaderBytes)
        return;
    std::uint32_t words[6];
    for (std::uint32_t i = 0; i < 6; ++i)
        words[i] = PayloadWord(m, i);
    const std::uint32_t kind = words[2], address = words[3];
    // Kind 1 reads, kind 5 touches no memory and returns zeros, and any other kind writes.
    const bool read = kind == 1, none = kind == 5, write = !read && !none;
    // A write carries its data; what it does not carry is not written.
    const std::uint32_t carried = m->length - kXmcDebugHeaderBytes;
    std::uint32_t length = words[4];

    std::uint8_t* window = nullptr;   // the object at the address, capped to its end
    std::uint32_t windowBytes = 0;
    bool readOnly = false;
    // Zero or more selects the paged trace memory of that link, reached through CopyIn and
    // CopyOut; otherwise window, if set, is plain memory.
    int link = -1;
    std::uint32_t memoryOffset = 0;
    // The lower bound is tested first so that the unsigned difference cannot wrap, and no sum of
    // base and size is needed.
    auto in = [&](std::uint32_t base, std::uint32_t size) { return address >= base && address - base < size; };
    if (in(0x10E00000, 0x20000)) {
        window = reinterpret_cast<std::uint8_t*>(fpgaLink0_->sequencer.data()) + (address - 0x10E00000);
        windowBytes = 0x20000 - (address - 0x10E00000);
        // A write to a read-only object changes nothing, yet its reply still carries the bytes
        // that are there.
        readOnly = true;
    } else if (in(0x10F80000, 48) || in(0x12F80000, 48)) {
        // Link 1's objects lie 0x2000000 above link 0's, so one comparison with 0x12000000 tells
        // the links apart.
        const int l = address >= 0x12000000 ? 1 : 0;
        const std::uint32_t at = address - (l ? 0x12F80000 : 0x10F80000);
        window = memory_->ControlBlock(l) + at;
        windowBytes = 48 - at;
    } else if (in(0x10400000, 1024) || in(0x12400000, 1024)) {
        const int l = address >= 0x12000000 ? 1 : 0;
        const std::uint32_t at = address - (l ? 0x12400000 : 0x10400000);
        window = memory_->StatusBlock(l) + at;
        windowBytes = 1024 - at;
        readOnly = true;
    } else if (in(0x10300000, kXmcWindowBytes) || in(0x12300000, kXmcWindowBytes)) {
        link = address >= 0x12000000 ? 1 : 0;
        CXmcFpga* fpga = link ? fpgaLink1_ : fpgaLink0_;
        // With page 3, address 0x10300010 is offset 3 * 0x100000 + 0x10 = 0x300010 of link 0's
        // memory. The sum is 64 bits wide because page 0x7FFF alone lies far beyond 4 GB.
        const std::uint64_t offset =
            static_cast<std::uint64_t>(fpga->page[2]) * kXmcWindowBytes + (address - (link ? 0x12300000 : 0x10300000));
        const std::uint32_t size = memory_->MemorySize(link);
        if (offset < size) {
            memoryOffset = static_cast<std::uint32_t>(offset);
            // Two limits apply, the end of the memory and the end of the window, so one access
            // never runs on into the next page.
            windowBytes = std::min<std::uint32_t>(size - memoryOffset,
                                                  kXmcWindowBytes - (address - (link ? 0x12300000 : 0x10300000)));
        } else {
            link = -1;   // a page past the memory moves nothing
        }
    } else if ((address == 0x11400008 || address == 0x13400008) && write && carried >= 4) {
        CXmcFpga* fpga = address == 0x13400008 ? fpgaLink1_ : fpgaLink0_;
        // The page chosen here holds for later window accesses. Fifteen bits are kept, but the
        // reply echoes the word as it was sent, because window stays null.
        fpga->page[2] = ReadLe32(m->payload + kXmcDebugHeaderBytes) & 0x7FFF;
        windowBytes = 4;
        readOnly = true;   // the page word itself is not readable memory here
    }
    // The length word says what moved: capped to the window (and for a write to its data).
    length = none ? length : std::min(length, windowBytes);
    // With 0x100 bytes left in the window, a length word of 0x200 and 0x40 bytes of data, the
    // length ends as 0x40. An address that matches no object has windowBytes 0, so its reply is
    // the head alone.
    if (write)
        length = std::min(length, carried);
    // Kind 5 is not capped by a window, so this bounds the size of the reply.
    if (none && length > 0x100000)
        length = 0x100000;
    std::vector<std::uint8_t> reply(kXmcDebugHeaderBytes + length, 0);
    // Words 0 and 4 are replaced in the reply; the other four go back as they came.
    words[0] = 6;
    words[4] = length;
    for (std::uint32_t i = 0; i < 6; ++i)
        WriteLe32(reply.data() + 4 * i, words[i]);
    std::uint8_t* data = reply.data() + kXmcDebugHeaderBytes;
    if (none || length == 0) {
        // zeros
    } else if (link >= 0) {
        // The index thread reads the memories while it builds: no writes then.
        if (write && !IndexBuilding())
            memory_->CopyIn(link, memoryOffset, m->payload + kXmcDebugHeaderBytes, length);
        // Read after the write, so the reply shows what the memory now holds: the old bytes if a
        // running index build kept the write out.
        memory_->CopyOut(link, memoryOffset, data, length);
    } else if (window) {
        if (write && !readOnly)
            std::memcpy(window, m->payload + kXmcDebugHeaderBytes, length);
        std::memcpy(data, window, length);
    } else if (write) {
        std::memcpy(data, m->payload + kXmcDebugHeaderBytes, length);
    }
    ReplyBytes(HOST_CMD_DEBUG_MEMORY_ACCESS, reply);
}

// ---- Raw trace memory (41) ---------------------------------------------------

void CXmcAnalyzer::RawHeader()
{
    std::vector<std::uint8_t> h(kRawHeaderBytes, 0);
    // Exactly the 16 characters, without their terminating zero; the bytes up to offset 32 stay
    // zero.
    std::memcpy(h.data(), "Raw Trace Memory", 16);
    WriteLe32(h.data() + 32, kRawHeaderVersion);
    // During a run or an index build the header goes out with only the signature and version
    // filled, and the block size and read positions of an upload stay as they were.
    if (!AnyRunning() && !IndexBuilding()) {
        memory_->Refresh();
        blockSize_ = 65536;
        blockCounter_ = 0;
        const std::uint32_t usable = fpgaLink0_->GetUsableTraceSize();
        std::uint32_t start[2] = {};
        for (int l : {0, 1}) {
            memorySize_[l] = memory_->MemorySize(l);
            amount_[l] = usable + 512;
            // The oldest byte is rounded down to 16 bytes, then to a block. An oldest byte at
            // 0x12345 gives 0x12340 and a start of 0x10000, and one more block is added so that
            // the tail is still covered.
            const std::uint32_t oldest = memory_->Registers(l).startByte & ~15u;
            start[l] = oldest / blockSize_ * blockSize_;
            if (start[l] != oldest)
                amount_[l] += blockSize_;
            amount_[l] = std::min(amount_[l], memorySize_[l]);
            // With usable 0x100000 and a start that was rounded down, the amount is 0x100200 +
            // 0x10000 = 0x110200, which becomes 0x120000, or 18 blocks, if the memory is large
            // enough. The sum is 64 bits wide so that the rounding cannot wrap.
            amount_[l] = static_cast<std::uint32_t>((static_cast<std::uint64_t>(amount_[l]) + blockSize_ - 1) /
                                                    blockSize_ * blockSize_);
            readPosition_[l] = start[l];
        }
        // The amount is a whole number of blocks by now, so it is below one block only when it is
        // 0. blockSize_ then becomes 0 and RawTrace answers with an empty reply.
        if (amount_[0] < blockSize_)
            blockSize_ = amount_[0];
        WriteLe32(h.data() + 36, 4);
        WriteLe32(h.data() + 40, CBoardState::Instance().LinkWidth());
        // Each link's record takes 28 bytes, link 1 at 48 and link 0 at 76, so the common fields
        // go on at 104.
        for (int l : {1, 0}) {
            std::uint8_t* at = h.data() + (l == 1 ? 48 : 76);
            const XmcLinkRegisters r = memory_->Registers(l);
            WriteLe32(at + 0, r.writePointer & 0x7FFFFFFF);
            WriteLe32(at + 4, r.wrapped);
            WriteLe32(at + 8, r.triggerPointer & 0x7FFFFFFF);
            WriteLe32(at + 12, r.triggerBit);
            PutLe64(at + 16, r.newestTime & 0xFFFFFFFFFFFFull);
            WriteLe32(at + 24, amount_[l]);
        }
        WriteLe32(h.data() + 104, 2144);
        WriteLe32(h.data() + 108, blockSize_);
        WriteLe32(h.data() + 112, 2 * usable);
        WriteLe32(h.data() + 116, start[1]);
        WriteLe32(h.data() + 120, start[0]);
        WriteLe32(h.data() + 124, memorySize_[1]);
        WriteLe32(h.data() + 128, memorySize_[0]);
        // Here link 0 comes first. The four copies lie without a gap from 256 to 2400, 48 + 48 +
        // 1024 + 1024 = 2144 bytes, so kRawHeaderBytes must not be less than 2400.
        std::memcpy(h.data() + 256, memory_->ControlBlock(0), 48);
        std::memcpy(h.data() + 304, memory_->ControlBlock(1), 48);
        std::memcpy(h.data() + 352, memory_->StatusBlock(0), 1024);
        std::memcpy(h.data() + 1376, memory_->StatusBlock(1), 1024);
    }
    ReplyBytes(HOST_CMD_READ_RAW_TRACE, h);
}

// Index 0xFFFFFFFF asks for the header, which sets the block size and both read positions, so it
// must come before the blocks. For a block the index only chooses the link; the data comes from
// that link's read position, which moves on by one block, so blocks have to be requested in order.
void CXmcAnalyzer::RawTrace(const HostMessage* m)
{
    if (!HasValidPayload(m) || m->length < 4)
        return;
    fpgaLink0_->SelectPage(0);
    fpgaLink1_->SelectPage(0);
    const std::uint32_t index = PayloadWord(m, 0);
    if (index == 0xFFFFFFFF) {
        RawHeader();
        return;
    }
    const std::uint32_t b = blockSize_;
    if (b == 0) {
        ReplyBytes(HOST_CMD_READ_RAW_TRACE, {});
        return;
    }
    // Link 0's blocks come first, then link 1's. With 0x120000 bytes for link 0 and blocks of
    // 0x10000, indexes 0 to 17 read link 0 and 18 onwards link 1. The product is 64 bits wide so
    // that a large index cannot wrap back to link 0.
    const int l = static_cast<std::uint64_t>(index) * b < amount_[0] ? 0 : 1;
    if (readPosition_[l] >= memorySize_[l])
        readPosition_[l] = 0;
    (l ? fpgaLink1_ : fpgaLink0_)->page[2] = readPosition_[l] / kXmcWindowBytes;
    // The block follows the ring: past the memory's end it goes on at 0, so
    // the blocks saved as a raw trace memory file load back unchanged.
    std::vector<std::uint8_t> block(b, 0);
    const std::uint32_t size = memorySize_[l];
    // A memory of 0x18000 bytes read from 0x10000 gives 0x8000 bytes up to its end and 0x8000 more
    // from 0. With size 0 the loop is skipped, which also keeps the modulo from dividing by zero,
    // and the block stays zero.
    for (std::uint32_t done = 0, at = readPosition_[l]; size && done < b;) {
        at %= size;
        const std::uint32_t n = std::min(b - done, size - at);
        memory_->CopyOut(l, at, block.data() + done, n);
        done += n;
        at += n;
    }
    readPosition_[l] += b;
    ++blockCounter_;
    ReplyBytes(HOST_CMD_READ_RAW_TRACE, block);
}

// ---- Link settings and status ----------------------------------------------

void CXmcAnalyzer::LinkSettings42()
{
    // Both setups fill one record, link 1 first, so a field that both write ends with link 0's
    // value.
    XmcLinkSettings_T record;
    setupLink1_->GetLinkSettings(&record);
    setupLink0_->GetLinkSettings(&record);
    const std::uint32_t words[4] = {record.flags, record.width, record.valueLink1, record.valueLink0};
    PostWords(kModuleHostLink, HOST_CMD_CONTROL_42, words, 4);
}

// Takes the four words in the order in which LinkSettings42 sends them and gives the whole record
// to both setups. No reply is sent, and a short payload is ignored.
void CXmcAnalyzer::LinkSettings43(const HostMessage* m)
{
    if (!HasValidPayload(m) || m->length < 16)
        return;
    XmcLinkSettings_T record;
    record.flags = PayloadWord(m, 0);
    record.width = PayloadWord(m, 1);
    record.valueLink1 = PayloadWord(m, 2);
    record.valueLink0 = PayloadWord(m, 3);
    setupLink1_->SetLinkSettings(record);
    setupLink0_->SetLinkSettings(record);
}

void CXmcAnalyzer::LinkStatus()
{
    // A length word of 2048 and two status blocks of 1024 bytes, link 1 first, unlike the raw
    // header.
    std::vector<std::uint8_t> reply(2052, 0);
    WriteLe32(reply.data(), 2048);
    std::memcpy(reply.data() + 4, memory_->StatusBlock(1), 1024);
    std::memcpy(reply.data() + 1028, memory_->StatusBlock(0), 1024);
    ReplyBytes(HOST_CMD_READ_LINK_STATUS, reply);
}

// ---- Setup, run and halt -----------------------------------------------------

void CXmcAnalyzer::SetupDownload(const HostMessage* m)
{
    const std::uint8_t* image = HasValidPayload(m) ? m->payload : nullptr;
    const std::uint32_t length = image ? m->length : 0;
    // A missing payload counts as length 0, so it is refused with 1 instead of going unanswered.
    // The test has to stand before the header words at 4, 8 and 12 are read.
    if (length < CXmcSetup::kHeaderBytes) {
        ReplyWords(HOST_CMD_ANALYZER_SETUP, {1});
        return;
    }
    // Bit 6 decides which trigger notification ends the run: with 1 the first one, with 0 the
    // second, since OnNotification counts this value up.
    postTriggerMode_ = (ReadLe32(image + 4) >> 6) & 1u;
    const std::uint32_t depth = ReadLe32(image + 8), post = ReadLe32(image + 12);
    // Depth 0 leaves the trigger position undefined: the image is refused
    // and the loaded trace stays.
    if (depth == 0) {
        Trace("CXmcAnalyzer: setup with depth 0 refused\n");
        ReplyWords(HOST_CMD_ANALYZER_SETUP, {1});
        return;
    }
    const std::uint32_t position = static_cast<std::uint32_t>((depth - post) * 100u) / depth;
    // The build reads the link traces, so it must have ended before LoadTrace replaces them, and
    // the old index no longer counts.
    StopIndexThread();
    indexReady_ = false;
    // The trace has the setup's depth (trace memory bytes of both directions).
    memory_->LoadTrace(static_cast<int>(std::min<std::uint32_t>(position, 0x7FFFFFFF)), depth, post);
    // Link 0 gets the image only if link 1 accepted it; the host sees 0 when both did, else 1.
    std::uint32_t result = setupLink1_->Apply(image, length);
    if (result == 0)
        result = setupLink0_->Apply(image, length);
    ReplyWords(HOST_CMD_ANALYZER_SETUP, {result == 0 ? 0u : 1u});
}

// The bits of the mask act independently: 4 is passed on to the checker, 1 runs the analyzer here
// and 16 goes to the statistics module. A mask of 21 starts all three.
void CXmcAnalyzer::Run(std::uint32_t mask)
{
    if (mask & 4)
        PostWords(kModuleChecker, HOST_CMD_PCHK_402, nullptr, 0);
    if (mask & 1) {
        triggerSeen_ = false;
        indexReady_ = false;
        memory_->SetFiltered(setupLink0_->IsFiltered());
        memory_->SetHalted(false);
        StopIndexThread();
        fpgaLink0_->ArmPulse();
        fpgaLink1_->ArmPulse();
        // The simulated run passes through its states within this call. Each one is posted, so the
        // host still sees 1, 2 and 3 in order.
        for (std::uint32_t state : {1u, 2u, 3u}) {
            fpgaLink0_->SetRunState(state);
            SendState(state);
        }
    }
    if (mask & 16)
        PostWords(kModuleStatistics, HOST_CMD_STATISTICS_605, nullptr, 0);
    // The poll is needed only when the setup has a stop state to wait for and a link is in state 1
    // or 2.
    if (setupLink0_->HasStopState() && AnyRunning())
        Queue().SetTimer(kTriggerPollTimer, kXmcPollMs);
}

// Uses the mask bits of Run. With bit 0 the host gets a status in every case: 4 when link 0 was
// running or an index build was cut off, otherwise the present run state again.
void CXmcAnalyzer::Halt(std::uint32_t mask)
{
    if (mask & 4)
        PostWords(kModuleChecker, HOST_CMD_PCHK_403, nullptr, 0);
    if (mask & 1) {
        const std::uint32_t state = fpgaLink0_->RunState();
        if (state == 1 || state == 2) {
            fpgaLink0_->SetRunState(4);
            memory_->SetHalted(true);
            SendState(4);
        } else if (IndexBuilding()) {
            StopIndexThread();
            SendState(4);
        } else {
            SendRunState();
        }
    }
    if (mask & 16)
        PostWords(kModuleStatistics, HOST_CMD_STATISTICS_606, nullptr, 0);
}

// ---- Trace upload ------------------------------------------------------------

void CXmcAnalyzer::TraceHeaderRequest()
{
    // A finished index is answered at once. Otherwise a build is started here, and the header is
    // sent later by OnIndexTick.
    if (indexReady_) {
        ReplyBytes(HOST_CMD_TRACE_301, memory_->GetHeader());
        return;
    }
    if (IndexBuilding() && indexThread_)
        return;   // the running build answers when it is done
    // A build stopped by a halt may still be on its way out: it reads the
    // link traces, so it must have ended before they are refreshed.
    if (indexThread_) {
        indexThread_->RequestStop();
        DestroyThread(indexThread_, 3000);
    }
    memory_->SetIndexState(CXmcTraceMemory::kBuilding);
    memory_->Refresh();
    fpgaLink0_->SelectPage(0);
    fpgaLink1_->SelectPage(0);
    memory_->ClearStopRequest();
    // The state must be kBuilding before the thread and the timer start, because OnIndexTick takes
    // any other state as the end of the build.
    memory_->SetIndexState(CXmcTraceMemory::kBuilding);
    indexThread_ = std::make_unique<CXmcAnalyzerGenerateTables>(memory_);
    if (!indexThread_->Create() || !indexThread_->Start()) {
        // With the thread dropped and the index not ready, the next header request starts a new
        // build.
        indexThread_.reset();
        memory_->SetIndexState(CXmcTraceMemory::kStopped);
        return;
    }
    Queue().SetTimer(kIndexTimer, kXmcPollMs);
}

// Reports progress while the index is being built. In any other state it ends the polling and the
// thread, and sends the header only if the build reached kDone.
void CXmcAnalyzer::OnIndexTick()
{
    const int state = memory_->IndexState();
    if (state == CXmcTraceMemory::kBuilding) {
        std::uint64_t done = 0, total = 0;
        memory_->Progress(&done, &total);
        // A total of 0 counts as complete, which also avoids the division; 30 of 120 gives 25.
        const std::uint32_t percent =
            (total == 0 || done >= total) ? 100u : static_cast<std::uint32_t>(done * 100 / total);
        SendProgress(4, percent, 100);
        Queue().SetTimer(kIndexTimer, kXmcPollMs);
        return;
    }
    Queue().KillTimer(kIndexTimer);
    if (indexThread_)
        DestroyThread(indexThread_, 3000);
    if (state == CXmcTraceMemory::kDone) {
        SendProgress(4, 100, 100);
        indexReady_ = true;
        ReplyBytes(HOST_CMD_TRACE_301, memory_->GetHeader());
    }
    // From here on indexReady_ alone says that the index can be used; the state no longer shows
    // kDone.
    memory_->SetIndexState(CXmcTraceMemory::kStopped);
}

void CXmcAnalyzer::Chunk(const HostMessage* m)
{
    if (!HasValidPayload(m) || m->length < 4)
        return;
    // The chunk table is read only once the index is ready.
    if (!indexReady_ || IndexBuilding()) {
        // An early request still gets an answer, a head of 12 zero bytes without data.
        ReplyBytes(HOST_CMD_TRACE_305, std::vector<std::uint8_t>(12, 0));
        return;
    }
    const std::uint32_t index = PayloadWord(m, 0);
    // Written to the host from the index at once: no copy, and no hand-over
    // to the host link's thread (the upload's chunks follow one another).
    std::uint8_t head[12];
    // head and parts are local to this call, so nothing may hold on to pointers to them after it
    // returns.
    PayloadPart parts[CXmcTraceMemory::kChunkParts];
    if (memory_->ChunkParts(index, head, parts) && WriteToHostNow(HOST_CMD_TRACE_305, parts, CXmcTraceMemory::kChunkParts))
        return;
    // The ordinary way, taken when the chunk could not be given in parts or the direct write
    // failed: it is copied into a message and posted.
    ReplyInPlace(HOST_CMD_TRACE_305,
                 [this, index](const CXmcTraceMemory::PayloadSink& sink) { return memory_->GetChunk(index, sink); });
}

void CXmcAnalyzer::Range(const HostMessage* m)
{
    if (!HasValidPayload(m) || m->length < 8)
        return;
    if (IndexBuilding() || indexThread_) {
        // A build runs beside: its chunks are not there yet.
        ReplyBytes(HOST_CMD_TRACE_315, std::vector<std::uint8_t>(12, 0));
        return;
    }
    // Unlike a header request, this builds the index on the analyzer's own thread, so other
    // messages wait until it is done. Later header and chunk requests use the same index.
    if (!indexReady_) {
        memory_->Refresh();
        fpgaLink0_->SelectPage(0);
        fpgaLink1_->SelectPage(0);
        memory_->ClearStopRequest();
        memory_->BuildIndex();
        // The result has to be taken before the next line overwrites the state.
        indexReady_ = memory_->IndexState() == CXmcTraceMemory::kDone;
        memory_->SetIndexState(CXmcTraceMemory::kStopped);
    }
    const std::uint32_t first = PayloadWord(m, 0), last = PayloadWord(m, 1);
    ReplyInPlace(HOST_CMD_TRACE_315, [this, first, last](const CXmcTraceMemory::PayloadSink& sink) {
        return memory_->GetRange(first, last, sink);
    });
}

// ---- IPMI log (314) ------------------------------------------------------------

std::uint32_t CXmcAnalyzer::IpmiWritePosition() const { return (2 * fpgaLink0_->ipmiControl[1]) % CXmcFpga::kIpmiRingBytes; }

// Packs the pins into one byte, GA in bits 0-5 and the two present signals in bits 6 and 7. A word
// of 0xA1 gives 0x21. With bit 7 clear the GA bits read as all ones, so 0x300 gives 0xFF.
std::uint8_t CXmcAnalyzer::IpmiStatus() const
{
    const std::uint32_t w = fpgaLink0_->ipmiControl[5];
    const std::uint32_t status = (w & 0x80) ? (((w >> 8) << 6) | (w & 0x3F)) : (0x3F | ((w >> 2) & 0xC0));
    return static_cast<std::uint8_t>(status);
}

// Sends an 8-byte head, the read position and the byte count, then the bytes, going on at the
// ring's start after its end. OnIpmiTick must have set ipmiWriteSeen_ to match pending.
void CXmcAnalyzer::IpmiData(std::uint32_t pending)
{
    std::vector<std::uint8_t> reply(8 + pending, 0);
    WriteLe32(reply.data(), ipmiReadPosition_);
    WriteLe32(reply.data() + 4, pending);
    for (std::uint32_t i = 0; i < pending; ++i)
        reply[8 + i] = fpgaLink0_->ipmiRing[(ipmiReadPosition_ + i) % CXmcFpga::kIpmiRingBytes];
    ReplyBytes(HOST_CMD_IPMI_LOG, reply);
    // Moves to the position that pending was computed from, not to a fresh one, so bytes written
    // since then are left for the next tick.
    ipmiReadPosition_ = ipmiWriteSeen_;
}

// Status reply: u32 0, u32 2, u16 0x0E00 | status.
void CXmcAnalyzer::IpmiStatusReply(std::uint8_t status)
{
    // Laid out like a data reply of two bytes, with the word's low byte first: status 0x21 is sent
    // as 21 0E.
    std::vector<std::uint8_t> reply(10, 0);
    WriteLe32(reply.data() + 4, 2);
    reply[8] = status;
    reply[9] = 0x0E;
    ReplyBytes(HOST_CMD_IPMI_LOG, reply);
}

// A first word of 0 stops the log and any other value starts it; a start while it is running is
// ignored.
void CXmcAnalyzer::Ipmi(const HostMessage* m)
{
    if (!HasValidPayload(m) || m->length < 4)
        return;
    if (PayloadWord(m, 0) == 0) {
        Queue().KillTimer(kIpmiTimer);
        fpgaLink0_->ClearInterruptBits(1u << 7);
        ipmiRunning_ = false;
        return;
    }
    if (ipmiRunning_)
        return;
    ipmiLastStatus_ = 255;
    ipmiRunning_ = true;
    ipmiPending_ = 0;
    ipmiThreshold_ = kIpmiThreshold;
    if (ipmiController_)
        ipmiController_->Restart();
    // The log begins at the present write position, so what the ring held before is not sent.
    ipmiReadPosition_ = IpmiWritePosition();
    ipmiLastStatus_ = IpmiStatus();
    IpmiStatusReply(static_cast<std::uint8_t>(ipmiLastStatus_));
    Queue().SetTimer(kIpmiTimer, kXmcIpmiMs);
}

// The simulated bus moves first, so what it writes is seen in the same tick. A changed status is
// sent at once, while data waits until enough has gathered or it has waited long enough.
void CXmcAnalyzer::OnIpmiTick()
{
    if (ipmiController_)
        ipmiController_->Step();
    const std::uint8_t status = IpmiStatus();
    if (status != ipmiLastStatus_) {
        ipmiLastStatus_ = status;
        IpmiStatusReply(status);
    }
    ipmiWriteSeen_ = IpmiWritePosition();
    // If the writer has wrapped, the unsigned difference is negative modulo 2^32 and adding the
    // ring size corrects it: reading 4 bytes before the end and writing at 6 leaves 10 bytes
    // pending.
    std::uint32_t pending = ipmiWriteSeen_ - ipmiReadPosition_;
    if (ipmiWriteSeen_ < ipmiReadPosition_)
        pending += CXmcFpga::kIpmiRingBytes;
    pending %= CXmcFpga::kIpmiRingBytes + 1;
    ipmiPending_ = pending;
    if (pending >= ipmiThreshold_) {
        ipmiTicks_ = 0;
        IpmiData(pending);
    } else if (pending != 0 && ++ipmiTicks_ >= 9) {
        // Less than the threshold is sent on the ninth tick with data waiting, about 2.25 s at 250
        // ms a tick.
        ipmiTicks_ = 0;
        IpmiData(pending);
    }
    Queue().SetTimer(kIpmiTimer, kXmcIpmiMs);
}

// ---- Trigger poll, link state and notifications -------------------------------

void CXmcAnalyzer::OnTriggerPoll()
{
    if (setupLink0_->HasStopState() && fpgaLink0_->SequencerState() == setupLink0_->GetStopState()) {
        // Cleared on both links so that reaching the stop state is reported once and the poll can
        // end below.
        setupLink0_->ClearStopState();
        setupLink1_->ClearStopState();
        memory_->SetHalted(true);
        SendRunState();
    }
    if (setupLink0_->HasStopState() && AnyRunning())
        Queue().SetTimer(kTriggerPollTimer, kXmcPollMs);
    else
        Queue().KillTimer(kTriggerPollTimer);
}

// Flips the link state and tells the control module. Going down sets the board's width to 0;
// coming up takes the refreshed width only if both links agree, so widths of 4 and 8 leave the
// board's value as it was.
void CXmcAnalyzer::ToggleLink()
{
    linkUp_ = !linkUp_;
    if (!linkUp_) {
        CBoardState::Instance().SetLinkWidth(0);
    } else {
        memory_->Refresh();
        const std::uint32_t w0 = memory_->LinkWidth(0), w1 = memory_->LinkWidth(1);
        if (w0 == w1)
            CBoardState::Instance().SetLinkWidth(XmcBoardWidth(w0));
    }
    const std::uint32_t flag = linkUp_ ? 1 : 0;
    PostWords(kModuleControl, HOST_CMD_LINK_STATE, &flag, 1);
}

// The link is up only when both FPGAs show bit 0 of control[3]. The interrupt bits that
// OnInterrupt cleared are set again, and the timer is killed, so each link notification leads to
// one poll.
void CXmcAnalyzer::OnLinkPoll()
{
    const bool up = (fpgaLink0_->control[3] & 1u) && (fpgaLink1_->control[3] & 1u);
    if (up != linkUp_)
        ToggleLink();
    fpgaLink0_->SetInterruptBits(CXmcFpga::kIrqLink);
    fpgaLink1_->SetInterruptBits(CXmcFpga::kIrqLink);
    Queue().KillTimer(kLinkPollTimer);
}

void CXmcAnalyzer::OnInterrupt(int word)
{
    const auto bits = static_cast<std::uint32_t>(word);
    if (bits & CXmcFpga::kIrqLink) {
        fpgaLink0_->ClearInterruptBits(CXmcFpga::kIrqLink);
        fpgaLink1_->ClearInterruptBits(CXmcFpga::kIrqLink);
    }
    // The word is only queued here; OnNotification acts on it when the thread takes the message.
    PostThread(kInterruptMessage, bits);
}

void CXmcAnalyzer::OnNotification(std::uint32_t word)
{
    if (!(word & ((1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 7))))
        return;
    if (word & CXmcFpga::kIrqLink) {
        // Bit 4 takes a link that is up down at once. Coming up again is found only by the poll
        // started below.
        if ((word & (1u << 4)) && linkUp_)
            ToggleLink();
        Queue().SetTimer(kLinkPollTimer, kXmcPollMs);
    }
    // Only the first sampling notification after a run's start counts; Run clears the flag. Both
    // FPGAs then wait for the trigger in state 2.
    if ((word & CXmcFpga::kIrqSampling) && !triggerSeen_) {
        triggerSeen_ = true;
        for (CXmcFpga* fpga : {fpgaLink0_, fpgaLink1_}) {
            fpga->ClearInterruptBits(CXmcFpga::kIrqSampling);
            fpga->SetInterruptBits(CXmcFpga::kIrqTrigger);
            fpga->SetRunState(2);
        }
        SendState(2);
    }
    if (word & CXmcFpga::kIrqTrigger) {
        // Starting from 1, this notification ends the run in state 3. Starting from 0, it only
        // counts up, and the next one ends it.
        if (postTriggerMode_ == 1) {
            fpgaLink0_->SetRunState(3);
            fpgaLink1_->SetRunState(3);
            SendRunState();
        }
        ++postTriggerMode_;
    }
}

// Timer messages end here even if their id is unknown; other messages go on to the base class.
bool CXmcAnalyzer::OnWindowsMessage(const ThreadMsg& m)
{
    if (m.message == kInterruptMessage) {
        OnNotification(static_cast<std::uint32_t>(m.wParam));
        return true;
    }
    if (m.message == WM_TIMER) {
        switch (m.wParam) {
        case kLinkPollTimer: OnLinkPoll(); break;
        case kTriggerPollTimer: OnTriggerPoll(); break;
        case kIndexTimer: OnIndexTick(); break;
        case kIpmiTimer: OnIpmiTick(); break;
        default: break;
        }
        return true;
    }
    return CMsgThread::OnWindowsMessage(m);
}

// Returns true for every command; one without a case is dropped without a reply.
bool CXmcAnalyzer::OnMessage(HostMessage* m)
{
    switch (m->command) {
    case HOST_CMD_DEBUG_MEMORY_ACCESS: DebugAccess(m); break;
    case HOST_CMD_READ_RAW_TRACE: RawTrace(m); break;
    case HOST_CMD_CONTROL_42: LinkSettings42(); break;
    case HOST_CMD_CONTROL_43: LinkSettings43(m); break;
    // Without a mask word the mask is 0, which starts no part.
    case HOST_CMD_RUN: Run(HasValidPayload(m) && m->length >= 4 ? PayloadWord(m, 0) : 0); break;
    case HOST_CMD_HALT: Halt(HasValidPayload(m) && m->length >= 4 ? PayloadWord(m, 0) : 0); break;
    case HOST_CMD_ANALYZER_103:
        if (HasValidPayload(m) && m->length >= 8) {
            // The recording mode is kept and read back on link 0's setup only. The host gets an
            // empty 44 as the answer.
            setupLink0_->SetRecordingMode(PayloadWord(m, 0), PayloadWord(m, 1));
            PostWords(kModuleHostLink, HOST_CMD_CONTROL_44, nullptr, 0);
        }
        break;
    case HOST_CMD_ANALYZER_113: {
        std::uint32_t mode = 0, flag = 0;
        setupLink0_->GetRecordingMode(&mode, &flag);
        ReplyWords(HOST_CMD_ANALYZER_113, {mode, flag});
        break;
    }
    case HOST_CMD_ANALYZER_SETUP: SetupDownload(m); break;
    case HOST_CMD_ANALYZER_STATUS: SendRunState(); break;
    case HOST_CMD_TRACE_301: TraceHeaderRequest(); break;
    case HOST_CMD_TRACE_305: Chunk(m); break;
    case HOST_CMD_READ_LINK_STATUS: LinkStatus(); break;
    case HOST_CMD_IPMI_LOG: Ipmi(m); break;
    case HOST_CMD_TRACE_315: Range(m); break;
    default: break;
    }
    return true;
}

} // namespace sim
