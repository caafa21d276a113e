// The counters and packet relations that the 27x board's trace index
// derives from a merged packet list, not filtered (see PcieTraffic.h).

#include "tools/simdata/PcieTraffic.h"

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace simdata {
namespace {

int PcieTlpCounter(std::uint8_t fmtType) {
    switch (fmtType) {
    case 0x00: return 2;
    case 0x20: return 3;
    case 0x01: case 0x21: return 5;
    case 0x40: return 6;
    case 0x60: return 7;
    case 0x02: return 8;
    case 0x42: return 9;
    case 0x04: return 10;
    case 0x44: return 11;
    case 0x05: return 12;
    case 0x45: return 13;
    case 0x0A: return 16;
    case 0x4A: return 17;
    case 0x0B: return 18;
    case 0x4B: return 19;
    default: break;
    }
    const std::uint32_t bits = (fmtType >> 3) & 0xF;
    if (bits == 0x6)
        return 14;
    if (bits == 0xE)
        return 15;
    return 1;
}

bool PcieCarriesData(std::uint8_t fmtType) {
    const std::uint32_t bits = (fmtType >> 3) & 0xF;
    return (fmtType & 0x40) != 0 || bits == 0x6 || bits == 0xE || fmtType == 0x0A || fmtType == 0x0B;
}

int PcieOrderedSetCounter(int kind) {
    switch (kind) {
    case 10: return 40;
    case 11: return 41;
    case 9: return 42;
    case 13: return 43;
    case 14: return 44;
    case 12: return 45;
    default: return 39;
    }
}

// Sequence a is not above b (12 bits, with wrap): b - a in 0..2047.
bool PcieSeqNotAbove(std::uint16_t a, std::uint16_t b) { return std::uint16_t((b - a) & 0xFFF) < 2048; }

bool PcieIsTlpOfList(const PciePacket& p) { return p.packetClass == 1 && p.kind >= 1 && p.kind <= 6; }
bool PcieIsAckNak(const PciePacket& p) { return p.packetClass == 2 && (p.kind == 7 || p.kind == 8); }

std::uint16_t PcieDistance(std::size_t from, std::size_t to) {
    const std::size_t d = to > from ? to - from : from - to;
    return d > 0x7FFF ? 0 : std::uint16_t(d);
}

} // namespace

void ComputePcieIndexResults(PcieTrace& trace) {
    auto& c = trace.census;
    c.fill(0);
    std::vector<PciePacket>& ps = trace.packets;
    const std::size_t n = ps.size();

    // Per packet: the other link's pending packet (its next one after i).
    std::vector<long> otherPending(n, -1);
    {
        long next[2] = {-1, -1};
        for (std::size_t k = n; k-- > 0;) {
            otherPending[k] = next[1 - ps[k].link];
            next[ps[k].link] = long(k);
        }
    }
    std::vector<long> lastOf(2, -1);
    for (std::size_t k = 0; k < n; ++k)
        lastOf[std::size_t(ps[k].link)] = long(k);

    // The overlap window: [windowStart, windowEnd).
    std::size_t windowStart = n;
    std::size_t windowEnd = n;
    {
        bool seen[2] = {false, false};
        for (std::size_t k = 0; k < n; ++k) {
            const PciePacket& p = ps[k];
            seen[p.link] = true;
            const long o = otherPending[k];
            if (windowStart == n) {
                const std::uint64_t diff =
                    o < 0 ? std::numeric_limits<std::uint64_t>::max()
                          : (ps[std::size_t(o)].end > p.end ? ps[std::size_t(o)].end - p.end : p.end - ps[std::size_t(o)].end);
                if ((seen[0] && seen[1]) || diff < 1000)
                    windowStart = k;
            }
            if (windowStart != n && k >= windowStart && o < 0) {
                const long ended = lastOf[std::size_t(1 - p.link)];
                if (ended >= 0 && p.end > ps[std::size_t(ended)].end + 1000) {
                    windowEnd = k;
                    break;
                }
            }
        }
    }

    // Counters by class and kind, non-posted requests, time covered.
    std::uint64_t covered = 0;
    std::uint64_t previousEnd = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const PciePacket& p = ps[k];
        switch (p.packetClass) {
        case 1:
            ++c[0];
            ++c[std::size_t(PcieTlpCounter(p.fmtType))];
            if (PcieCarriesData(p.fmtType))
                ++c[48];
            if (p.kind == 1 || p.kind == 3)
                ++c[46];
            break;
        case 2:
            ++c[20];
            if (p.kind == 7)
                ++c[22];
            else if (p.kind == 8)
                ++c[23];
            else if (p.kind >= 15 && p.kind <= 28)
                ++c[std::size_t(24 + p.kind - 15)];
            else
                ++c[21];
            break;
        case 3:
            ++c[38];
            ++c[std::size_t(PcieOrderedSetCounter(p.kind))];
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
        const std::uint64_t S = p.start;
        const std::uint64_t E = p.end;
        const long o = otherPending[k];
        const std::uint64_t O = o < 0 ? std::numeric_limits<std::uint64_t>::max() : ps[std::size_t(o)].start;
        std::uint64_t N;
        if (previousEnd >= S)
            N = E - previousEnd;
        else if (S <= O)
            N = p.symbolTimes;
        else if (previousEnd >= O)
            N = E - previousEnd;
        else
            N = E - O + 1;
        covered += N;
        previousEnd = E;
    }

    // Acknowledge matching inside the window.
    struct Entry {
        std::uint16_t seq;
        std::size_t number;
        bool open;
    };
    std::vector<Entry> list[2];
    std::uint32_t acknowledged = 0;
    for (std::size_t k = windowStart; k < windowEnd; ++k) {
        const PciePacket& p = ps[k];
        if (PcieIsTlpOfList(p)) {
            list[p.link].push_back({p.sequence, k, true});
        } else if (PcieIsAckNak(p)) {
            const std::uint16_t ack = std::uint16_t(p.sequence & 0xFFF);
            bool equalTaken = false;
            for (Entry& e : list[1 - p.link]) {
                if (!e.open || !PcieSeqNotAbove(e.seq, ack))
                    continue;
                if (e.seq == ack) {
                    if (equalTaken)
                        continue;
                    equalTaken = true;
                }
                e.open = false;
                ++acknowledged;
            }
            auto& l = list[1 - p.link];
            std::erase_if(l, [](const Entry& e) { return !e.open; });
        }
    }
    c[47] = acknowledged;
    c[49] = std::uint32_t(covered);

    // Relations, inside the window.
    for (PciePacket& p : ps)
        p.linkDistance = p.splitForward = p.splitBackward = 0;
    for (std::size_t k = windowStart; k < windowEnd; ++k) {
        PciePacket& p = ps[k];
        if (PcieIsTlpOfList(p)) {
            for (std::size_t j = k + 1; j < windowEnd; ++j) {
                const PciePacket& a = ps[j];
                if (a.link == p.link || !PcieIsAckNak(a))
                    continue;
                const std::uint16_t d = std::uint16_t(((a.sequence & 0xFFF) - p.sequence) & 0xFFF);
                if (d <= 99) {
                    p.linkDistance = PcieDistance(k, j);
                    if (d != 0 && p.linkDistance)
                        p.linkDistance |= 0x8000;
                    break;
                }
            }
        } else if (PcieIsAckNak(p)) {
            const std::uint16_t ack = std::uint16_t(p.sequence & 0xFFF);
            long exact = -1;
            long near = -1;
            for (std::size_t j = k; j-- > windowStart;) {
                const PciePacket& t = ps[j];
                if (t.link == p.link || !PcieIsTlpOfList(t))
                    continue;
                const std::uint16_t d = std::uint16_t((ack - t.sequence) & 0xFFF);
                if (d == 0) {
                    exact = long(j);
                    break;
                }
                if (d <= 99 && near < 0)
                    near = long(j);
                if (k - j > 0x7FFF)
                    break;
            }
            const long target = exact >= 0 ? exact : near;
            if (target >= 0)
                p.linkDistance = PcieDistance(std::size_t(target), k);
        }
    }
    std::unordered_map<std::uint32_t, std::size_t> lastByTransaction;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> waiting;   // for their next completion
    for (std::size_t k = windowStart; k < windowEnd; ++k) {
        PciePacket& p = ps[k];
        if (p.packetClass != 1)
            continue;
        const bool completion = p.kind == 5 || p.kind == 6;
        const bool request = p.kind == 1 || p.kind == 3;
        if (!completion && !request)
            continue;
        if (completion) {
            auto it = lastByTransaction.find(p.transactionId);
            if (it != lastByTransaction.end())
                p.splitBackward = PcieDistance(it->second, k);
            auto w = waiting.find(p.transactionId);
            if (w != waiting.end()) {
                for (std::size_t j : w->second)
                    ps[j].splitForward = PcieDistance(j, k);
                w->second.clear();
            }
        }
        if (request || p.kind == 6)
            waiting[p.transactionId].push_back(k);
        lastByTransaction[p.transactionId] = k;
    }
}

} // namespace simdata
