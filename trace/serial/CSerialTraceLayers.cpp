#include "trace/serial/CSerialTraceLayers.h"

#include "trace/serial/CSerialTraceFileHeader.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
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

    PacketView(const ISerialPacketSource& s, std::uint32_t from, std::uint32_t end)
        : source(s), count(s.GetPacketCount()), first(from)
    {
        kinds.reserve(end - from);
        links.reserve(end - from);
        for (std::uint32_t i = from; i < end; ++i) {
            _SerialTracePacketInfo info;
            _SerialFilter_T link;
            if (!s.GetPacketInfo(i, info) || !s.GetPacketLink(i, link)) {
                failed = true;
                return;
            }
            kinds.push_back(info.Kind);
            links.push_back(link);
        }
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

bool CSerialTraceLayers::IsDataViewKind(std::uint16_t kind)
{
    const int c = serialkind::KindCode(kind);
    return serialkind::IsTlp(kind) && (c == 5 || c == 6 || c == 8 || c == 10 || c == 12 || (c >= 13 && c <= 18));
}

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
    link_.assign(n + linkCount, _SerialRemap_T{});
    split_.assign(n + linkCount + splitCount, _SerialRemap_T{});
    allTlps_ = AllTlpsOf(header);
    payLoad_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(header.GetCounter(serialfile::kCounterPayLoad), n));
    const std::uint64_t tlps = std::min<std::uint64_t>(header.GetCounter(serialfile::kCounterTlp), n);
    data_.assign(allTlps_ ? tlps : payLoad_, 0xFFFFFFFFu);
    // The lines stay in memory packed but for the pages used last, so the
    // layers of a long trace cost little more than those of a short one.
    link_.SetPlainPageLimit(kPlainPages);
    split_.SetPlainPageLimit(kPlainPages);
    data_.SetPlainPageLimit(kPlainPages);
}

void CSerialTraceLayers::PlaceBlocks(const CSerialTraceFileHeader& header,
                                     const std::vector<_SerialTraceIndexAndTime>& blocks)
{
    packetCount_ = header.GetPacketCount();
    link_.clear();
    split_.clear();
    data_.clear();
    allTlps_ = AllTlpsOf(header);
    payLoad_ = 0;
    state_.clear();   // (sized by the first build)
    built_.clear();
    waiting_.clear();
    const std::uint32_t firstSaved = header.GetFirstSavedPacket();
    blockEnd_.clear();
    linkBefore_.clear();
    splitBefore_.clear();
    dataBefore_.clear();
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
    return block < linkBefore_.size() ? GetBlockFirst(block) + linkBefore_[block] : 0;
}
std::uint64_t CSerialTraceLayers::GetSplitPosition(std::uint32_t block) const
{
    return block < splitBefore_.size() ? GetBlockFirst(block) + splitBefore_[block] : 0;
}
std::uint64_t CSerialTraceLayers::GetDataPosition(std::uint32_t block) const
{
    return block < dataBefore_.size() ? dataBefore_[block] : 0;
}

void CSerialTraceLayers::BuildData(const PacketView& pv, std::uint32_t first, std::uint32_t end, std::uint64_t position)
{
    std::uint64_t pos = position;
    for (std::uint32_t k = 0; k < end - first; ++k) {
        const std::uint16_t kind = pv.kinds[k];
        if (!serialkind::IsTlp(kind))
            continue;
        if (!IsDataViewKind(kind) && !allTlps_)
            continue;
        if (pos >= data_.size()) {
            // The data view holds at most one entry per packet; a block the
            // file places past that (damaged line counts) adds none.
            if (pos >= packetCount_)
                break;
            const std::uint64_t grown = pos + 1 - data_.size();
            data_.resize(pos + 1, 0xFFFFFFFFu);
            payLoad_ += static_cast<std::uint32_t>(grown);
        }
        data_[pos++] = first + k;
    }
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
    LayerLines& lines = layer == Layer::Link ? link_ : split_;
    auto position = [this, layer](std::uint32_t b) {
        return layer == Layer::Link ? GetLinkPosition(b) : GetSplitPosition(b);
    };
    auto placedOf = [this, layer](std::uint32_t b) -> Placed& {
        return layer == Layer::Link ? state_[b].link : state_[b].split;
    };
    const std::uint64_t size = lines.size();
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
    for (std::uint64_t p = begin; p < end; ++p) {
        const std::uint64_t k = p - want;
        lines[p] = k < scan.lines.size() ? scan.lines[k] : _SerialRemap_T{};
    }
    Placed& placed = placedOf(block);
    placed.in = std::move(in);
    placed.out = scan.out;
    placed.begin = begin;
    placed.end = end;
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
            in = layer == Layer::Link ? state_[block - 1].link.out : state_[block - 1].split.out;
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
    if (state_.size() != blockEnd_.size())
        state_.resize(blockEnd_.size());
    const std::uint32_t first = GetBlockFirst(block);
    const std::uint32_t end = GetBlockEnd(block);
    const PacketView own(packets, first, end);
    if (own.failed) {
        error = serialfile::kTruncatedText;
        return false;
    }
    BuildData(own, first, end, GetDataPosition(block));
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
    link_.assign(link_.size(), _SerialRemap_T{});
    split_.assign(split_.size(), _SerialRemap_T{});
    data_.assign(data_.size(), 0xFFFFFFFFu);
    state_.clear();
    built_.clear();
    waiting_.clear();
    const std::uint32_t n = packets.GetPacketCount();
    const PacketView pv(packets, 0, n);
    if (pv.failed) {
        error = serialfile::kTruncatedText;
        return false;
    }
    BuildData(pv, 0, n, 0);
    for (Layer layer : {Layer::Link, Layer::Split}) {
        Scan scan;
        const bool ok = layer == Layer::Link ? ScanLink(pv, 0, n, {}, stop, scan) : ScanSplit(pv, 0, n, {}, stop, scan);
        if (!ok) {
            if (!(stop && stop->load()))
                error = serialfile::kTruncatedText;
            return false;
        }
        LayerLines& lines = layer == Layer::Link ? link_ : split_;
        std::copy_n(scan.lines.begin(), std::min(scan.lines.size(), lines.size()), lines.begin());
    }
    return true;
}
