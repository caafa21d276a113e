#include "trace/serial/CSerialTraceLayers.h"

#include "trace/serial/CSerialTraceFileHeader.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

// Packet table and link records of a packet source, read once per packet of
// the range being built and on demand beyond it.
struct CSerialTraceLayers::PacketView {
    const ISerialPacketSource& source;
    std::uint32_t count = 0;   // N
    std::uint32_t first = 0;   // cached range
    std::vector<std::uint16_t> kinds;
    std::vector<_SerialFilter_T> links;
    mutable bool failed = false;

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
    // False for a packet outside the file or not available.
    bool Get(std::uint64_t i, std::uint16_t& kind, _SerialFilter_T& link) const
    {
        if (i >= count)
            return false;
        if (i >= first && i - first < kinds.size()) {
            kind = kinds[i - first];
            link = links[i - first];
            return true;
        }
        _SerialTracePacketInfo info;
        if (!source.IsPacketAvailable(static_cast<std::uint32_t>(i)) ||
            !source.GetPacketInfo(static_cast<std::uint32_t>(i), info) ||
            !source.GetPacketLink(static_cast<std::uint32_t>(i), link))
            return false;
        kind = info.Kind;
        return true;
    }
};

namespace {

// One line of a split chain and the packets it consumes.
struct SplitChainWalk {
    std::vector<_SerialRemap_T> lines;
    std::vector<std::uint32_t> consumed;
    std::uint64_t lastPacket = 0;   // the last element or link target walked
};

enum class SplitChainEnd { Complete, Beyond };

// Follows the chain of split transaction elements from cur. first: cur is
// the request itself (not consumed). Elements at limit or beyond (or not
// available) end the walk: Beyond when stopAtLimit, else the chain simply
// ends there. Distances are bounded by the packet count.
template <class View>
SplitChainEnd WalkSplitChain(const View& pv, std::uint64_t cur, bool first, std::uint64_t limit, bool stopAtLimit,
                             SplitChainWalk& walk)
{
    for (std::uint32_t guard = 0; guard <= pv.count; ++guard) {
        std::uint16_t kind = 0;
        _SerialFilter_T link;
        if (cur >= limit || !pv.Get(cur, kind, link))
            return stopAtLimit ? SplitChainEnd::Beyond : SplitChainEnd::Complete;
        std::uint64_t extra = 0;
        const std::uint32_t distance = link.LinkDistance & _SerialFilter_T::kDistanceMask;
        if (serialkind::IsTlp(kind) && distance != 0) {
            const std::uint64_t t = cur + link.LinkDistance;
            // The link target is a line of the chain, not an element: it may
            // lie beyond the scan range (the next block leaves its slot).
            const bool implicit = (link.LinkDistance & _SerialFilter_T::kImplicitAck) != 0;
            walk.lines.push_back({3, static_cast<std::int32_t>(cur)});
            walk.lines.push_back({7, static_cast<std::int32_t>(cur)});
            if (!first)
                walk.consumed.push_back(static_cast<std::uint32_t>(cur));
            if (!implicit && t < pv.count) {
                for (std::uint64_t j = cur + 1; j < t && j < limit; ++j) {
                    std::uint16_t kj = 0;
                    _SerialFilter_T lj;
                    if (pv.Get(j, kj, lj) && serialkind::IsTlp(kj) && j + lj.LinkDistance == t) {
                        walk.lines.push_back({7, static_cast<std::int32_t>(j)});
                        walk.consumed.push_back(static_cast<std::uint32_t>(j));
                        extra += lj.SplitForward;
                    }
                }
                walk.lines.push_back({7, static_cast<std::int32_t>(t)});
                walk.consumed.push_back(static_cast<std::uint32_t>(t));
                if (t > walk.lastPacket)
                    walk.lastPacket = t;
            }
        } else {
            walk.lines.push_back({5, static_cast<std::int32_t>(cur)});
            if (!first)
                walk.consumed.push_back(static_cast<std::uint32_t>(cur));
        }
        if (cur > walk.lastPacket)
            walk.lastPacket = cur;
        first = false;
        if (link.SplitForward == 0)
            return SplitChainEnd::Complete;
        cur += std::uint64_t(link.SplitForward) + extra;
    }
    return SplitChainEnd::Complete;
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
    link_.assign(n + linkCount, _SerialRemap_T{});
    split_.assign(n + linkCount + splitCount, _SerialRemap_T{});
    allTlps_ = AllTlpsOf(header);
    payLoad_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(header.GetCounter(serialfile::kCounterPayLoad), n));
    const std::uint64_t tlps = std::min<std::uint64_t>(header.GetCounter(serialfile::kCounterTlp), n);
    data_.assign(allTlps_ ? tlps : payLoad_, 0xFFFFFFFFu);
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
    lastChainPacket_.clear();
    resumeRequest_.clear();
    resumeLine_.clear();
    consumed_.clear();

    built_.assign(blocks.size(), 0);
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

std::map<std::uint32_t, std::uint32_t>::iterator CSerialTraceLayers::FindResume(std::uint32_t block)
{
    // The nearest earlier block whose chain stopped, with only built
    // blocks between it and this one (their packets are all there now).
    for (std::uint32_t a = block; a-- > 0;) {
        auto resume = resumeRequest_.find(a);
        if (resume != resumeRequest_.end())
            return resume;
        if (a >= built_.size() || !built_[a])
            break;
    }
    return resumeRequest_.end();
}

bool CSerialTraceLayers::BuildLink(const PacketView& pv, std::uint32_t first, std::uint32_t end, std::uint64_t position,
                                   std::uint64_t regionEnd, bool prePass, const std::atomic<bool>* stop)
{
    const std::uint32_t n = end - first;
    std::vector<char> marked(n, 0);
    std::uint64_t pos = position;
    std::vector<_SerialRemap_T> lines;
    lines.reserve(n + n / 2);
    std::uint64_t beyond = 0;   // lines of packets after the block (its link targets)
    if (prePass) {
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t d = pv.links[k].LinkDistance & _SerialFilter_T::kDistanceMask;
            if (serialkind::IsDllp(pv.kinds[k]) && d > k) {
                marked[k] = 1;
                ++pos;
            }
        }
    }
    auto add = [&lines](std::int32_t layer, std::uint32_t packet) {
        lines.push_back({layer, static_cast<std::int32_t>(packet)});
    };
    for (std::uint32_t k = 0; k < n; ++k) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        if (marked[k]) {
            marked[k] = 0;
            continue;
        }
        const std::uint32_t i = first + k;
        const _SerialFilter_T& link = pv.links[k];
        if (serialkind::IsTlp(pv.kinds[k]) && link.LinkDistance != 0) {
            add(2, i);
            add(6, i);
            if (!(link.LinkDistance & _SerialFilter_T::kImplicitAck)) {
                const std::uint64_t t = std::uint64_t(k) + link.LinkDistance;   // block-relative
                for (std::uint64_t j = k + 1; j < t && j < n; ++j) {
                    if (!marked[j] && serialkind::IsTlp(pv.kinds[j]) && j + pv.links[j].LinkDistance == t) {
                        add(6, first + static_cast<std::uint32_t>(j));
                        marked[j] = 1;
                    }
                }
                if (first + t < pv.count) {
                    add(6, static_cast<std::uint32_t>(first + t));
                    if (t >= n)
                        ++beyond;
                }
                if (t < n)
                    marked[t] = 1;
            }
        } else {
            add(0, i);
        }
    }
    Commit(link_, pos, lines, regionEnd, beyond);
    return true;
}

void CSerialTraceLayers::Commit(LayerLines& layer, std::uint64_t position,
                                const std::vector<_SerialRemap_T>& lines, std::uint64_t regionEnd, std::uint64_t beyond)
{
    // A block writes inside its own lines and the slots the next block
    // leaves for the lines of packets after it; lines past them (a block
    // whose lines exceed its counts) are dropped, never written over a
    // neighbour.
    const std::uint64_t limit = std::min<std::uint64_t>(layer.size(), regionEnd + beyond);
    for (std::size_t k = 0; k < lines.size() && position + k < limit; ++k)
        layer[position + k] = lines[k];
}

void CSerialTraceLayers::BuildData(const PacketView& pv, std::uint32_t first, std::uint32_t end, std::uint64_t position)
{
    std::uint64_t pos = position;
    for (std::uint32_t k = 0; k < end - first; ++k) {
        const std::uint16_t kind = pv.kinds[k];
        if (!serialkind::IsTlp(kind))
            continue;
        const int c = serialkind::KindCode(kind);
        const bool always = c == 5 || c == 6 || c == 8 || c == 10 || c == 12 || (c >= 13 && c <= 18);
        if (!always && !allTlps_)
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

bool CSerialTraceLayers::BuildSplit(const PacketView& pv, std::uint32_t block, bool whole, const std::atomic<bool>* stop)
{
    std::uint64_t start = whole ? 0 : GetBlockFirst(block);
    const std::uint64_t end = whole ? pv.count : GetBlockEnd(block);
    std::uint64_t pos = whole ? 0 : GetSplitPosition(block);
    std::unordered_set<std::uint32_t> consumed;
    // A chain is followed as far as its packets are there: into later
    // blocks already built (their own scan left the chain's slots), up to
    // the first packet not yet there (the chain then resumes when the next
    // block comes).
    const std::uint64_t limit = pv.count;
    const std::uint64_t regionEnd = !whole && block + 1 < GetBlockCount() ? GetSplitPosition(block + 1) : split_.size();
    std::vector<_SerialRemap_T> lines;
    std::uint64_t beyond = 0;
    auto add = [&lines, &beyond, end](std::int32_t layer, std::uint64_t packet) {
        lines.push_back({layer, static_cast<std::int32_t>(packet)});
        if (packet >= end)
            ++beyond;
    };

    if (!whole) {
        auto resume = FindResume(block);
        if (resume != resumeRequest_.end()) {
            const std::uint32_t stopped = resume->first;
            // The previous block stopped at a request whose chain reaches
            // into this block: its scan goes on from there.
            start = resume->second;
            pos = resumeLine_[stopped];
            for (auto it = consumed_.lower_bound(static_cast<std::uint32_t>(start)); it != consumed_.end();)
                consumed.insert(*it), it = consumed_.erase(it);
            resumeRequest_.erase(resume);
            resumeLine_.erase(stopped);
        } else {
            // Packets that belong to chains and link groups begun in an
            // earlier block: that block writes their lines, so their slots
            // are left here.
            const std::uint64_t first = start;
            std::uint64_t lastChain = 0;
            bool anyChain = false;
            for (std::uint64_t i = first; i < end; ++i) {
                const std::uint32_t k = static_cast<std::uint32_t>(i - first);
                const std::uint16_t kind = pv.kinds[k];
                const _SerialFilter_T& link = pv.links[k];
                if (consumed.count(static_cast<std::uint32_t>(i)))
                    continue;
                if (serialkind::IsDllp(kind) && (link.LinkDistance & _SerialFilter_T::kDistanceMask) > k) {
                    consumed.insert(static_cast<std::uint32_t>(i));
                    ++pos;
                    continue;
                }
                if (link.SplitBackward == 0)
                    continue;
                // Does the completion's chain, followed back, leave the block?
                std::uint64_t back = i;
                bool leaves = false;
                for (std::uint32_t guard = 0; guard <= pv.count; ++guard) {
                    std::uint16_t kb = 0;
                    _SerialFilter_T lb;
                    if (!pv.Get(back, kb, lb) || lb.SplitBackward == 0)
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
                WalkSplitChain(pv, i, false, end, false, walk);
                for (std::uint32_t c : walk.consumed)
                    consumed.insert(c);
                pos += walk.lines.size();
                if (!anyChain || walk.lastPacket > lastChain)
                    lastChain = walk.lastPacket;
                anyChain = true;
            }
            if (anyChain)
                lastChainPacket_[block] = static_cast<std::uint32_t>(lastChain);
        }
    }

    for (std::uint64_t i = start; i < end; ++i) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        const std::uint32_t index = static_cast<std::uint32_t>(i);
        if (consumed.erase(index))
            continue;
        std::uint16_t kind = 0;
        _SerialFilter_T link;
        if (!pv.Get(i, kind, link))
            return false;
        if (serialkind::IsNonPostedRequest(kind)) {
            SplitChainWalk walk;
            if (WalkSplitChain(pv, i, true, whole ? pv.count : limit, !whole, walk) == SplitChainEnd::Beyond) {
                resumeRequest_[block] = index;
                resumeLine_[block] = pos + lines.size();
                for (std::uint32_t c : consumed)
                    if (c >= index)
                        consumed_.insert(c);
                Commit(split_, pos, lines, regionEnd, beyond);
                return true;
            }
            add(1, index);
            for (const _SerialRemap_T& line : walk.lines)
                add(line.Layer, static_cast<std::uint32_t>(line.Packet));
            for (std::uint32_t c : walk.consumed)
                if (c != index)
                    consumed.insert(c);
        } else if (serialkind::IsTlp(kind) && link.LinkDistance != 0) {
            add(2, index);
            add(6, index);
            if (!(link.LinkDistance & _SerialFilter_T::kImplicitAck)) {
                const std::uint64_t t = i + link.LinkDistance;
                for (std::uint64_t j = i + 1; j < t && j < end; ++j) {
                    std::uint16_t kj = 0;
                    _SerialFilter_T lj;
                    if (!consumed.count(static_cast<std::uint32_t>(j)) && pv.Get(j, kj, lj) && serialkind::IsTlp(kj) &&
                        j + lj.LinkDistance == t) {
                        add(6, j);
                        consumed.insert(static_cast<std::uint32_t>(j));
                    }
                }
                if (t < pv.count) {
                    add(6, t);
                    consumed.insert(static_cast<std::uint32_t>(t));
                }
            }
        } else {
            add(0, index);
        }
    }
    Commit(split_, pos, lines, regionEnd, beyond);
    return true;
}

bool CSerialTraceLayers::BuildBlock(const ISerialPacketSource& packets, std::uint32_t block,
                                    const std::atomic<bool>* stop, std::string& error)
{
    error.clear();
    if (block >= blockEnd_.size())
        return false;
    const std::uint32_t first = GetBlockFirst(block);
    const std::uint32_t end = GetBlockEnd(block);
    // A resumed split chain reads the previous block's packets again.
    std::uint32_t from = first;
    if (block > 0) {
        auto resume = FindResume(block);
        if (resume != resumeRequest_.end() && resume->second < first)
            from = resume->second;
    }
    // (the block's own packets are read once when no chain resumes)
    std::optional<PacketView> resumed;
    if (from != first) {
        resumed.emplace(packets, from, end);
        if (resumed->failed) {
            error = serialfile::kTruncatedText;
            return false;
        }
    }
    PacketView own(packets, first, end);
    if (own.failed) {
        error = serialfile::kTruncatedText;
        return false;
    }
    BuildData(own, first, end, GetDataPosition(block));
    const std::uint64_t linkEnd = block + 1 < GetBlockCount() ? GetLinkPosition(block + 1) : link_.size();
    if (!BuildLink(own, first, end, GetLinkPosition(block), linkEnd, true, stop))
        return false;
    // The split scan indexes the block's own packets in its pre-pass.
    if (BuildSplit(resumed ? *resumed : own, block, false, stop)) {
        built_[block] = 1;
        return true;
    }
    if (!(stop && stop->load()))
        error = serialfile::kTruncatedText;
    return false;
}

bool CSerialTraceLayers::RebuildLayers(const ISerialPacketSource& packets, const std::atomic<bool>* stop,
                                       std::string& error)
{
    error.clear();
    std::fill(link_.begin(), link_.end(), _SerialRemap_T{});
    std::fill(split_.begin(), split_.end(), _SerialRemap_T{});
    std::fill(data_.begin(), data_.end(), 0xFFFFFFFFu);
    lastChainPacket_.clear();
    consumed_.clear();
    resumeRequest_.clear();
    resumeLine_.clear();
    const std::uint32_t n = packets.GetPacketCount();
    PacketView pv(packets, 0, n);
    if (pv.failed) {
        error = serialfile::kTruncatedText;
        return false;
    }
    BuildData(pv, 0, n, 0);
    if (!BuildLink(pv, 0, n, 0, link_.size(), false, stop))
        return false;
    if (BuildSplit(pv, 0, true, stop))
        return true;
    if (!(stop && stop->load()))
        error = serialfile::kTruncatedText;
    return false;
}
