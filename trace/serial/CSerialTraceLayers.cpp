#include "trace/serial/CSerialTraceLayers.h"

#include "trace/serial/CSerialTraceFileHeader.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <iterator>
#include <set>

// Packet table and link records of a packet source: the range being built
// read once, packets after it on demand (kept while they follow on). A
// packet wanted but not available yet (its block has not arrived) is
// remembered: the build is placed again when it comes.
struct CSerialTraceLayers::PacketView {
    static constexpr std::uint64_t kNone = ~std::uint64_t(0);
    const ISerialPacketSource& source;
    std::uint32_t count = 0;   // N
    std::uint32_t first = 0;   // cached range [first, first + kinds.size())
    mutable std::vector<std::uint16_t> kinds;
    mutable std::vector<_SerialFilter_T> links;
    bool failed = false;
    mutable std::uint64_t missing = kNone;   // the first packet wanted and not there
    mutable std::uint32_t misses = 0;

    // (walk: the build's walk over the trace, not a view's read)
    PacketView(const ISerialPacketSource& s, std::uint32_t from, std::uint32_t end, bool walk = true)
        : source(s), count(s.GetPacketCount()), first(from)
    {
        // (the block's table entries and link records in one read each)
        std::vector<_SerialTracePacketInfo> infos;
        infos.reserve(end - from);
        links.reserve(end - from);
        if (end > from && (!s.GetPacketRange(from, end - from, infos, links, walk) || infos.size() != end - from ||
                           links.size() != end - from)) {
            links.clear();
            failed = true;
            return;
        }
        kinds.reserve(end - from);
        for (const _SerialTracePacketInfo& info : infos)
            kinds.push_back(info.Kind);
    }
    // (the range's records read by the caller)
    PacketView(const ISerialPacketSource& s, std::uint32_t from, const std::vector<_SerialTracePacketInfo>& infos,
               const std::vector<_SerialFilter_T>& given)
        : source(s), count(s.GetPacketCount()), first(from), links(given)
    {
        kinds.reserve(infos.size());
        for (const _SerialTracePacketInfo& info : infos)
            kinds.push_back(info.Kind);
    }
    // False for a packet outside the file or not available (remembered).
    bool Get(std::uint64_t i, std::uint16_t& kind, _SerialFilter_T& link) const
    {
        if (i >= count)
            return false;
        if (i >= first && i - first < kinds.size()) {
            kind = kinds[i - first];
            link = links[i - first];
            return true;
        }
        // Packets just after the cached ones extend it; others are read
        // one at a time (a chain's long step).
        constexpr std::uint64_t kExtend = 64;
        while (i >= first && i - first >= kinds.size() && i - first < kinds.size() + kExtend) {
            const std::uint32_t next = static_cast<std::uint32_t>(first + kinds.size());
            _SerialTracePacketInfo info;
            if (!Read(next, info, link))
                return false;
            kinds.push_back(info.Kind);
            links.push_back(link);
            if (next == i) {
                kind = info.Kind;
                return true;
            }
        }
        _SerialTracePacketInfo info;
        if (!Read(static_cast<std::uint32_t>(i), info, link))
            return false;
        kind = info.Kind;
        return true;
    }
    bool Read(std::uint32_t i, _SerialTracePacketInfo& info, _SerialFilter_T& link) const
    {
        if (source.IsPacketAvailable(i) && source.GetPacketInfo(i, info) && source.GetPacketLink(i, link))
            return true;
        missing = std::min<std::uint64_t>(missing, i);
        ++misses;
        return false;
    }
};

namespace {

// The packets whose lines earlier packets of a scan write: those of the
// scanned range flagged, those after it in a map with their line counts.
class ScanMarks {
public:
    ScanMarks(std::uint32_t first, std::uint32_t end, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& in)
        : first_(first), local_(end - first, 0)
    {
        for (const auto& [packet, lines] : in)
            Set(packet, lines);
    }
    void Set(std::uint64_t p, std::uint32_t lines)
    {
        if (p < first_)
            return;
        if (p - first_ < local_.size())
            local_[p - first_] = 1;
        else
            far_[static_cast<std::uint32_t>(p)] += lines;
    }
    bool Has(std::uint64_t p) const
    {
        if (p < first_)
            return false;
        return p - first_ < local_.size() ? local_[p - first_] != 0 : far_.count(static_cast<std::uint32_t>(p)) != 0;
    }
    // True (and unmarked) for a marked packet of the range.
    bool Take(std::uint64_t p)
    {
        if (p < first_ || p - first_ >= local_.size() || !local_[p - first_])
            return false;
        local_[p - first_] = 0;
        return true;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Far() const { return {far_.begin(), far_.end()}; }

private:
    std::uint64_t first_;
    std::vector<char> local_;   // (only packets after the range hand their counts on)
    std::map<std::uint32_t, std::uint32_t> far_;
};

// One line of a split chain and the packets it consumes.
struct SplitChainWalk {
    std::vector<_SerialRemap_T> lines;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> consumed;   // packet, its lines
};

// Follows the chain of split transaction elements from cur (first: cur is
// the request itself, not consumed) to its end or the end of the file.
// False when a packet the chain needs is not available yet. Distances are
// bounded by the packet count.
template <class View>
bool WalkSplitChain(const View& pv, std::uint64_t cur, bool first, SplitChainWalk& walk)
{
    const std::uint32_t misses = pv.misses;
    for (std::uint32_t guard = 0; guard <= pv.count; ++guard) {
        std::uint16_t kind = 0;
        _SerialFilter_T link;
        if (!pv.Get(cur, kind, link))
            break;
        std::uint64_t extra = 0;
        const std::uint32_t distance = link.LinkDistance & _SerialFilter_T::kDistanceMask;
        if (serialkind::IsTlp(kind) && distance != 0) {
            const std::uint64_t t = cur + link.LinkDistance;
            const bool implicit = (link.LinkDistance & _SerialFilter_T::kImplicitAck) != 0;
            walk.lines.push_back({3, static_cast<std::int32_t>(cur)});
            walk.lines.push_back({7, static_cast<std::int32_t>(cur)});
            if (!first)
                walk.consumed.push_back({static_cast<std::uint32_t>(cur), 2});
            if (!implicit && t < pv.count) {
                for (std::uint64_t j = cur + 1; j < t; ++j) {
                    std::uint16_t kj = 0;
                    _SerialFilter_T lj;
                    if (pv.Get(j, kj, lj) && serialkind::IsTlp(kj) && j + lj.LinkDistance == t) {
                        walk.lines.push_back({7, static_cast<std::int32_t>(j)});
                        walk.consumed.push_back({static_cast<std::uint32_t>(j), 1});
                        extra += lj.SplitForward;
                    }
                }
                walk.lines.push_back({7, static_cast<std::int32_t>(t)});
                walk.consumed.push_back({static_cast<std::uint32_t>(t), 1});
            }
        } else {
            walk.lines.push_back({5, static_cast<std::int32_t>(cur)});
            if (!first)
                walk.consumed.push_back({static_cast<std::uint32_t>(cur), 1});
        }
        first = false;
        if (link.SplitForward == 0)
            break;
        cur += std::uint64_t(link.SplitForward) + extra;
    }
    return pv.misses == misses;
}

// A TLP i with its link distance: its lines {2, i} and {6, i}; unless the
// acknowledgement is implicit, the TLPs up to its target that link to the
// same target (in this block or after it) and the target, each marked.
template <class Packets>
void AddLinkGroup(const Packets& pv, std::uint32_t i, std::uint32_t distance, ScanMarks& marks,
                  std::vector<_SerialRemap_T>& lines)
{
    auto add = [&lines](std::int32_t layer, std::uint64_t packet) {
        lines.push_back({layer, static_cast<std::int32_t>(packet)});
    };
    add(2, i);
    add(6, i);
    if (distance & _SerialFilter_T::kImplicitAck)
        return;
    const std::uint64_t t = std::uint64_t(i) + distance;
    for (std::uint64_t j = i + 1; j < t && j < pv.count; ++j) {
        std::uint16_t kj = 0;
        _SerialFilter_T lj;
        if (!marks.Has(j) && pv.Get(j, kj, lj) && serialkind::IsTlp(kj) && j + lj.LinkDistance == t) {
            add(6, j);
            marks.Set(j, 1);
        }
    }
    if (t < pv.count) {
        add(6, t);
        marks.Set(t, 1);
    }
}

} // namespace


bool CSerialTraceLayers::AllTlpsOf(const CSerialTraceFileHeader& h)
{
    return h.GetCounter(serialfile::kCounterSplit) == 0 &&
           (h.GetCounter(serialfile::kCounterMrd32) || h.GetCounter(serialfile::kCounterMrd64) ||
            h.GetCounter(serialfile::kCounterIord) || h.GetCounter(serialfile::kCounterCfgrd0) ||
            h.GetCounter(serialfile::kCounterCfgrd1));
}

void CSerialTraceLayers::Reset(const CSerialTraceFileHeader& header, const std::vector<_SerialTraceIndexAndTime>& blocks)
{
    PlaceBlocks(header, blocks);
    // The counters come from the file: no layer is sized beyond what N
    // packets can fill (a link group or a split head adds at most one line
    // per packet, the data view at most one entry per packet).
    const std::uint64_t n = packetCount_;
    const std::uint64_t linkCount = std::min<std::uint64_t>(header.GetCounter(serialfile::kCounterLink), n);
    const std::uint64_t splitCount = std::min<std::uint64_t>(header.GetCounter(serialfile::kCounterSplit), n);
    linkSize_ = n + linkCount;
    splitSize_ = n + linkCount + splitCount;
    allTlps_ = AllTlpsOf(header);
    payLoad_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(header.GetCounter(serialfile::kCounterPayLoad), n));
    const std::uint64_t tlps = std::min<std::uint64_t>(header.GetCounter(serialfile::kCounterTlp), n);
    dataSize_ = allTlps_ ? tlps : payLoad_;
}

void CSerialTraceLayers::PlaceBlocks(const CSerialTraceFileHeader& header,
                                     const std::vector<_SerialTraceIndexAndTime>& blocks)
{
    packetCount_ = header.GetPacketCount();
    source_ = nullptr;
    onDemand_ = false;
    longReach_ = false;
    blockReach_.clear();
    placedCount_ = quietPlacements_ = 0;
    whole_ = false;
    wholeLink_ = {};
    wholeSplit_ = {};
    wholeData_ = {};
    linkSize_ = splitSize_ = dataSize_ = 0;
    allTlps_ = AllTlpsOf(header);
    payLoad_ = 0;
    ClearCache();
    state_.clear();   // (sized by the first build)
    built_.clear();
    waiting_.clear();
    dataSeq_ = 0;
    const std::uint32_t firstSaved = header.GetFirstSavedPacket();
    blockEnd_.clear();
    linkBefore_.clear();
    splitBefore_.clear();
    dataBefore_.clear();
    blockEnd_.reserve(blocks.size());
    linkBefore_.reserve(blocks.size());
    splitBefore_.reserve(blocks.size());
    dataBefore_.reserve(blocks.size());
    // The sums wrap as u32 values do: a block's SplitLines may be "negative"
    // (an implicitly acknowledged completion is one line in the split layer
    // and two in the link layer).
    std::uint32_t linkSum = 0, splitSum = 0, dataSum = 0;
    for (const _SerialTraceIndexAndTime& b : blocks) {
        const std::uint64_t end = std::uint64_t(b.LastPacket) + 1 - firstSaved;
        blockEnd_.push_back(static_cast<std::uint32_t>(end > packetCount_ ? packetCount_ : end));
        linkBefore_.push_back(linkSum);
        splitBefore_.push_back(splitSum);
        dataBefore_.push_back(dataSum);
        linkSum += b.LinkLines;
        splitSum += b.SplitLines + b.LinkLines;
        dataSum += b.DataLines;
    }
}

std::uint32_t CSerialTraceLayers::GetBlockFirst(std::uint32_t block) const
{
    if (block == 0 || block > blockEnd_.size())
        return 0;
    const std::uint32_t first = blockEnd_[block - 1];
    return block < blockEnd_.size() && first > blockEnd_[block] ? blockEnd_[block] : first;
}
std::uint32_t CSerialTraceLayers::GetBlockEnd(std::uint32_t block) const
{
    return block < blockEnd_.size() ? blockEnd_[block] : packetCount_;
}
std::uint64_t CSerialTraceLayers::GetLinkPosition(std::uint32_t block) const
{
    return block < linkBefore_.size() ? std::uint64_t(GetBlockFirst(block)) + linkBefore_[block] : 0;
}
std::uint64_t CSerialTraceLayers::GetSplitPosition(std::uint32_t block) const
{
    return block < splitBefore_.size() ? std::uint64_t(GetBlockFirst(block)) + splitBefore_[block] : 0;
}
std::uint64_t CSerialTraceLayers::GetDataPosition(std::uint32_t block) const
{
    return block < dataBefore_.size() ? dataBefore_[block] : 0;
}

void CSerialTraceLayers::BuildData(const PacketView& pv, std::uint32_t block)
{
    // (what readers see changes under the cache's lock: reads may run
    // beside a build)
    std::lock_guard<std::mutex> guard(cache_->lock);
    BuildDataLocked(pv, block);
}

void CSerialTraceLayers::BuildDataLocked(const PacketView& pv, std::uint32_t block)
{
    const std::size_t count = std::min<std::size_t>(GetBlockEnd(block) - GetBlockFirst(block), pv.kinds.size());
    std::uint64_t entries = 0;
    for (std::size_t k = 0; k < count; ++k)
        entries += IsDataViewEntry(pv.kinds[k], allTlps_) ? 1 : 0;
    PlaceDataLocked(block, entries);
}

void CSerialTraceLayers::PlaceDataLocked(std::uint32_t block, std::uint64_t entries)
{
    const std::uint64_t position = GetDataPosition(block);
    std::uint64_t pos = position, size = dataSize_;
    std::uint32_t payLoad = payLoad_;
    for (std::uint64_t k = 0; k < entries; ++k) {
        if (pos >= size) {
            // The data view holds at most one entry per packet; a block the
            // file places past that (damaged line counts) adds none.
            if (pos >= packetCount_)
                break;
            payLoad += static_cast<std::uint32_t>(pos + 1 - size);
            size = pos + 1;
        }
        ++pos;
    }
    dataSize_ = size;
    payLoad_ = payLoad;
    BlockState& st = state_[block];
    if (st.dataCount > 0) {
        const auto at = dataAt_.find(position);
        if (at != dataAt_.end() && at->second == block)
            dataAt_.erase(at);
        dataOverflow_.erase(block);
    }
    st.dataCount = static_cast<std::uint32_t>(pos - position);   // (at most the block's packets)
    st.dataSeq = ++dataSeq_;
    st.dataPlaced = true;
    if (st.dataCount > 0) {
        if (IsDataOverflow(block))
            dataOverflow_.insert(block);
        else
            dataAt_[position] = block;
    }
    DropCached(block, kDataKind);
}

bool CSerialTraceLayers::IsDataOverflow(std::uint32_t block) const
{
    // Entries past the block's own count reach into the next blocks' (a
    // damaged block table): the later write of an entry holds there.
    if (block + 1 >= dataBefore_.size())
        return false;
    const std::uint64_t next = dataBefore_[block + 1], own = dataBefore_[block];
    return next < own || state_[block].dataCount > next - own;
}

std::uint32_t CSerialTraceLayers::BlockOfPacket(std::uint32_t index) const
{
    return static_cast<std::uint32_t>(std::upper_bound(blockEnd_.begin(), blockEnd_.end(), index) - blockEnd_.begin());
}

bool CSerialTraceLayers::ScanLink(const PacketView& pv, std::uint32_t first, std::uint32_t end,
                                  const Carried& in, const std::atomic<bool>* stop, Scan& scan)
{
    ScanMarks marked(first, end, in);
    auto add = [&scan](std::int32_t layer, std::uint64_t packet) {
        scan.lines.push_back({layer, static_cast<std::int32_t>(packet)});
    };
    scan.lines.reserve((end - first) + (end - first) / 2);
    for (std::uint32_t i = first; i < end; ++i) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        if (marked.Take(i))
            continue;
        std::uint16_t kind = 0;
        _SerialFilter_T link;
        if (!pv.Get(i, kind, link))
            return false;
        if (serialkind::IsTlp(kind) && link.LinkDistance != 0) {
            AddLinkGroup(pv, i, link.LinkDistance, marked, scan.lines);
        } else {
            add(0, i);
        }
    }
    scan.out = marked.Far();
    return true;
}

bool CSerialTraceLayers::ScanSplit(const PacketView& pv, std::uint32_t first, std::uint32_t end,
                                   const Carried& in, const std::atomic<bool>* stop, Scan& scan)
{
    ScanMarks consumed(first, end, in);
    auto add = [&scan](std::int32_t layer, std::uint64_t packet) {
        scan.lines.push_back({layer, static_cast<std::int32_t>(packet)});
    };
    for (std::uint32_t i = first; i < end; ++i) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        if (consumed.Take(i))
            continue;
        std::uint16_t kind = 0;
        _SerialFilter_T link;
        if (!pv.Get(i, kind, link))
            return false;
        if (serialkind::IsNonPostedRequest(kind)) {
            SplitChainWalk walk;
            // A chain whose packets are not all there yet: the scan stops at
            // its request (placed again when they come).
            if (!WalkSplitChain(pv, i, true, walk))
                break;
            add(1, i);
            for (const _SerialRemap_T& line : walk.lines)
                scan.lines.push_back(line);
            for (const auto& [c, lines] : walk.consumed)
                if (c != i)
                    consumed.Set(c, lines);
        } else if (serialkind::IsTlp(kind) && link.LinkDistance != 0) {
            AddLinkGroup(pv, i, link.LinkDistance, consumed, scan.lines);
        } else {
            add(0, i);
        }
    }
    scan.out = consumed.Far();
    return true;
}

CSerialTraceLayers::Carried CSerialTraceLayers::GuessIn(const PacketView& pv, Layer layer, std::uint32_t first,
                                                        std::uint32_t end)
{
    // Before the previous block is built: its DLLPs that acknowledge TLPs
    // of earlier blocks and, in the split layer, the chains that began in
    // an earlier block (what the block itself shows of them). The guess
    // only places the block until its neighbour comes.
    const std::uint64_t missing = pv.missing;
    const std::uint32_t misses = pv.misses;
    std::map<std::uint32_t, std::uint32_t> in;
    for (std::uint32_t i = first; i < end; ++i) {
        const std::uint32_t k = i - first;
        const std::uint16_t kind = pv.kinds[k];
        const _SerialFilter_T& link = pv.links[k];
        if (in.count(i))
            continue;
        if (serialkind::IsDllp(kind) && (link.LinkDistance & _SerialFilter_T::kDistanceMask) > k) {
            in[i] = 1;
            continue;
        }
        if (layer != Layer::Split || link.SplitBackward == 0)
            continue;
        // Does the completion's chain, followed back, leave the block?
        std::uint64_t back = i;
        bool leaves = false;
        for (std::uint32_t guard = 0; guard <= end - first && back >= first; ++guard) {
            const _SerialFilter_T& lb = pv.links[back - first];
            if (lb.SplitBackward == 0)
                break;
            if (lb.SplitBackward > back - first) {
                leaves = true;
                break;
            }
            back -= lb.SplitBackward;
        }
        if (!leaves)
            continue;
        SplitChainWalk walk;
        WalkSplitChain(pv, i, false, walk);
        for (const auto& [c, lines] : walk.consumed)
            in[c] += lines;
    }
    pv.missing = missing;
    pv.misses = misses;
    return {in.begin(), in.end()};
}

void CSerialTraceLayers::PlaceLayer(Layer layer, std::uint32_t block, Carried in, const Scan& scan,
                                    std::set<std::uint32_t>& work)
{
    const int kind = layer == Layer::Link ? kLinkKind : kSplitKind;
    auto& placedAt = layer == Layer::Link ? linkAt_ : splitAt_;
    auto position = [this, layer](std::uint32_t b) {
        return layer == Layer::Link ? GetLinkPosition(b) : GetSplitPosition(b);
    };
    auto placedOf = [this, layer](std::uint32_t b) -> Placed& {
        return layer == Layer::Link ? state_[b].Link() : state_[b].Split();
    };
    const std::uint64_t size = layer == Layer::Link ? linkSize_ : splitSize_;
    // The block's lines begin after the slots of its packets that earlier
    // packets' lines took (in) and end before those of the next block's
    // packets that its own lines take (out): the positions of the
    // whole-file build. Never below the lines of the nearest built block
    // before it (a guess placed it too early), never past its end.
    auto linesOf = [](const Carried& carried) {
        std::uint64_t n = 0;
        for (const auto& c : carried)
            n += c.second;
        return n;
    };
    const std::uint64_t want = position(block) + linesOf(in);
    std::uint64_t begin = want;
    auto left = built_.lower_bound(block);
    if (left != built_.begin())
        begin = std::max(begin, placedOf(*std::prev(left)).end);
    begin = std::min(begin, size);
    const std::uint64_t regionEnd = block + 1 < GetBlockCount() ? position(block + 1) + linesOf(scan.out) : size;
    const std::uint64_t end = std::max(begin, std::min(regionEnd, size));
    // Only the place is kept: the lines are the scan's again when read.
    Placed& placed = placedOf(block);
    {
        std::lock_guard<std::mutex> guard(cache_->lock);
        if (placed.end > placed.begin) {
            const auto at = placedAt.find(placed.begin);
            if (at != placedAt.end() && at->second == block)
                placedAt.erase(at);
        }
        placed.in = std::move(in);
        placed.out = scan.out;
        placed.want = want;
        placed.begin = begin;
        placed.end = end;
        if (end > begin)
            placedAt[begin] = block;
        DropCached(block, kind);
    }
    // Built blocks after it to place again: the next one when it took in
    // other packets than these lines hand on; any that begin before these
    // lines end (written over, or placed on a guess that fell short); the
    // first one when it stood clipped by this block's earlier end.
    bool first = true;
    for (auto r = built_.upper_bound(block); r != built_.end(); ++r) {
        const std::uint32_t m = *r;
        const Placed& pm = placedOf(m);
        if (m == block + 1 && pm.in != placed.out)
            work.insert(m);
        if (pm.begin < end)
            work.insert(m);
        if (first && pm.begin != end && pm.begin > position(m) + linesOf(pm.in))
            work.insert(m);
        first = false;
        if (position(m) >= end)
            break;
    }
}

bool CSerialTraceLayers::PlaceBlock(const PacketView& pv, std::uint32_t block, const std::atomic<bool>* stop,
                                    std::set<std::uint32_t>& work, std::string& error)
{
    const std::uint32_t first = GetBlockFirst(block);
    const std::uint32_t end = GetBlockEnd(block);
    const bool afterBuilt = block > 0 && state_[block - 1].built;
    for (Layer layer : {Layer::Link, Layer::Split}) {
        Carried in;
        if (afterBuilt)
            in = layer == Layer::Link ? state_[block - 1].Link().out : state_[block - 1].Split().out;
        else if (block > 0)
            in = GuessIn(pv, layer, first, end);
        Scan scan;
        const bool ok = layer == Layer::Link ? ScanLink(pv, first, end, in, stop, scan)
                                             : ScanSplit(pv, first, end, in, stop, scan);
        if (!ok) {
            if (!(stop && stop->load()))
                error = serialfile::kTruncatedText;
            return false;
        }
        PlaceLayer(layer, block, std::move(in), scan, work);
    }
    state_[block].built = true;
    built_.insert(block);
    if (pv.missing != PacketView::kNone && pv.missing < packetCount_) {
        const std::uint32_t awaited = BlockOfPacket(static_cast<std::uint32_t>(pv.missing));
        if (awaited < GetBlockCount() && awaited != block)
            waiting_[awaited].insert(block);
    }
    return true;
}

bool CSerialTraceLayers::BuildBlock(const ISerialPacketSource& packets, std::uint32_t block,
                                    const std::atomic<bool>* stop, std::string& error)
{
    error.clear();
    if (block >= blockEnd_.size())
        return false;
    if (whole_) {
        // (from here on the blocks' lines, made when read)
        std::lock_guard<std::mutex> guard(cache_->lock);
        whole_ = false;
        wholeLink_ = {};
        wholeSplit_ = {};
        wholeData_ = {};
    }
    {
        std::lock_guard<std::mutex> guard(cache_->lock);
        source_ = &packets;
        if (state_.size() != blockEnd_.size())
            state_.resize(blockEnd_.size());
    }
    const std::uint32_t first = GetBlockFirst(block);
    const std::uint32_t end = GetBlockEnd(block);
    const PacketView own(packets, first, end);
    if (own.failed) {
        error = serialfile::kTruncatedText;
        return false;
    }
    BuildData(own, block);
    // The block, the built blocks that waited for its packets, and those
    // after them whose places change with theirs, in block order (each at
    // most once: a placement only moves blocks after it).
    std::set<std::uint32_t> work{block};
    auto waiting = waiting_.find(block);
    if (waiting != waiting_.end()) {
        work.insert(waiting->second.begin(), waiting->second.end());
        waiting_.erase(waiting);
    }
    while (!work.empty()) {
        const std::uint32_t k = *work.begin();
        work.erase(work.begin());
        if (k == block) {
            if (!PlaceBlock(own, k, stop, work, error))
                return false;
            continue;
        }
        if (!state_[k].built)
            continue;
        const PacketView again(packets, GetBlockFirst(k), GetBlockEnd(k));
        if (again.failed) {
            error = serialfile::kTruncatedText;
            return false;
        }
        if (!PlaceBlock(again, k, stop, work, error))
            return false;
    }
    return true;
}

bool CSerialTraceLayers::RebuildLayers(const ISerialPacketSource& packets, const std::atomic<bool>* stop,
                                       std::string& error)
{
    error.clear();
    {
        std::lock_guard<std::mutex> guard(cache_->lock);
        ClearCacheLocked();
        state_.clear();
        linkAt_.clear();
        splitAt_.clear();
        dataAt_.clear();
        dataOverflow_.clear();
        source_ = &packets;
        whole_ = true;
        wholeLink_.assign(linkSize_, _SerialRemap_T{});
        wholeSplit_.assign(splitSize_, _SerialRemap_T{});
        wholeData_.assign(dataSize_, 0xFFFFFFFFu);
    }
    built_.clear();
    waiting_.clear();
    const std::uint32_t n = packets.GetPacketCount();
    const PacketView pv(packets, 0, n);
    if (pv.failed) {
        error = serialfile::kTruncatedText;
        return false;
    }
    std::uint64_t pos = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint16_t kind = pv.kinds[k];
        if (!serialkind::IsTlp(kind) || (!IsDataViewKind(kind) && !allTlps_))
            continue;
        if (pos >= wholeData_.size()) {
            if (pos >= packetCount_)
                break;
            payLoad_ += static_cast<std::uint32_t>(pos + 1 - wholeData_.size());
            wholeData_.resize(pos + 1, 0xFFFFFFFFu);
            dataSize_ = wholeData_.size();
        }
        wholeData_[pos++] = k;
    }
    for (Layer layer : {Layer::Link, Layer::Split}) {
        Scan scan;
        const bool ok = layer == Layer::Link ? ScanLink(pv, 0, n, {}, stop, scan) : ScanSplit(pv, 0, n, {}, stop, scan);
        if (!ok) {
            if (!(stop && stop->load()))
                error = serialfile::kTruncatedText;
            return false;
        }
        std::vector<_SerialRemap_T>& lines = layer == Layer::Link ? wholeLink_ : wholeSplit_;
        std::copy_n(scan.lines.begin(), std::min(scan.lines.size(), lines.size()), lines.begin());
    }
    return true;
}

// ---- Blocks placed when read (an opened file) ------------------------------------------------

namespace {
std::atomic<std::uint64_t> maxReachForTesting{0};
std::atomic<std::uint32_t> quietSearchForTesting{0};
} // namespace

void CSerialTraceLayers::SetWindowsForTesting(std::uint64_t maxReach, std::uint32_t quietSearch)
{
    maxReachForTesting.store(maxReach);
    quietSearchForTesting.store(quietSearch);
}

std::uint64_t CSerialTraceLayers::MaxReach()
{
    const std::uint64_t reach = maxReachForTesting.load();
    return reach ? reach : kMaxReach;
}

std::uint32_t CSerialTraceLayers::QuietSearch()
{
    const std::uint32_t search = quietSearchForTesting.load();
    return search ? search : kQuietSearch;
}

void CSerialTraceLayers::SetOnDemand(const ISerialPacketSource& packets)
{
    std::lock_guard<std::mutex> guard(cache_->lock);
    whole_ = false;
    wholeLink_ = {};
    wholeSplit_ = {};
    wholeData_ = {};
    source_ = &packets;
    onDemand_ = true;
    longReach_ = false;
    state_.clear();
    state_.resize(blockEnd_.size());
    blockReach_.assign(blockEnd_.size(), kReachUnknown);
    placedCount_ = quietPlacements_ = 0;
    built_.clear();
    waiting_.clear();
}

std::uint32_t CSerialTraceLayers::GetPlacedBlockCount() const
{
    std::lock_guard<std::mutex> guard(cache_->lock);
    return placedCount_;
}

std::uint32_t CSerialTraceLayers::GetQuietPlacements() const
{
    std::lock_guard<std::mutex> guard(cache_->lock);
    return quietPlacements_;
}

bool CSerialTraceLayers::HasLongReach() const
{
    std::lock_guard<std::mutex> guard(cache_->lock);
    return longReach_;
}

std::uint64_t CSerialTraceLayers::ReachOf(const PacketView& pv, std::uint32_t e, bool& ok)
{
    // The last packet e's lines may mark, whoever's they are: its link
    // group (the target and the TLPs before it that link there) and, as an
    // element of a split chain, the next element (the step the chain walk
    // takes: its forward distance and those of the TLPs of its link group).
    // 0 when it marks none.
    std::uint16_t kind = 0;
    _SerialFilter_T link;
    if (!pv.Get(e, kind, link)) {
        ok = false;
        return 0;
    }
    const std::uint32_t distance = link.LinkDistance & _SerialFilter_T::kDistanceMask;
    const bool grouped = serialkind::IsTlp(kind) && distance != 0 && !(link.LinkDistance & _SerialFilter_T::kImplicitAck);
    std::uint64_t reach = grouped ? std::uint64_t(e) + distance : 0;
    if (link.SplitForward != 0) {
        std::uint64_t extra = 0;
        const std::uint64_t t = std::uint64_t(e) + distance;
        if (grouped && t < pv.count) {
            for (std::uint64_t j = e + 1; j < t; ++j) {
                std::uint16_t kj = 0;
                _SerialFilter_T lj;
                if (!pv.Get(j, kj, lj)) {
                    ok = false;
                    return 0;
                }
                if (serialkind::IsTlp(kj) && j + lj.LinkDistance == t)
                    extra += lj.SplitForward;
            }
        }
        reach = std::max(reach, std::uint64_t(e) + link.SplitForward + extra);
    }
    return reach;
}

bool CSerialTraceLayers::EnsureReach(std::uint32_t block, std::uint64_t& reach)
{
    if (blockReach_[block] != kReachUnknown) {
        reach = blockReach_[block];
        return true;
    }
    const std::uint32_t first = GetBlockFirst(block);
    const std::uint32_t end = GetBlockEnd(block);
    const PacketView pv(*source_, first, end);
    if (pv.failed)
        return false;
    bool ok = true;
    reach = 0;
    for (std::uint32_t e = first; e < end && ok; ++e) {
        const std::uint64_t r = ReachOf(pv, e, ok);
        if (r > e + MaxReach())
            return false;   // (no proof; CheckBlock places every block again)
        reach = std::max(reach, r);
    }
    if (!ok || pv.misses)
        return false;
    blockReach_[block] = reach;
    return true;
}

bool CSerialTraceLayers::QuietIn(std::uint32_t block, Carried& linkIn, Carried& splitIn)
{
    // The nearest packet x0 at or before the block's first that no earlier
    // packet's marks reach (max reach before it below it): the whole-file
    // scans hold no marks there, so scans from x0 to the block's first
    // packet hand on what the block takes in. Packets reach kMaxReach at
    // most (CheckBlock confirms it), so the blocks of that window before
    // the searched packets decide the rest.
    const std::uint32_t firstB = GetBlockFirst(block);
    const std::uint32_t low = firstB > QuietSearch() ? firstB - QuietSearch() : 0;
    const std::uint32_t from = BlockOfPacket(low);
    const std::uint32_t s = GetBlockFirst(from);
    std::uint64_t prefix = 0;
    bool none = true;   // (no packet before: the file's first is quiet)
    if (s > 0) {
        none = false;
        const std::uint32_t back = BlockOfPacket(s > MaxReach() ? static_cast<std::uint32_t>(s - MaxReach()) : 0);
        for (std::uint32_t k = back; k < from; ++k) {
            std::uint64_t r = 0;
            if (!EnsureReach(k, r))
                return false;
            prefix = std::max(prefix, r);
        }
    }
    const PacketView pv(*source_, s, firstB);
    if (pv.failed)
        return false;
    std::int64_t x0 = -1;
    bool ok = true;
    for (std::uint32_t x = s; x <= firstB; ++x) {
        if (none || prefix < x)
            x0 = x;
        if (x == firstB)
            break;
        const std::uint64_t r = ReachOf(pv, x, ok);
        if (!ok || r > x + MaxReach())
            return false;
        none = false;
        prefix = std::max(prefix, r);
    }
    if (x0 < 0 || pv.misses)
        return false;
    const auto start = static_cast<std::uint32_t>(x0);
    const PacketView scanned(*source_, start, firstB, false);
    if (scanned.failed)
        return false;
    Scan link, split;
    if (!ScanLink(scanned, start, firstB, {}, nullptr, link) || !ScanSplit(scanned, start, firstB, {}, nullptr, split) ||
        scanned.misses)
        return false;
    linkIn = std::move(link.out);
    splitIn = std::move(split.out);
    return true;
}

void CSerialTraceLayers::PlaceExact(Layer layer, std::uint32_t block, Carried in, const Scan& scan)
{
    // Where the whole-file build puts the block's lines: after the slots
    // of the packets it takes in, up to those of the next block's packets
    // its own lines take (a damaged table's counts clip them to the layer).
    auto& placedAt = layer == Layer::Link ? linkAt_ : splitAt_;
    const auto position = [this, layer](std::uint32_t b) {
        return layer == Layer::Link ? GetLinkPosition(b) : GetSplitPosition(b);
    };
    const auto linesOf = [](const Carried& carried) {
        std::uint64_t n = 0;
        for (const auto& c : carried)
            n += c.second;
        return n;
    };
    const std::uint64_t size = layer == Layer::Link ? linkSize_ : splitSize_;
    const std::uint64_t want = position(block) + linesOf(in);
    const std::uint64_t begin = std::min(want, size);
    const std::uint64_t regionEnd = block + 1 < GetBlockCount() ? position(block + 1) + linesOf(scan.out) : size;
    const std::uint64_t end = std::max(begin, std::min(regionEnd, size));
    Placed& placed = layer == Layer::Link ? state_[block].Link() : state_[block].Split();
    placed.in = std::move(in);
    placed.out = scan.out;
    placed.want = want;
    placed.begin = begin;
    placed.end = end;
    if (end > begin)
        placedAt[begin] = block;
    DropCached(block, layer == Layer::Link ? kLinkKind : kSplitKind);
}

bool CSerialTraceLayers::PlaceOwn(std::uint32_t block, Carried linkIn, Carried splitIn)
{
    const std::uint32_t first = GetBlockFirst(block);
    const std::uint32_t end = GetBlockEnd(block);
    const PacketView pv(*source_, first, end, false);
    if (pv.failed)
        return false;
    Scan link, split;
    if (!ScanLink(pv, first, end, linkIn, nullptr, link) || !ScanSplit(pv, first, end, splitIn, nullptr, split))
        return false;
    PlaceExact(Layer::Link, block, std::move(linkIn), link);
    PlaceExact(Layer::Split, block, std::move(splitIn), split);
    state_[block].built = true;
    ++placedCount_;
    return true;
}

bool CSerialTraceLayers::EnsurePlaced(std::uint32_t block)
{
    if (block >= state_.size())
        return false;
    if (state_[block].built)
        return true;
    // What the block takes in: from its placed predecessor, from a quiet
    // point before it, or else the blocks before it first, from the
    // nearest one that can be placed so.
    std::uint32_t from = block;
    Carried linkIn, splitIn;
    for (;;) {
        if (from == 0)
            break;
        if (state_[from - 1].built) {
            linkIn = state_[from - 1].Link().out;
            splitIn = state_[from - 1].Split().out;
            break;
        }
        if (!longReach_ && QuietIn(from, linkIn, splitIn)) {
            ++quietPlacements_;
            break;
        }
        linkIn.clear();
        splitIn.clear();
        --from;
    }
    for (std::uint32_t k = from; k <= block; ++k) {
        if (k > from) {
            linkIn = state_[k - 1].Link().out;
            splitIn = state_[k - 1].Split().out;
        }
        if (!PlaceOwn(k, std::move(linkIn), std::move(splitIn)))
            return false;
    }
    return true;
}

bool CSerialTraceLayers::EnsureData(std::uint32_t block)
{
    if (block >= state_.size())
        return false;
    if (state_[block].dataPlaced)
        return true;
    const PacketView pv(*source_, GetBlockFirst(block), GetBlockEnd(block), false);
    if (pv.failed)
        return false;
    BuildDataLocked(pv, block);
    return true;
}

std::uint32_t CSerialTraceLayers::BlockAtLine(int kind, std::uint64_t line) const
{
    // The last block whose position is at or before the line.
    std::uint32_t lo = 0, hi = GetBlockCount();
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const std::uint64_t p = kind == kLinkKind    ? GetLinkPosition(mid)
                                : kind == kSplitKind ? GetSplitPosition(mid)
                                                     : GetDataPosition(mid);
        if (p <= line)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? 0 : lo - 1;
}

void CSerialTraceLayers::EnsureAroundLine(int kind, std::uint64_t line)
{
    // The block whose position holds the line, and while the line is one
    // of the slots its packets take in, the blocks before it (a block's
    // lines may reach past several short blocks after it).
    if (state_.empty())
        return;
    std::uint32_t block = BlockAtLine(kind, line);
    while (EnsurePlaced(block) && block > 0 &&
           line < (kind == kLinkKind ? state_[block].Link().begin : state_[block].Split().begin))
        --block;
}

void CSerialTraceLayers::EnsureAroundEntry(std::uint64_t entry)
{
    if (state_.empty())
        return;
    EnsureData(BlockAtLine(kDataKind, entry));
}

void CSerialTraceLayers::DropPlacements()
{
    // (every link and split placement forgotten: placed again when read)
    for (BlockState& st : state_) {
        st.built = false;
        st.places.reset();
    }
    placedCount_ = 0;
    linkAt_.clear();
    splitAt_.clear();
    for (std::uint32_t b = 0; b < state_.size(); ++b) {
        DropCached(b, kLinkKind);
        DropCached(b, kSplitKind);
    }
}

bool CSerialTraceLayers::CheckBlock(std::uint32_t block, std::string& error)
{
    error.clear();
    if (!onDemand_ || block >= blockEnd_.size())
        return false;
    std::vector<_SerialTracePacketInfo> infos;
    std::vector<_SerialFilter_T> links;
    const std::uint32_t first = GetBlockFirst(block);
    const std::uint32_t end = GetBlockEnd(block);
    if (end > first && (!source_->GetPacketRange(first, end - first, infos, links, true) ||
                        infos.size() != end - first || links.size() != end - first)) {
        error = serialfile::kTruncatedText;
        return false;
    }
    return CheckBlock(block, infos, links, error);
}

bool CSerialTraceLayers::CheckBlock(std::uint32_t block, const std::vector<_SerialTracePacketInfo>& infos,
                                    const std::vector<_SerialFilter_T>& links, std::string& error)
{
    BlockCheck check;
    if (!MeasureBlock(block, infos, links, check, error))
        return false;
    KeepCheck(block, check);
    return true;
}

namespace {

// A block's records for the check: the packet table entries and link
// records from the block's first packet on, as structures or as stored.
struct RecordVectors {
    const std::vector<_SerialTracePacketInfo>& infos;
    const std::vector<_SerialFilter_T>& links;
    std::size_t size() const { return links.size(); }
    std::uint16_t Kind(std::size_t k) const { return infos[k].Kind; }
    std::uint16_t Distance(std::size_t k) const { return links[k].LinkDistance; }
    std::uint16_t Forward(std::size_t k) const { return links[k].SplitForward; }
    void Copy(std::vector<_SerialTracePacketInfo>& i, std::vector<_SerialFilter_T>& l) const
    {
        i = infos;
        l = links;
    }
};

struct RecordBytes {
    const std::uint8_t* infos;
    const std::uint8_t* links;
    std::size_t count;
    std::size_t size() const { return count; }
    std::uint16_t Kind(std::size_t k) const { return serialfile::LoadU16(infos + k * _SerialTracePacketInfo::kSize); }
    std::uint16_t Distance(std::size_t k) const { return serialfile::LoadU16(links + k * _SerialFilter_T::kSize); }
    std::uint16_t Forward(std::size_t k) const { return serialfile::LoadU16(links + k * _SerialFilter_T::kSize + 2); }
    void Copy(std::vector<_SerialTracePacketInfo>& i, std::vector<_SerialFilter_T>& l) const
    {
        i.resize(count);
        l.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            i[k] = _SerialTracePacketInfo::FromBytes(infos + k * _SerialTracePacketInfo::kSize);
            l[k] = _SerialFilter_T::FromBytes(links + k * _SerialFilter_T::kSize);
        }
    }
};

} // namespace

bool CSerialTraceLayers::MeasureBlock(std::uint32_t block, const std::vector<_SerialTracePacketInfo>& infos,
                                      const std::vector<_SerialFilter_T>& links, BlockCheck& check,
                                      std::string& error) const
{
    error.clear();
    if (infos.size() != links.size())
        return false;
    return Measure(block, RecordVectors{infos, links}, check, error);
}

bool CSerialTraceLayers::MeasureBlock(std::uint32_t block, const std::uint8_t* infoBytes,
                                      const std::uint8_t* linkBytes, std::uint32_t count, BlockCheck& check,
                                      std::string& error) const
{
    error.clear();
    if (count > 0 && (!infoBytes || !linkBytes))
        return false;
    return Measure(block, RecordBytes{infoBytes, linkBytes, count}, check, error);
}

template <class Records>
bool CSerialTraceLayers::Measure(std::uint32_t block, const Records& records, BlockCheck& check,
                                 std::string& error) const
{
    check = BlockCheck{};
    if (!onDemand_ || block >= blockEnd_.size())
        return false;
    const std::uint32_t first = GetBlockFirst(block);
    const std::uint32_t end = GetBlockEnd(block);
    if (records.size() < end - first)
        return false;
    // (by a packet's class and code, one look-up: bit 0 a TLP, bit 1 one
    // the data view lists, without and with the all-TLPs flag)
    using KindBits = std::array<std::uint8_t, 4096>;
    static const std::array<KindBits, 2> kindBits = [] {
        std::array<KindBits, 2> bits{};
        for (int all = 0; all < 2; ++all)
            for (std::uint32_t k = 0; k < 4096; ++k) {
                const auto kind = static_cast<std::uint16_t>(k);
                bits[all][k] = static_cast<std::uint8_t>((serialkind::IsTlp(kind) ? 1 : 0) |
                                                         (IsDataViewEntry(kind, all != 0) ? 2 : 0));
            }
        return bits;
    }();
    const KindBits& bitsOf = kindBits[allTlps_ ? 1 : 0];
    // One flat pass without branches: a TLP of a link group reaches its
    // target, a split step its next element; the packets with both (their
    // reach adds the steps of the TLPs after them in their group) are
    // noted for a second pass.
    std::uint64_t reach = 0, entries = 0;
    std::uint32_t span = 0;   // the farthest a packet's marks reach past it
    const std::uint32_t count = end - first;
    const auto heldCount = static_cast<std::uint32_t>(records.size());
    // (one list of each a thread, kept between blocks; sums all 0 between
    // blocks)
    thread_local std::vector<std::uint32_t> both, later, sums;
    if (both.size() < count) {
        both.resize(count);
        later.resize(count);
    }
    if (sums.size() < heldCount)
        sums.resize(heldCount);
    std::size_t boths = 0;
    std::uint32_t k = 0;
#if defined(__SSE2__)
    if constexpr (std::is_same_v<Records, RecordBytes>) {
        // Eight packets at a time (the same sums: a block is far shorter
        // than 2^30 packets, so k + s stays a positive 32-bit number).
        if (count <= (1u << 30)) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i classMask = _mm_set1_epi16(static_cast<short>(serialkind::kClassMask));
            const __m128i classTlp = _mm_set1_epi16(static_cast<short>(serialkind::kClassTlp));
            __m128i spans = zero, reachLo = zero, reachHi = zero;
            __m128i index = _mm_setr_epi32(0, 1, 2, 3);
            const __m128i four = _mm_set1_epi32(4), eight = _mm_set1_epi32(8);
            for (; k + 8 <= count; k += 8) {
                __m128i kinds = zero, distances = zero, forwards = zero;
#define QB_LANE(i)                                                                                                \
    {                                                                                                              \
        const std::uint32_t kind = records.Kind(k + i);                                                            \
        entries += bitsOf[kind & (serialkind::kClassMask | serialkind::kCodeMask)] >> 1;                          \
        kinds = _mm_insert_epi16(kinds, static_cast<int>(kind), i);                                                \
        distances = _mm_insert_epi16(distances, static_cast<int>(records.Distance(k + i)), i);                     \
        forwards = _mm_insert_epi16(forwards, static_cast<int>(records.Forward(k + i)), i);                        \
    }
                QB_LANE(0) QB_LANE(1) QB_LANE(2) QB_LANE(3) QB_LANE(4) QB_LANE(5) QB_LANE(6) QB_LANE(7)
#undef QB_LANE
                // grouped: a TLP whose distance is 1 to 0x7FFF (positive as a signed word)
                const __m128i grouped = _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(kinds, classMask), classTlp),
                                                      _mm_cmpgt_epi16(distances, zero));
                const __m128i stepped = _mm_andnot_si128(_mm_cmpeq_epi16(forwards, zero), _mm_set1_epi16(-1));
                const __m128i d = _mm_and_si128(distances, grouped);
                // (unsigned word maximum: a - b saturated, plus b)
                const __m128i steps = _mm_adds_epu16(_mm_subs_epu16(d, forwards), forwards);
                spans = _mm_adds_epu16(_mm_subs_epu16(spans, steps), steps);
                const __m128i marked = _mm_andnot_si128(_mm_cmpeq_epi16(steps, zero), _mm_set1_epi16(-1));
                const __m128i rLo = _mm_and_si128(_mm_add_epi32(index, _mm_unpacklo_epi16(steps, zero)),
                                                  _mm_unpacklo_epi16(marked, marked));
                const __m128i rHi = _mm_and_si128(_mm_add_epi32(_mm_add_epi32(index, four), _mm_unpackhi_epi16(steps, zero)),
                                                  _mm_unpackhi_epi16(marked, marked));
                const __m128i moreLo = _mm_cmpgt_epi32(rLo, reachLo), moreHi = _mm_cmpgt_epi32(rHi, reachHi);
                reachLo = _mm_or_si128(_mm_and_si128(moreLo, rLo), _mm_andnot_si128(moreLo, reachLo));
                reachHi = _mm_or_si128(_mm_and_si128(moreHi, rHi), _mm_andnot_si128(moreHi, reachHi));
                index = _mm_add_epi32(index, eight);
                auto noted = static_cast<std::uint32_t>(
                    _mm_movemask_epi8(_mm_packs_epi16(_mm_and_si128(grouped, stepped), zero)));
                for (; noted; noted &= noted - 1)
                    both[boths++] = k + static_cast<std::uint32_t>(__builtin_ctz(noted));
            }
            alignas(16) std::uint16_t spanLanes[8];
            alignas(16) std::uint32_t reachLanes[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(spanLanes), spans);
            _mm_store_si128(reinterpret_cast<__m128i*>(reachLanes), reachLo);
            _mm_store_si128(reinterpret_cast<__m128i*>(reachLanes + 4), reachHi);
            std::uint32_t farthest = 0;
            for (int i = 0; i < 8; ++i) {
                span = std::max<std::uint32_t>(span, spanLanes[i]);
                farthest = std::max(farthest, reachLanes[i]);
            }
            // (k + s of the farthest packet with a mark, 0 when none)
            if (farthest)
                reach = std::uint64_t(first) + farthest;
        }
    }
#endif
    for (; k < count; ++k) {
        const std::uint32_t kind = records.Kind(k);
        const std::uint32_t distance = records.Distance(k);
        const std::uint32_t forward = records.Forward(k);
        const std::uint32_t bits = bitsOf[kind & (serialkind::kClassMask | serialkind::kCodeMask)];
        const std::uint32_t tlp = bits & 1;
        entries += bits >> 1;
        // (distance 1 to 0x7FFF: set, no implicit acknowledgement)
        const std::uint32_t grouped = tlp & (distance - 1 < std::uint32_t(_SerialFilter_T::kImplicitAck) - 1);
        const std::uint32_t stepped = forward != 0;
        const std::uint32_t s = std::max(distance & (0u - grouped), forward);
        const std::uint64_t r = (std::uint64_t(first) + k + s) & (std::uint64_t(0) - std::uint64_t(s != 0));
        span = std::max(span, s);
        reach = std::max(reach, r);
        both[boths] = k;
        boths += grouped & stepped;
    }
    // The steps a noted packet's group adds are those of the group's TLPs
    // after it, the noted ones (the others step 0) and those of the held
    // packets after the block: summed by their target from the last on
    // (sums[target]), each noted packet takes the sum of those after it.
    const auto targetOf = [&](std::uint32_t k) { return k + records.Distance(k); };
    if (boths) {
        for (std::uint32_t k = count; k < heldCount; ++k) {
            const std::uint32_t distance = records.Distance(k);
            if ((bitsOf[records.Kind(k) & (serialkind::kClassMask | serialkind::kCodeMask)] & 1) &&
                distance - 1 < std::uint32_t(_SerialFilter_T::kImplicitAck) - 1 && k + distance < heldCount)
                sums[k + distance] += records.Forward(k);
        }
        for (std::size_t n = boths; n-- > 0;) {
            const std::uint32_t t = targetOf(both[n]);
            if (t < heldCount) {
                later[n] = sums[t];
                sums[t] += records.Forward(both[n]);
            }
        }
        for (std::uint32_t k = count; k < heldCount; ++k)
            sums[k] = 0;
        for (std::size_t n = 0; n < boths; ++n) {
            const std::uint32_t t = targetOf(both[n]);
            if (t < heldCount)
                sums[t] = 0;
        }
    }
    // The packets in a link group with a split step: ReachOf's step over
    // the given records; a group ending past them reads the packet source
    // (from a copy of the records made once).
    std::vector<_SerialTracePacketInfo> copiedInfos;
    std::vector<_SerialFilter_T> copiedLinks;
    std::unique_ptr<PacketView> pv;
    const std::uint64_t held = first + std::uint64_t(records.size());
    bool longReach = span > MaxReach();
    for (std::size_t n = 0; n < boths; ++n) {
        const std::uint32_t e = first + both[n];
        const std::uint64_t t = std::uint64_t(e) + records.Distance(both[n]);
        std::uint64_t r = 0;
        if (t < held) {
            r = std::max(t, std::uint64_t(e) + records.Forward(both[n]) + later[n]);
        } else {
            if (!pv) {
                records.Copy(copiedInfos, copiedLinks);
                pv = std::make_unique<PacketView>(*source_, first, copiedInfos, copiedLinks);
            }
            bool ok = true;
            r = ReachOf(*pv, e, ok);
            if (!ok) {
                error = serialfile::kTruncatedText;
                return false;
            }
        }
        longReach = longReach || r > e + MaxReach();
        reach = std::max(reach, r);
    }
    check.reach = reach;
    check.dataEntries = entries;
    check.longReach = longReach;
    return true;
}

void CSerialTraceLayers::KeepCheck(std::uint32_t block, const BlockCheck& check)
{
    if (block >= blockEnd_.size())
        return;
    std::lock_guard<std::mutex> guard(cache_->lock);
    blockReach_[block] = check.reach;
    if (!state_[block].dataPlaced)
        PlaceDataLocked(block, check.dataEntries);
    if (check.longReach && !longReach_) {
        // The quiet points found so far may not hold: every block is
        // placed again in order.
        longReach_ = true;
        DropPlacements();
    }
}

// ---- Reads of the lines ----------------------------------------------------------------------

namespace {
std::atomic<std::size_t> defaultCacheBytesForTesting{0};
} // namespace

void CSerialTraceLayers::SetDefaultCacheBytesForTesting(std::size_t bytes)
{
    defaultCacheBytesForTesting.store(bytes);
}

std::size_t CSerialTraceLayers::DefaultCacheBytes()
{
    const std::size_t bytes = defaultCacheBytesForTesting.load();
    return bytes ? bytes : kCacheBytes;
}

void CSerialTraceLayers::SetCacheBytes(std::size_t bytes)
{
    std::lock_guard<std::mutex> guard(cache_->lock);
    cache_->limit = bytes;
    Evict();
}

std::uint32_t CSerialTraceLayers::GetPayLoad() const
{
    std::lock_guard<std::mutex> guard(cache_->lock);
    return payLoad_;
}

bool CSerialTraceLayers::IsBuildOfItsOwn(std::uint32_t block) const
{
    // Its predecessor built and its successor not: the build places this
    // block alone, whatever its scan finds.
    if (block >= blockEnd_.size() || waiting_.count(block))
        return false;
    const auto built = [this](std::uint32_t b) { return b < state_.size() && state_[b].built; };
    return (block == 0 || built(block - 1)) && (block + 1 >= blockEnd_.size() || !built(block + 1));
}

std::size_t CSerialTraceLayers::CachedBytes() const
{
    std::lock_guard<std::mutex> guard(cache_->lock);
    return cache_->bytes;
}

void CSerialTraceLayers::ClearCache()
{
    std::lock_guard<std::mutex> guard(cache_->lock);
    ClearCacheLocked();
}

void CSerialTraceLayers::ClearCacheLocked()
{
    cache_->recent.clear();
    cache_->byKey.clear();
    cache_->bytes = 0;
    linkAt_.clear();
    splitAt_.clear();
    dataAt_.clear();
    dataOverflow_.clear();
}

void CSerialTraceLayers::DropCached(std::uint32_t block, int kind)
{
    const auto at = cache_->byKey.find(std::uint64_t(block) * 3 + kind);
    if (at == cache_->byKey.end())
        return;
    cache_->bytes -= at->second->Bytes();
    cache_->recent.erase(at->second);
    cache_->byKey.erase(at);
}

void CSerialTraceLayers::Evict() const
{
    // (the block read last stays, whatever its size)
    while (cache_->bytes > cache_->limit && cache_->recent.size() > 1) {
        const CachedBlock& oldest = cache_->recent.back();
        cache_->bytes -= oldest.Bytes();
        cache_->byKey.erase(oldest.key);
        cache_->recent.pop_back();
    }
}

std::size_t CSerialTraceLayers::SizeOf(int kind) const
{
    if (whole_)
        return kind == kLinkKind ? wholeLink_.size() : kind == kSplitKind ? wholeSplit_.size() : wholeData_.size();
    if (kind != kDataKind)
        return static_cast<std::size_t>(kind == kLinkKind ? linkSize_ : splitSize_);
    std::lock_guard<std::mutex> guard(cache_->lock);
    return static_cast<std::size_t>(dataSize_);
}

const CSerialTraceLayers::CachedBlock* CSerialTraceLayers::CachedLines(std::uint32_t block, int kind) const
{
    const std::uint64_t key = std::uint64_t(block) * 3 + kind;
    const auto at = cache_->byKey.find(key);
    if (at != cache_->byKey.end()) {
        cache_->recent.splice(cache_->recent.begin(), cache_->recent, at->second);
        return &cache_->recent.front();
    }
    CachedBlock made;
    made.key = key;
    if (!MakeLines(block, kind, made))
        return nullptr;
    cache_->recent.push_front(std::move(made));
    cache_->byKey[key] = cache_->recent.begin();
    cache_->bytes += cache_->recent.front().Bytes();
    Evict();
    return &cache_->recent.front();
}

bool CSerialTraceLayers::MakeLines(std::uint32_t block, int kind, CachedBlock& out) const
{
    // The block's scan again, with the packets it took in when placed: the
    // lines its placement stands for.
    if (!source_ || block >= state_.size())
        return false;
    const std::uint32_t first = GetBlockFirst(block);
    const std::uint32_t end = GetBlockEnd(block);
    const PacketView pv(*source_, first, end, false);
    if (pv.failed)
        return false;
    const BlockState& st = state_[block];
    if (kind == kDataKind) {
        out.begin = GetDataPosition(block);
        out.data.reserve(static_cast<std::size_t>(st.dataCount));
        for (std::uint32_t k = 0; k < end - first && out.data.size() < st.dataCount; ++k) {
            const std::uint16_t packetKind = pv.kinds[k];
            if (serialkind::IsTlp(packetKind) && (IsDataViewKind(packetKind) || allTlps_))
                out.data.push_back(first + k);
        }
        out.data.resize(static_cast<std::size_t>(st.dataCount), 0xFFFFFFFFu);
        return true;
    }
    const Placed& placed = kind == kLinkKind ? st.Link() : st.Split();
    Scan scan;
    const bool ok = kind == kLinkKind ? ScanLink(pv, first, end, placed.in, nullptr, scan)
                                      : ScanSplit(pv, first, end, placed.in, nullptr, scan);
    if (!ok)
        return false;
    out.begin = placed.begin;
    out.lines.resize(static_cast<std::size_t>(placed.end - placed.begin));
    for (std::uint64_t p = placed.begin; p < placed.end; ++p) {
        const std::uint64_t k = p - placed.want;
        out.lines[p - placed.begin] = k < scan.lines.size() ? scan.lines[k] : _SerialRemap_T{};
    }
    return true;
}

_SerialRemap_T CSerialTraceLayers::LayerLineAt(int kind, std::uint64_t line) const
{
    if (whole_) {
        const std::vector<_SerialRemap_T>& lines = kind == kLinkKind ? wholeLink_ : wholeSplit_;
        return line < lines.size() ? lines[line] : _SerialRemap_T{};
    }
    std::lock_guard<std::mutex> guard(cache_->lock);
    const auto& placedAt = kind == kLinkKind ? linkAt_ : splitAt_;
    for (int pass = 0; pass < 2; ++pass) {
        auto at = placedAt.upper_bound(line);
        const Placed* placed = nullptr;
        std::uint32_t block = 0;
        if (at != placedAt.begin()) {
            --at;
            block = at->second;
            placed = kind == kLinkKind ? &state_[block].Link() : &state_[block].Split();
            if (placed->begin != at->first || line >= placed->end)
                placed = nullptr;
        }
        if (placed) {
            const CachedBlock* lines = CachedLines(block, kind);
            return lines ? lines->lines[line - lines->begin] : _SerialRemap_T{};
        }
        // (an opened file places the blocks there first)
        if (pass > 0 || !onDemand_)
            break;
        Mutable()->EnsureAroundLine(kind, line);
    }
    return {};
}

std::uint32_t CSerialTraceLayers::DataEntryAt(std::uint64_t entry) const
{
    if (whole_)
        return entry < wholeData_.size() ? wholeData_[entry] : 0xFFFFFFFFu;
    std::lock_guard<std::mutex> guard(cache_->lock);
    if (onDemand_)
        Mutable()->EnsureAroundEntry(entry);
    // The block within its own counts that holds the entry, or one of a
    // damaged table's blocks that wrote past them, written later.
    std::int64_t best = -1;
    std::uint64_t bestSeq = 0;
    auto at = dataAt_.upper_bound(entry);
    if (at != dataAt_.begin()) {
        --at;
        const BlockState& st = state_[at->second];
        if (entry < at->first + st.dataCount) {
            best = at->second;
            bestSeq = st.dataSeq;
        }
    }
    for (const std::uint32_t block : dataOverflow_) {
        const BlockState& st = state_[block];
        const std::uint64_t from = GetDataPosition(block);
        if (entry >= from && entry < from + st.dataCount && (best < 0 || st.dataSeq > bestSeq)) {
            best = block;
            bestSeq = st.dataSeq;
        }
    }
    if (best < 0)
        return 0xFFFFFFFFu;
    const CachedBlock* lines = CachedLines(static_cast<std::uint32_t>(best), kDataKind);
    return lines ? lines->data[entry - lines->begin] : 0xFFFFFFFFu;
}

bool CSerialTraceLayers::CopyLines(bool split, std::uint64_t first, std::uint64_t count,
                                   std::vector<_SerialRemap_T>& out) const
{
    const int kind = split ? kSplitKind : kLinkKind;
    const std::uint64_t size = SizeOf(kind);
    if (first > size || count > size - first)
        return false;
    out.reserve(out.size() + count);
    const std::uint64_t last = first + count;
    if (whole_) {
        const std::vector<_SerialRemap_T>& lines = split ? wholeSplit_ : wholeLink_;
        out.insert(out.end(), lines.begin() + std::ptrdiff_t(first), lines.begin() + std::ptrdiff_t(last));
        return true;
    }
    std::lock_guard<std::mutex> guard(cache_->lock);
    if (onDemand_ && count > 0) {
        // (the blocks of the range placed first, in order)
        Mutable()->EnsureAroundLine(kind, first);
        const std::uint32_t to = BlockAtLine(kind, last - 1);
        for (std::uint32_t b = BlockAtLine(kind, first); b <= to && b < state_.size(); ++b)
            Mutable()->EnsurePlaced(b);
    }
    const auto& placedAt = split ? splitAt_ : linkAt_;
    for (std::uint64_t p = first; p < last;) {
        auto at = placedAt.upper_bound(p);
        // Lines no block holds up to the next placed block.
        const std::uint64_t next = at == placedAt.end() ? last : std::min(last, at->first);
        const Placed* placed = nullptr;
        std::uint32_t block = 0;
        if (at != placedAt.begin()) {
            block = std::prev(at)->second;
            placed = split ? &state_[block].Split() : &state_[block].Link();
            if (p >= placed->end)
                placed = nullptr;
        }
        if (!placed) {
            out.insert(out.end(), next - p, _SerialRemap_T{});
            p = next;
            continue;
        }
        const std::uint64_t to = std::min(last, placed->end);
        const CachedBlock* lines = CachedLines(block, kind);
        if (!lines)
            out.insert(out.end(), to - p, _SerialRemap_T{});
        else
            out.insert(out.end(), lines->lines.begin() + std::ptrdiff_t(p - lines->begin),
                       lines->lines.begin() + std::ptrdiff_t(to - lines->begin));
        p = to;
    }
    return true;
}
