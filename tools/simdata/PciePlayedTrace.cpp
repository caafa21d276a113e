// The trace the simulated 27x board serves of one of its recorded traces at
// the depth a setup asks, worked out from the recorded packets alone (the
// board's loader is not used): the packets from the one that puts the
// recorded trigger where the setup's trigger lies, the recording played
// again after its end as often as the depth takes, each pass later by the
// recording's span and numbered on, with its CRCs made anew.
#include "tools/simdata/PcieTraffic.h"

#include "model/pcie/PcieCrc.h"

#include <algorithm>

namespace simdata {
namespace {

// The data byte of symbol k replaced, its K flag and disparity mark kept.
void SetData(PciePacket& p, std::size_t k, std::uint32_t b) {
    p.symbols[k] = std::uint16_t((p.symbols[k] & 0x300) | (b & 0xFF));
}

std::uint32_t DataOf(const PciePacket& p, std::size_t k) { return p.symbols[k] & 0xFF; }

// The symbols of a packet packed behind a 10-byte record head, as the CRCs read them.
std::vector<std::uint8_t> RecordOf(const PciePacket& p) {
    std::vector<std::uint8_t> r(10, 0);
    PackSymbols(p.symbols, r);
    r.resize(r.size() + 4, 0);
    return r;
}

// Renumbers a TLP by tlpStep, an Ack or Nak by ackStep.
void Renumber(PciePacket& p, std::uint32_t tlpStep, std::uint32_t ackStep) {
    const std::size_t length = p.symbols.size() - (p.pad ? 4 : 0);   // up to END
    if (p.packetClass == 1) {
        const std::uint32_t seq = (p.sequence + tlpStep) & 0xFFF;
        SetData(p, 1, (DataOf(p, 1) & 0xF0) | (seq >> 8));
        SetData(p, 2, seq & 0xFF);
        p.sequence = std::uint16_t(seq);
        const auto record = RecordOf(p);
        const std::uint32_t lcrc = pcie::CalcTlpCrc32(record.data(), record.size(), 90, std::uint32_t(length - 6), false);
        for (std::size_t i = 0; i < 4; ++i)
            SetData(p, length - 5 + i, lcrc >> (24 - 8 * i));
    } else if (p.packetClass == 2 && (p.kind == 7 || p.kind == 8)) {
        const std::uint32_t seq = (std::uint32_t(p.sequence & 0xFFF) + ackStep) & 0xFFF;
        SetData(p, 3, (DataOf(p, 3) & 0xF0) | (seq >> 8));
        SetData(p, 4, seq & 0xFF);
        p.sequence = std::uint16_t((DataOf(p, 3) << 8) | DataOf(p, 4));
        const auto record = RecordOf(p);
        const std::uint16_t crc = pcie::CalcDllpCrc16(record.data(), record.size(), 90, 4);
        SetData(p, 5, crc >> 8);
        SetData(p, 6, crc & 0xFF);
    }
}

} // namespace

std::uint32_t PcieMemoryEntries(const PciePacket& p, int width) {
    const std::uint32_t bytes = p.PackedBytes();
    return width == 1 ? (bytes + 4) / 5 : (bytes + 9) / 10;
}

PcieTrace PlayPcieTrace(const PcieTrace& recorded, std::uint32_t depth, std::uint32_t post) {
    PcieTrace out;
    out.width = recorded.width;
    out.trigger = recorded.trigger;
    const std::int64_t n = std::int64_t(recorded.packets.size());
    if (n == 0 || depth == 0)
        return recorded;
    post = std::min(post, depth);
    auto at = [&](std::int64_t g) -> const PciePacket& { return recorded.packets[std::size_t(((g % n) + n) % n)]; };
    auto passOf = [&](std::int64_t g) { return g >= 0 ? g / n : -((-g + n - 1) / n); };

    // Half the depth per direction, in 16-byte entries; before the trigger its share.
    const std::uint64_t whole = std::max<std::uint64_t>(1, depth / 32);
    const std::uint64_t before = (std::uint64_t(depth) - post) / 32;
    const std::int64_t trigger = std::int64_t(recorded.triggerPacket);
    std::uint64_t used[2] = {0, 0};
    std::int64_t first = trigger;
    for (std::int64_t g = trigger - 1;; --g) {
        const PciePacket& p = at(g);
        const std::uint32_t e = PcieMemoryEntries(p, recorded.width);
        if (used[p.link] + e > before)
            break;
        used[p.link] += e;
        first = g;
    }
    used[0] = used[1] = 0;
    std::int64_t end = first;
    for (;; ++end) {
        const PciePacket& p = at(end);
        const std::uint32_t e = PcieMemoryEntries(p, recorded.width);
        if (used[p.link] + e > whole)
            break;
        used[p.link] += e;
    }

    // A pass lies the stamps' span and 16 x 133 ticks later: a whole number
    // of 125 symbol times.
    std::uint64_t lowest = recorded.packets[0].stamp, highest = lowest;
    for (const PciePacket& p : recorded.packets) {
        lowest = std::min(lowest, p.stamp);
        highest = std::max(highest, p.stamp);
    }
    const std::uint64_t units = (highest - lowest) / 133 + 16;   // of 133 ticks = 125 symbol times
    std::uint32_t step[2] = {0, 0};
    for (int l = 0; l < 2; ++l) {
        const PciePacket* firstTlp = nullptr;
        const PciePacket* lastTlp = nullptr;
        for (const PciePacket& p : recorded.packets)
            if (p.link == l && p.packetClass == 1) {
                if (!firstTlp)
                    firstTlp = &p;
                lastTlp = &p;
            }
        step[l] = firstTlp ? (std::uint32_t(lastTlp->sequence) - firstTlp->sequence + 1) & 0xFFF : 0;
    }
    const std::int64_t firstPass = passOf(first);
    // Time begins at the played packets' earliest stamp, taken down to a
    // multiple of 133 ticks (a whole 125 symbol times).
    const std::uint64_t base = lowest / 133;
    std::uint64_t origin = UINT64_MAX;
    for (std::int64_t g = first; g < end; ++g)
        origin = std::min(origin, at(g).stamp / 133 - base + std::uint64_t(passOf(g) - firstPass) * units);
    for (std::int64_t g = first; g < end; ++g) {
        PciePacket p = at(g);
        const std::uint64_t pass = std::uint64_t(passOf(g) - firstPass);
        const std::int64_t shift = std::int64_t(pass * units) - std::int64_t(base) - std::int64_t(origin);
        p.start = std::uint64_t(std::int64_t(p.start) + 125 * shift);
        p.end = std::uint64_t(std::int64_t(p.end) + 125 * shift);
        p.stamp = std::uint64_t(std::int64_t(p.stamp) + 133 * shift);
        if (pass > 0)
            Renumber(p, std::uint32_t((pass & 0xFFF) * step[p.link]), std::uint32_t((pass & 0xFFF) * step[1 - p.link]));
        out.packets.push_back(std::move(p));
    }
    // Without the trigger packet the board takes the last packet for it.
    out.triggerPacket = std::uint32_t(trigger < end ? trigger - first : end - first - 1);
    ComputePcieIndexResults(out);
    return out;
}

} // namespace simdata
