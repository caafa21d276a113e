#include "plugins/simulator/board27x/XmcTraceMemory.h"

#include "plugins/simulator/board27x/XmcBatchPipe.h"
#include "plugins/simulator/board27x/XmcFpga.h"
#include "plugins/simulator/board27x/XmcIndexDecoder.h"
#include "plugins/simulator/xmc/XmcLinkTrace.h"
#include "plugins/simulator/xmc/XmcSimPath.h"
#include "plugins/simulator/xmc/XmcTraceLoader.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"
#include "platform/Clock.h"
#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace sim {
namespace {

using qb::comm::WriteLe32;

constexpr std::uint64_t kXmcNoTime = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t kXmcNone = 0xFFFFFFFF;
// The host link's largest reply: a range stops before it.
constexpr std::uint64_t kXmcReplyLimit = 0x1400000 - 64;

void XmcPut16(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

// n values into little-endian bytes at at: on a little-endian machine one
// copy (a loop of byte stores would reload the source at every store).
template <typename T>
void XmcPutLe(std::uint8_t* at, const T* v, std::size_t n)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (n)
            std::memcpy(at, v, n * sizeof(T));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t b = 0; b < sizeof(T); ++b)
                at[i * sizeof(T) + b] = static_cast<std::uint8_t>(v[i] >> (8 * b));
    }
}

// Per 24-bit transaction id, exactly: the newest request or completion with
// it and the newest packet waiting for its next completion (packet numbers
// + 1, 0 for none).
struct XmcTransaction {
    std::uint32_t last = 0;
    std::uint32_t open = 0;
};

// The transactions of a build by id: open addressing over a power-of-two
// table, so that a new id costs no allocation of its own.
class XmcTransactionTable {
public:
    XmcTransactionTable() { Reset(4096); }
    XmcTransaction& operator[](std::uint32_t id)
    {
        for (std::size_t i = Slot(id);; i = (i + 1) & mask_) {
            if (keys_[i] == id + 1)
                return values_[i];
            if (keys_[i] == 0) {
                if (2 * (used_ + 1) > keys_.size()) {
                    Grow();
                    return (*this)[id];
                }
                ++used_;
                keys_[i] = id + 1;
                return values_[i];
            }
        }
    }

private:
    std::size_t Slot(std::uint32_t id) const { return (id * 0x9E3779B1u) & mask_; }
    void Reset(std::size_t size)
    {
        keys_.assign(size, 0);
        values_.assign(size, XmcTransaction{});
        mask_ = size - 1;
        used_ = 0;
    }
    void Grow()
    {
        std::vector<std::uint32_t> keys = std::move(keys_);
        std::vector<XmcTransaction> values = std::move(values_);
        Reset(2 * keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 0)
                continue;
            std::size_t at = Slot(keys[i] - 1);
            while (keys_[at] != 0)
                at = (at + 1) & mask_;
            keys_[at] = keys[i];
            values_[at] = values[i];
            ++used_;
        }
    }

    std::vector<std::uint32_t> keys_;   // id + 1, 0 for a free slot
    std::vector<XmcTransaction> values_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
};

// a is not above b in 12-bit sequence arithmetic.
bool XmcSeqNotAbove(std::uint32_t a, std::uint32_t b) { return ((b - a) & 0xFFF) < 2048; }

// A TLP of a type the host's data view lists: writes, messages with or
// without data, completions with or without data.
bool XmcIsDataViewTlp(std::uint32_t fmtType)
{
    const std::uint32_t ft = fmtType & 0x7F;
    const std::uint32_t bits = (ft >> 3) & 0xF;
    switch (ft) {
    case 0x40: case 0x60: case 0x42: case 0x44: case 0x45:
    case 0x0A: case 0x4A: case 0x0B: case 0x4B:
        return true;
    default:
        return bits == 0x6 || bits == 0xE;
    }
}

// The statistics counter of a packet (class, kind, fmt/type byte).
void XmcCountPacket(std::uint32_t* c, const XmcIndexPacket& p)
{
    switch (p.packetClass) {
    case 1: {
        ++c[0];
        const std::uint32_t ft = p.fmtType & 0x7F;
        const std::uint32_t bits = (ft >> 3) & 0xF;
        int index = 1;
        switch (ft) {
        case 0x00: index = 2; break;
        case 0x20: index = 3; break;
        case 0x01: case 0x21: index = 5; break;
        case 0x40: index = 6; break;
        case 0x60: index = 7; break;
        case 0x02: index = 8; break;
        case 0x42: index = 9; break;
        case 0x04: index = 10; break;
        case 0x44: index = 11; break;
        case 0x05: index = 12; break;
        case 0x45: index = 13; break;
        case 0x0A: index = 16; break;
        case 0x4A: index = 17; break;
        case 0x0B: index = 18; break;
        case 0x4B: index = 19; break;
        default:
            if (bits == 0x6)
                index = 14;
            else if (bits == 0xE)
                index = 15;
            break;
        }
        ++c[index];
        // (the data view's types and any other type that carries data)
        if ((ft & 0x40) || XmcIsDataViewTlp(ft))
            ++c[48];
        break;
    }
    case 2:
        ++c[20];
        if (p.kind == 7)
            ++c[22];
        else if (p.kind == 8)
            ++c[23];
        else if (p.kind >= 15 && p.kind <= 28)
            ++c[24 + (p.kind - 15)];
        else
            ++c[21];
        break;
    case 3:
        ++c[38];
        switch (p.kind) {
        case 10: ++c[40]; break;
        case 11: ++c[41]; break;
        case 9: ++c[42]; break;
        case 13: ++c[43]; break;
        case 14: ++c[44]; break;
        case 12: ++c[45]; break;
        default: ++c[39]; break;
        }
        break;
    default:
        ++c[50];
        if (p.kind == 29)
            ++c[52];
        else if (p.kind == 30)
            ++c[53];
        else
            ++c[51];
        break;
    }
}

} // namespace

struct XmcChunk {
    std::uint32_t firstPacket = 0;
    std::uint32_t lastPacket = 0;
    std::uint64_t lastE = 0;
    std::uint64_t byteOffset = 0;
    std::uint32_t bytes = 0;
    int firstLink = 0;
    std::uint32_t count[2] = {0, 0};
    std::uint32_t nonPosted = 0;
    std::uint32_t acked = 0;
    std::uint32_t payload = 0;
    std::uint64_t timeCovered = 0;
    std::uint64_t symbols = 0;
    // What the 305 and 315 replies give of the chunk's packets, kept as the
    // index takes them: the replies copy it and never decode again.
    std::vector<std::uint16_t> descriptors;   // bit 15 the link, bits 0-14 the packed length
    std::vector<std::uint32_t> idle;          // idle times (of the first packet of a link: see firstOfLink)
    std::vector<std::uint8_t> records;        // the packet records, one after the other
};

struct CXmcTraceMemory::Impl {
    CXmcLinkTrace link0;
    CXmcLinkTrace link1;
    CXmcLinkTrace* links[2];
    std::array<std::uint8_t, kHeaderBytes> header{};
    std::uint32_t counters[kCounters] = {};
    std::vector<XmcChunk> chunks;
    std::vector<std::uint8_t> direction;      // bit n: packet n on link 1
    std::vector<std::uint16_t> distances;     // three per packet (not filtered)
    std::uint32_t packets = 0;
    std::uint32_t triggerPacket = 0;
    std::uint64_t triggerTime = 0;
    bool anyTriggerBit = false;
    std::uint64_t firstS[2] = {kXmcNoTime, kXmcNoTime};
    // The number of each link's first packet (its idle time follows from
    // both links' first times, known only once the build has ended; it is
    // written into its chunk then).
    std::uint32_t firstOfLink[2] = {kXmcNone, kXmcNone};
    // Zeros for the distances of a chunk when they are not kept (filtered).
    std::vector<std::uint16_t> noDistances;
    std::uint32_t width0 = 0;
    bool usePath = false;                     // the folder names a trace file
    std::atomic<std::uint32_t> progressWord[2] = {0, 0};
    std::uint32_t startWord[2] = {0, 0};
    std::uint32_t wordCount[2] = {0, 0};
    std::uint32_t memoryWords[2] = {0, 0};
    // Memory entries the index builds' decoders visited since the trace was loaded.
    std::uint64_t indexSteps = 0;

    Impl(CXmcFpga* fpga1, CXmcFpga* fpga0) : link0(0, fpga0), link1(1, fpga1), links{&link0, &link1} {}

    bool Direction(std::uint32_t n) const { return (direction[n / 8] >> (n % 8)) & 1u; }
};

namespace {

// Packets of one link decoded ahead of the build, with their upload
// records one after the other.
struct XmcDecodedBatch {
    std::vector<XmcIndexPacket> packets;
    std::vector<std::uint8_t> records;   // its size is the room; used the bytes filled
    std::size_t used = 0;
};
// Large batches: few hand-overs between the threads, each of which costs a
// wait for the core when other work shares the build's cores.
constexpr std::size_t kXmcBatchPackets = 8192;

// Where the build reads a link's decoded packets.
struct XmcLinkFeed {
    XmcBatchPipe<XmcDecodedBatch> pipe;
    XmcDecodedBatch* batch = nullptr;
    std::size_t next = 0;                   // the pending packet in the batch
    const std::uint8_t* record = nullptr;   // its record
};

} // namespace

CXmcTraceMemory::CXmcTraceMemory(CXmcFpga* fpgaLink1, CXmcFpga* fpgaLink0)
    : fpga_{fpgaLink0, fpgaLink1}, impl_(std::make_unique<Impl>(fpgaLink1, fpgaLink0))
{
    if (const char* hold = std::getenv(kXmcIndexHoldVariable))
        holdFile_ = hold;
}

CXmcTraceMemory::~CXmcTraceMemory() = default;

bool CXmcTraceMemory::Create()
{
    LoadTrace(-1);
    return true;
}

int CXmcTraceMemory::LoadTrace(int position, std::uint32_t depth, std::uint32_t post)
{
    const std::string folder = AnalyzerFolder();
    std::string path;
    if (folder.empty() || folder.back() == '/') {
        const char* name = position <= 25 ? "PCIe/pcie_transfer_0.trc"
                           : position > 74 ? "PCIe/pcie_transfer_100.trc"
                                           : "PCIe/pcie_transfer_50.trc";
        path = XmcResolveSimPath(folder, name);
    } else {
        // A folder naming a file is loaded once, at creation.
        if (position != -1)
            return 1;
        path = folder;
    }
    Impl& m = *impl_;
    m.header.fill(0);
    m.indexSteps = 0;
    const XmcLoadResult result = XmcLoadTraceFile(path, m.link1, m.link0, depth, post);
    if (!result.ok) {
        Trace("CXmcTraceMemory: trace %s not loaded (%s)\n", path.c_str(), result.error.c_str());
        Refresh();
        return 0;
    }
    CBoardState::Instance().SetLinkWidth(static_cast<std::uint32_t>(result.width));
    std::memcpy(m.header.data(), result.headerImage.data(), kHeaderBytes);
    Refresh();
    return 1;
}

void CXmcTraceMemory::Refresh()
{
    Impl& m = *impl_;
    for (int l : {0, 1}) {
        m.links[l]->Refresh();
        m.startWord[l] = m.links[l]->GetStartWord();
        m.wordCount[l] = m.links[l]->GetWordCount();
        m.memoryWords[l] = m.links[l]->GetMemorySize() / 16 * 2;
        m.progressWord[l].store(m.startWord[l]);
    }
}

void CXmcTraceMemory::Progress(std::uint64_t* done, std::uint64_t* total) const
{
    const Impl& m = *impl_;
    std::uint64_t d = 2, t = 0;
    for (int l : {0, 1}) {
        const std::uint32_t words = m.memoryWords[l];
        const std::uint32_t at = m.progressWord[l].load(std::memory_order_relaxed);
        if (words)
            d += (static_cast<std::uint64_t>(at) + words - m.startWord[l]) % words;
        t += m.wordCount[l];
    }
    *done = d;
    *total = t;
}

void CXmcTraceMemory::BuildIndex()
{
    indexState_.store(kBuilding);
    Impl& m = *impl_;
    const std::uint32_t budget = fpga_[1]->GetTraceSize() == 0x8000 ? 4096 : kChunkBudget;
    // The chunks of the build before give their memory to this one's.
    std::vector<XmcChunk> spare = std::move(m.chunks);
    m.chunks.clear();
    m.chunks.reserve(spare.size());
    m.direction.clear();
    m.distances.clear();
    std::fill(std::begin(m.counters), std::end(m.counters), 0u);
    m.packets = 0;
    m.firstOfLink[0] = m.firstOfLink[1] = kXmcNone;
    m.width0 = static_cast<std::uint32_t>(m.link0.GetWidth());
    const bool filtered = filtered_;

    // Both links: trigger words and decoders (each works out its link's
    // start time on its own thread). (The analyzer selects page 0 of both
    // FPGAs before a build starts.)
    std::uint32_t triggerWord[2];
    bool triggerBit[2];
    bool ended[2];
    std::unique_ptr<CXmcIndexDecoder> decoder[2];
    for (int l : {0, 1}) {
        CXmcLinkTrace& link = *m.links[l];
        link.ClearEndReached();
        triggerWord[l] = link.GetAdjustedTriggerWord();
        triggerBit[l] = link.GetTriggerBit();
        m.firstS[l] = kXmcNoTime;
        ended[l] = m.wordCount[l] == 0;
        decoder[l] = std::make_unique<CXmcIndexDecoder>(link, m.startWord[l], m.width0);
    }
    m.anyTriggerBit = triggerBit[0] || triggerBit[1];
    std::uint32_t foundTrigger = kXmcNone;
    std::uint64_t foundTriggerTime = 0;

    // Acknowledge and completion matching: per link, the transaction layer
    // packets not yet acknowledged, in the order sent, and those whose first
    // acknowledging packet is still to come.
    struct Outstanding {
        std::uint32_t sequence;
        std::uint32_t packet;
    };
    std::vector<Outstanding> unacked[2], unanswered[2];
    std::size_t unackedHead[2] = {0, 0}, unansweredHead[2] = {0, 0};
    std::vector<std::uint32_t> newestWithSeq[2];
    std::vector<Outstanding> keptScratch;
    XmcTransactionTable transactions;
    std::vector<std::uint32_t> waitNext;   // per packet: the one waiting before it with the same id
    if (!filtered) {
        newestWithSeq[0].assign(4096, kXmcNone);
        newestWithSeq[1].assign(4096, kXmcNone);
    }
    // Distances beyond 0x7FFF packets are not given (0).
    auto setDistance = [&m](std::uint32_t packet, int slot, std::uint32_t distance, std::uint32_t flag = 0) {
        if (distance != 0 && distance <= 0x7FFF)
            m.distances[3 * static_cast<std::size_t>(packet) + slot] = static_cast<std::uint16_t>(distance | flag);
    };

    bool windowOpen = filtered;   // filtered: the whole trace
    bool windowClosed = false;
    std::uint64_t lastEOfLink[2] = {0, 0};
    bool delivered[2] = {false, false};

    bool have[2] = {false, false};
    std::uint64_t previousE = 0;
    std::uint64_t streamBytes = 0;
    XmcChunk* chunk = nullptr;
    std::uint64_t totalCovered = 0;
    std::uint32_t totalNonPosted = 0, totalAcked = 0;
    std::uint32_t polled = 0;

    while (!holdFile_.empty() && plat::FileExists(holdFile_)) {
        if (stopRequested_.load()) {
            indexState_.store(kStopped);
            return;
        }
        plat::SleepMs(2);
    }
    // Each link is decoded on a thread of its own, ahead of the build that
    // takes both links' packets in time order: a link's decoding depends on
    // its own packets alone, so the packets are the same as decoded one by
    // one here.
    // The decoders' steps count when the build ends, however it ends (the
    // feeds, made after this, have stopped their threads by then).
    struct StepsOnEnd {
        Impl& m;
        std::unique_ptr<CXmcIndexDecoder>* decoder;
        ~StepsOnEnd()
        {
            for (int l : {0, 1})
                m.indexSteps += decoder[l]->Steps();
        }
    } stepsOnEnd{m, decoder};
    XmcLinkFeed feed[2];
    for (int l : {0, 1}) {
        if (ended[l])
            continue;
        feed[l].pipe.Start([d = decoder[l].get()](XmcDecodedBatch& b, const std::atomic<bool>& quit) {
            b.packets.clear();
            b.used = 0;
            for (std::size_t i = 0; i < kXmcBatchPackets; ++i) {
                if ((i & 63) == 0 && quit.load(std::memory_order_relaxed))
                    return false;
                // Room for the longest record: a batch seldom grows (its room
                // stays for the batches after it).
                if (b.records.size() - b.used < CXmcIndexDecoder::kRecordRoom)
                    b.records.resize(std::max(2 * b.records.size(), b.used + CXmcIndexDecoder::kRecordRoom));
                XmcIndexPacket& p = b.packets.emplace_back();
                if (!d->Next(&p, b.records.data() + b.used)) {
                    b.packets.pop_back();
                    return false;
                }
                b.used += 10 + p.packedBytes;
            }
            return true;
        });
    }
    // Makes the link's next decoded packet its pending one; false at its end.
    auto nextOf = [&feed](int l, const XmcIndexPacket** packet) {
        XmcLinkFeed& f = feed[l];
        while (!f.batch || f.next == f.batch->packets.size()) {
            f.batch = f.pipe.Next();
            f.next = 0;
            if (!f.batch)
                return false;
            f.record = f.batch->records.data();
        }
        *packet = &f.batch->packets[f.next];
        return true;
    };
    const XmcIndexPacket* pending[2] = {nullptr, nullptr};
    // The link's next packet pending, or its end.
    auto refill = [&](int l) {
        if (nextOf(l, &pending[l]))
            have[l] = true;
        else
            ended[l] = true;
    };
    for (int l : {0, 1})
        if (!ended[l])
            refill(l);
    for (;;) {
        if ((++polled & 255) == 0 && stopRequested_.load()) {
            indexState_.store(kStopped);
            return;
        }
        if (!have[0] && !have[1])
            break;
        const int l = !have[0] ? 1 : !have[1] ? 0 : (pending[1]->e < pending[0]->e ? 1 : 0);
        const XmcIndexPacket& p = *pending[l];
        const std::uint32_t n = m.packets;
        XmcCountPacket(m.counters, p);

        // Trigger: the first packet covering its link's trigger word.
        if (foundTrigger == kXmcNone && triggerBit[l] && m.memoryWords[l]) {
            const std::uint32_t d = (triggerWord[l] + m.memoryWords[l] - p.startWord) % m.memoryWords[l];
            // The words the packet's symbols fill, four symbols a word.
            if (d < std::max<std::uint32_t>(1, (p.length + 3) / 4)) {
                foundTrigger = n;
                foundTriggerTime = p.e;
            }
        }
        if (n / 8 >= m.direction.size())
            m.direction.resize(n / 8 + 1 + (m.direction.size() >> 1), 0);
        if (l == 1)
            m.direction[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
        const std::uint32_t recordBytes = p.packedBytes + 10;

        // Chunking.
        if (n == 0 || !chunk || chunk->bytes + recordBytes >= budget) {
            // A chunk's packets are about as many as the one before holds
            // (room for an eighth more, so that they seldom grow).
            const std::size_t expected = chunk ? chunk->descriptors.size() + chunk->descriptors.size() / 8 + 16 : 256;
            if (spare.empty()) {
                m.chunks.emplace_back();
            } else {
                XmcChunk& reused = m.chunks.emplace_back(std::move(spare.back()));
                spare.pop_back();
                std::vector<std::uint16_t> descriptors = std::move(reused.descriptors);
                std::vector<std::uint32_t> idle = std::move(reused.idle);
                std::vector<std::uint8_t> records = std::move(reused.records);
                reused = XmcChunk{};
                reused.descriptors = std::move(descriptors);
                reused.idle = std::move(idle);
                reused.records = std::move(records);
                reused.descriptors.clear();
                reused.idle.clear();
                reused.records.clear();
            }
            chunk = &m.chunks.back();
            chunk->firstPacket = n;
            chunk->byteOffset = streamBytes;
            chunk->firstLink = l;
            chunk->records.reserve(std::max(budget, recordBytes));
            chunk->descriptors.reserve(expected);
            chunk->idle.reserve(expected);
        }
        streamBytes += recordBytes;
        chunk->bytes += recordBytes;
        chunk->lastPacket = n;
        chunk->lastE = p.e;
        // Its descriptor, idle time and record as the replies give them.
        if (p.firstOfLink)
            m.firstOfLink[l] = n;
        chunk->descriptors.push_back(static_cast<std::uint16_t>((l ? 0x8000u : 0u) | (p.packedBytes & 0x7FFF)));
        chunk->idle.push_back(p.idle);
        chunk->records.insert(chunk->records.end(), feed[l].record, feed[l].record + recordBytes);
        ++chunk->count[l];
        chunk->symbols += p.length;
        // Its payload count is the lines it adds to the host's data view, which
        // starts each chunk after the lines of those before it: the packets
        // that carry or return data, messages and completions (a chunk that
        // counted fewer than the view lists would have its last lines written
        // over by the next chunk's first).
        if (filtered ? p.packetClass == 1 : (p.packetClass == 1 && XmcIsDataViewTlp(p.fmtType)))
            ++chunk->payload;

        // Time covered.
        const int o = 1 - l;
        const std::uint64_t other = (ended[0] || ended[1] || !have[o]) ? kXmcNoTime : pending[o]->s;
        std::uint64_t covered = 0;
        if (previousE >= p.s)
            covered = p.e - previousE;
        else if (p.s <= other)
            covered = p.symbolTimes;
        else
            covered = previousE >= other ? p.e - previousE : p.e - other + 1;
        if (p.e < previousE)
            covered = 0;
        chunk->timeCovered += covered;
        totalCovered += covered;

        if (!filtered) {
            if (n >= m.distances.size() / 3)
                m.distances.resize(3 * (static_cast<std::size_t>(n) + 1 + n / 2), 0);
            // The overlap window.
            delivered[l] = true;
            if (!windowOpen && !windowClosed &&
                ((delivered[0] && delivered[1]) ||
                 (have[o] && (p.e > pending[o]->e ? p.e - pending[o]->e : pending[o]->e - p.e) < 1000)))
                windowOpen = true;
            if (windowOpen && !windowClosed && ended[o] && p.e > lastEOfLink[o] + 1000)
                windowClosed = true;
            if (p.kind == 1 || p.kind == 3) {
                ++chunk->nonPosted;
                ++totalNonPosted;
            }
            if (windowOpen && !windowClosed) {
                const int kind = p.kind;
                const std::uint32_t seq = p.sequence & 0xFFF;
                if (kind >= 1 && kind <= 6) {
                    unacked[l].push_back({seq, n});
                    unanswered[l].push_back({seq, n});
                    newestWithSeq[l][seq] = n;
                    if (kind != 2 && kind != 4) {
                        XmcTransaction& t = transactions[p.transactionId & 0xFFFFFF];
                        if (kind == 5 || kind == 6) {
                            if (t.last)
                                setDistance(n, 2, n - (t.last - 1));
                            // Every packet waiting for this id's next completion.
                            for (std::uint32_t j = t.open ? t.open - 1 : kXmcNone; j != kXmcNone; j = waitNext[j])
                                setDistance(j, 1, n - j);
                            t.open = 0;
                        }
                        if (kind == 1 || kind == 3 || kind == 6) {
                            if (waitNext.size() <= n)
                                waitNext.resize(static_cast<std::size_t>(n) + 1 + n / 2, kXmcNone);
                            waitNext[n] = t.open ? t.open - 1 : kXmcNone;
                            t.open = n + 1;
                        }
                        // Completions look back to non-posted requests and completions.
                        t.last = n + 1;
                    }
                } else if (kind == 7 || kind == 8) {
                    const std::uint32_t ack = p.sequence & 0xFFF;
                    // Acknowledged count: every lower sequence number, an equal one once
                    // per Ack (a second equal one stays for a later Ack).
                    auto& list = unacked[o];
                    std::size_t& head = unackedHead[o];
                    bool equalTaken = false;
                    std::size_t i = head;
                    std::vector<Outstanding>& kept = keptScratch;
                    kept.clear();
                    for (; i < list.size() && XmcSeqNotAbove(list[i].sequence, ack); ++i) {
                        if (list[i].sequence == ack) {
                            if (equalTaken) {
                                kept.push_back(list[i]);
                                continue;
                            }
                            equalTaken = true;
                        }
                        XmcChunk& owner = (list[i].packet < chunk->firstPacket && m.chunks.size() > 1)
                                              ? m.chunks[m.chunks.size() - 2]
                                              : *chunk;
                        ++owner.acked;
                        ++totalAcked;
                    }
                    head = i - kept.size();
                    std::copy(kept.begin(), kept.end(), list.begin() + static_cast<std::ptrdiff_t>(head));
                    // Distances: the packets this one acknowledges first.
                    auto& wait = unanswered[o];
                    std::size_t& wHead = unansweredHead[o];
                    while (wHead < wait.size() && XmcSeqNotAbove(wait[wHead].sequence, ack)) {
                        const Outstanding& t = wait[wHead];
                        if (((ack - t.sequence) & 0xFFF) <= 99)
                            setDistance(t.packet, 0, n - t.packet, t.sequence != ack ? 0x8000u : 0u);
                        ++wHead;
                    }
                    // Back to the newest packet with the exact sequence number, else
                    // the newest it acknowledges (at most 99 below).
                    std::uint32_t back = newestWithSeq[o][ack];
                    if (back == kXmcNone)
                        for (std::uint32_t d = 1; d <= 99; ++d) {
                            const std::uint32_t candidate = newestWithSeq[o][(ack - d) & 0xFFF];
                            if (candidate != kXmcNone && (back == kXmcNone || candidate > back))
                                back = candidate;
                        }
                    if (back != kXmcNone)
                        setDistance(n, 0, n - back);
                    // Keep the lists from growing without bound.
                    for (auto* v : {&list, &wait}) {
                        std::size_t& h = v == &list ? head : wHead;
                        if (h > 4096 && h * 2 > v->size()) {
                            v->erase(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(h));
                            h = 0;
                        }
                    }
                }
            }
        }

        // The packet is taken.
        if (m.firstS[l] == kXmcNoTime)
            m.firstS[l] = p.s;
        // Progress is only shown: a plain store, no fence per packet.
        m.progressWord[l].store(p.nextWord, std::memory_order_relaxed);
        lastEOfLink[l] = p.e;
        previousE = p.e;
        have[l] = false;
        feed[l].record += recordBytes;
        ++m.packets;
        // The link's next packet: most often the next one of its batch.
        XmcLinkFeed& f = feed[l];
        if (++f.next < f.batch->packets.size()) {
            pending[l] = &f.batch->packets[f.next];
            have[l] = true;
        } else {
            refill(l);
        }
    }

    // A link without packets starts when the other does.
    if (m.firstS[0] == kXmcNoTime)
        m.firstS[0] = m.firstS[1];
    if (m.firstS[1] == kXmcNoTime)
        m.firstS[1] = m.firstS[0];
    // The first packet of a link: how much later its link's first time lies
    // than the other's.
    for (int l : {0, 1}) {
        const std::uint32_t n = m.firstOfLink[l];
        if (n == kXmcNone || m.chunks.empty())
            continue;
        auto holder = std::upper_bound(m.chunks.begin(), m.chunks.end(), n,
                                       [](std::uint32_t packet, const XmcChunk& c) { return packet < c.firstPacket; });
        XmcChunk& c = *(holder - 1);
        const std::uint64_t mine = m.firstS[l], other = m.firstS[1 - l];
        c.idle[n - c.firstPacket] =
            mine > other ? static_cast<std::uint32_t>(std::min<std::uint64_t>(mine - other, 0xFFFFFFFF)) : 0;
    }
    if (m.direction.size() < (m.packets + 7) / 8)
        m.direction.resize((m.packets + 7) / 8, 0);
    if (!filtered)
        m.distances.resize(3 * static_cast<std::size_t>(m.packets), 0);
    std::size_t mostPackets = 0;
    for (const XmcChunk& c : m.chunks)
        mostPackets = std::max(mostPackets, c.descriptors.size());
    m.noDistances.assign(filtered ? 3 * mostPackets : 0, 0);
    const std::uint32_t lastPacket = m.packets ? m.packets - 1 : 0;
    if (halted_ && !m.anyTriggerBit && m.packets) {
        m.triggerPacket = lastPacket;
        m.triggerTime = m.chunks.back().lastE;
    } else if (foundTrigger != kXmcNone) {
        m.triggerPacket = foundTrigger;
        m.triggerTime = foundTriggerTime;
    } else {
        m.triggerPacket = lastPacket;
        m.triggerTime = 0;
    }
    m.counters[46] = totalNonPosted;
    m.counters[47] = totalAcked;
    m.counters[49] = static_cast<std::uint32_t>(totalCovered);
    indexState_.store(kDone);
}

std::vector<std::uint8_t> CXmcTraceMemory::GetHeader() const
{
    const Impl& m = *impl_;
    std::vector<std::uint8_t> out(kHeaderBytes + kChunkSummaryBytes * m.chunks.size(), 0);
    std::uint8_t* h = out.data();
    std::memcpy(h, m.header.data(), kHeaderBytes);   // words 4 and 288-303 as loaded
    WriteLe32(h + 0, 4);
    WriteLe32(h + 8, m.packets);
    WriteLe32(h + 12, m.triggerPacket);
    WriteLe32(h + 16, static_cast<std::uint32_t>(m.triggerTime));
    WriteLe32(h + 20, static_cast<std::uint32_t>(m.triggerTime >> 32));
    WriteLe32(h + 24, 4000);
    WriteLe32(h + 28, 0);
    WriteLe32(h + 32, m.anyTriggerBit ? 1 : 0);
    WriteLe32(h + 36, static_cast<std::uint32_t>(m.link0.GetLinkOption()));
    WriteLe32(h + 40, static_cast<std::uint32_t>(m.chunks.size()));
    WriteLe32(h + 44, CBoardState::Instance().LastLinkWidth());
    for (std::uint32_t i = 0; i < kCounters; ++i)
        WriteLe32(h + 48 + 4 * i, m.counters[i]);
    std::uint8_t* at = h + kHeaderBytes;
    for (const XmcChunk& c : m.chunks) {
        WriteLe32(at, c.lastPacket);
        WriteLe32(at + 4, static_cast<std::uint32_t>(c.lastE));
        WriteLe32(at + 8, static_cast<std::uint32_t>(c.lastE >> 32));
        WriteLe32(at + 12, c.nonPosted);
        WriteLe32(at + 16, c.acked);
        WriteLe32(at + 20, c.payload);
        WriteLe32(at + 24, static_cast<std::uint32_t>(c.timeCovered));
        at += kChunkSummaryBytes;
    }
    return out;
}

std::uint32_t CXmcTraceMemory::PacketCount() const { return impl_->packets; }
std::uint32_t CXmcTraceMemory::ChunkCount() const { return static_cast<std::uint32_t>(impl_->chunks.size()); }
std::uint64_t CXmcTraceMemory::DecodeSteps() const
{
    return impl_->link0.GetDecodeSteps() + impl_->link1.GetDecodeSteps() + impl_->indexSteps;
}

namespace {

// A sink into a vector of the payload's size.
CXmcTraceMemory::PayloadSink XmcVectorSink(std::vector<std::uint8_t>& out)
{
    return [&out](std::size_t size) {
        out.resize(size);
        return out.data();
    };
}

// The head of a reply without packets.
bool XmcEmptyReply(const CXmcTraceMemory::PayloadSink& sink)
{
    std::uint8_t* out = sink(12);
    if (!out)
        return false;
    std::memset(out, 0, 12);
    return true;
}

} // namespace

std::vector<std::uint8_t> CXmcTraceMemory::GetChunk(std::uint32_t index) const
{
    std::vector<std::uint8_t> out;
    GetChunk(index, XmcVectorSink(out));
    return out;
}

bool CXmcTraceMemory::GetChunk(std::uint32_t index, const PayloadSink& sink) const
{
    const Impl& m = *impl_;
    if (index >= m.chunks.size())
        return XmcEmptyReply(sink);
    const XmcChunk& chunk = m.chunks[index];
    const std::uint32_t got = static_cast<std::uint32_t>(chunk.descriptors.size());
    // Straight from the index into the reply: every byte is written once.
    std::uint8_t* out = sink(12 + 12ull * got + chunk.records.size());
    if (!out)
        return false;
    WriteLe32(out, got);
    WriteLe32(out + 4, chunk.firstPacket);
    WriteLe32(out + 8, static_cast<std::uint32_t>(chunk.byteOffset));
    std::uint8_t* d = out + 12;
    std::uint8_t* t = d + 2ull * got;
    std::uint8_t* x = t + 4ull * got;
    std::uint8_t* r = x + 6ull * got;
    XmcPutLe(d, chunk.descriptors.data(), got);
    XmcPutLe(t, chunk.idle.data(), got);
    if (m.distances.empty())
        std::memset(x, 0, 6ull * got);
    else
        XmcPutLe(x, m.distances.data() + 3 * static_cast<std::size_t>(chunk.firstPacket), 3ull * got);
    if (!chunk.records.empty())
        std::memcpy(r, chunk.records.data(), chunk.records.size());
    return true;
}

bool CXmcTraceMemory::ChunkParts(std::uint32_t index, std::uint8_t* head, PayloadPart* parts) const
{
    const Impl& m = *impl_;
    // The index keeps its words in the machine's order: the wire's only on a
    // little-endian machine.
    if constexpr (std::endian::native != std::endian::little)
        return false;
    if (index >= m.chunks.size())
        return false;
    const XmcChunk& chunk = m.chunks[index];
    const std::uint32_t got = static_cast<std::uint32_t>(chunk.descriptors.size());
    const std::uint16_t* distances = m.distances.empty() ? m.noDistances.data()
                                                         : m.distances.data() + 3 * static_cast<std::size_t>(chunk.firstPacket);
    if (m.distances.empty() && m.noDistances.size() < 3ull * got)
        return false;
    WriteLe32(head, got);
    WriteLe32(head + 4, chunk.firstPacket);
    WriteLe32(head + 8, static_cast<std::uint32_t>(chunk.byteOffset));
    parts[0] = PayloadPart{head, 12};
    parts[1] = PayloadPart{chunk.descriptors.data(), 2 * got};
    parts[2] = PayloadPart{chunk.idle.data(), 4 * got};
    parts[3] = PayloadPart{distances, 6 * got};
    parts[4] = PayloadPart{chunk.records.data(), static_cast<std::uint32_t>(chunk.records.size())};
    return true;
}

std::vector<std::uint8_t> CXmcTraceMemory::GetRange(std::uint32_t first, std::uint32_t last) const
{
    std::vector<std::uint8_t> out;
    GetRange(first, last, XmcVectorSink(out));
    return out;
}

bool CXmcTraceMemory::GetRange(std::uint32_t first, std::uint32_t last, const PayloadSink& sink) const
{
    const Impl& m = *impl_;
    if (indexState_.load() == kBuilding || m.packets == 0 || first >= m.packets || last < first ||
        m.chunks.empty())
        return XmcEmptyReply(sink);
    last = std::min(last, m.packets - 1);
    std::size_t k = 0;
    {
        std::size_t lo = 0, hi = m.chunks.size();
        while (hi - lo > 1) {
            const std::size_t mid = (lo + hi) / 2;
            if (m.chunks[mid].firstPacket <= first)
                lo = mid;
            else
                hi = mid;
        }
        k = lo;
    }
    // Visits the records of first..last (each with its link and bytes) in
    // order, from the chunk that holds first on; stops when visit says so.
    auto each = [&](auto visit) {
        for (std::size_t c = k; c < m.chunks.size(); ++c) {
            const XmcChunk& chunk = m.chunks[c];
            std::size_t offset = 0;
            for (std::size_t i = 0; i < chunk.descriptors.size(); ++i) {
                const std::uint32_t n = chunk.firstPacket + static_cast<std::uint32_t>(i);
                if (n > last)
                    return;
                const std::uint32_t bytes = 10 + (chunk.descriptors[i] & 0x7FFF);
                if (n >= first && !visit(chunk.descriptors[i] & 0x8000u, chunk.records.data() + offset, bytes))
                    return;
                offset += bytes;
            }
        }
    };
    // The packets that fit into the host link's largest reply.
    std::uint64_t count = 0, recordBytes = 0;
    each([&](std::uint32_t, const std::uint8_t*, std::uint32_t bytes) {
        if (12 + 2 * (count + 1) + recordBytes + bytes > kXmcReplyLimit)
            return false;
        ++count;
        recordBytes += bytes;
        return true;
    });
    std::uint8_t* out = sink(12 + 2 * count + recordBytes);
    if (!out)
        return false;
    WriteLe32(out, static_cast<std::uint32_t>(count));
    WriteLe32(out + 4, first);
    WriteLe32(out + 8, static_cast<std::uint32_t>(m.chunks[k].byteOffset));
    std::uint8_t* d = out + 12;
    std::uint8_t* r = d + 2 * count;
    std::uint64_t left = count;
    each([&](std::uint32_t link, const std::uint8_t* record, std::uint32_t bytes) {
        if (left == 0)
            return false;
        --left;
        XmcPut16(d, link | (bytes & 0x7FFF));
        d += 2;
        std::memcpy(r, record, bytes);
        r += bytes;
        return true;
    });
    return true;
}

std::uint32_t CXmcTraceMemory::MemorySize(int link) const { return impl_->links[link & 1]->GetMemorySize(); }

void CXmcTraceMemory::CopyOut(int link, std::uint32_t offset, std::uint8_t* dst, std::uint32_t n) const
{
    std::memset(dst, 0, n);
    impl_->links[link & 1]->CopyOut(CXmcLinkTrace::Block::Memory, dst, offset, n);
}

void CXmcTraceMemory::CopyIn(int link, std::uint32_t offset, const std::uint8_t* src, std::uint32_t n)
{
    impl_->links[link & 1]->CopyIn(CXmcLinkTrace::Block::Memory, src, offset, n);
}

std::uint8_t* CXmcTraceMemory::ControlBlock(int link) { return impl_->links[link & 1]->ControlBlock(); }
std::uint8_t* CXmcTraceMemory::StatusBlock(int link) { return impl_->links[link & 1]->StatusBlock(); }

XmcLinkRegisters CXmcTraceMemory::Registers(int link) const
{
    const CXmcLinkTrace& t = *impl_->links[link & 1];
    XmcLinkRegisters r;
    r.writePointer = t.GetWritePointer();
    r.wrapped = t.GetWrapped() ? 1 : 0;
    r.triggerPointer = t.GetTriggerWord() / 4;
    r.triggerBit = t.GetTriggerBit() ? 1 : 0;
    r.newestTime = t.GetNewestStamp();
    r.startByte = static_cast<std::uint32_t>(t.GetStartByte());
    return r;
}

std::uint32_t CXmcTraceMemory::LinkWidth(int link) const
{
    return static_cast<std::uint32_t>(impl_->links[link & 1]->GetLinkWidth());
}

} // namespace sim
