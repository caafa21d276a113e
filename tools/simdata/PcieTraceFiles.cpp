// The two trace file forms of the 27x board's generated PCI Express traces.

#include "tools/simdata/PcieTraffic.h"

#include <algorithm>
#include <cstring>

namespace simdata {
namespace {

constexpr std::size_t kPcieFileHeader = 511;
constexpr std::size_t kPcieReplyAt = 177;
constexpr std::size_t kPcieRawHeader = 2400;

void PcieLe(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

void PcieAppendLe(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    out.resize(out.size() + std::size_t(bytes));
    PcieLe(out, out.size() - std::size_t(bytes), v, bytes);
}

// A SYSTEMTIME of the recorded run.
void PcieRunTime(std::vector<std::uint8_t>& out, std::size_t at, int second) {
    const int fields[8] = {2026, 12, 2, 15, 10, 30, second, 0};
    for (int i = 0; i < 8; ++i)
        PcieLe(out, at + std::size_t(2 * i), std::uint64_t(fields[i]), 2);
}

std::uint32_t PcieLaneMask(int width) {
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
}

} // namespace

std::vector<std::uint8_t> PcieTraceFileImage(const PcieTrace& trace) {
    const std::uint32_t n = std::uint32_t(trace.packets.size());
    std::vector<std::uint8_t> out(kPcieFileHeader, 0);
    std::memcpy(out.data(), "Veltramond 5.X V", 16);
    PcieLe(out, 17, 4, 4);
    PcieLe(out, 21, 1, 4);
    PcieLe(out, 25, kPcieFileHeader, 4);
    const std::uint64_t dataBytes = trace.PacketDataBytes();
    PcieLe(out, 29, dataBytes, 4);
    PcieRunTime(out, 33, 0);
    PcieRunTime(out, 49, 1);
    PcieLe(out, 65, 0, 4);
    PcieLe(out, 69, std::uint64_t(n) - 1, 4);
    PcieLe(out, 73, kPcieFileHeader, 4);
    PcieLe(out, 85, trace.triggerPacket, 4);
    PcieRunTime(out, 93, 0);
    std::memcpy(out.data() + 167, "5.40.000", 8);
    for (std::size_t at : {481u, 491u, 501u})
        out[at] = 0xFF;   // no voltage and temperature stamps

    // The board's trace header.
    const std::size_t h = kPcieReplyAt;
    PcieLe(out, h + 0, 4, 4);
    PcieLe(out, h + 4, dataBytes, 4);
    PcieLe(out, h + 8, n, 4);
    PcieLe(out, h + 12, trace.triggerPacket, 4);
    PcieLe(out, h + 16, n ? trace.packets[trace.triggerPacket].end : 0, 8);
    PcieLe(out, h + 24, 4000, 4);
    PcieLe(out, h + 28, 0, 4);
    PcieLe(out, h + 32, 1, 4);
    PcieLe(out, h + 36, 1, 4);
    PcieLe(out, h + 40, 0, 4);
    PcieLe(out, h + 44, std::uint64_t(trace.width), 4);
    for (std::size_t i = 0; i < 60; ++i)
        PcieLe(out, h + 48 + 4 * i, trace.census[i], 4);

    std::vector<std::uint32_t> offsets;
    offsets.reserve(n);
    for (const PciePacket& p : trace.packets) {
        offsets.push_back(std::uint32_t(out.size()));
        const auto r = p.FileRecord();
        out.insert(out.end(), r.begin(), r.end());
    }
    // Packet table (kind, class, direction; record offset; idle time),
    // then the link and split relations.
    for (std::uint32_t i = 0; i < n; ++i) {
        const PciePacket& p = trace.packets[i];
        PcieAppendLe(out, std::uint64_t(p.kind & 0xFF) | (std::uint64_t(p.packetClass & 0xF) << 8) |
                              (std::uint64_t(p.link & 1) << 12), 2);
        PcieAppendLe(out, offsets[i], 4);
        PcieAppendLe(out, 0, 4);
    }
    for (const PciePacket& p : trace.packets) {
        PcieAppendLe(out, p.linkDistance, 2);
        PcieAppendLe(out, p.splitForward, 2);
        PcieAppendLe(out, p.splitBackward, 2);
    }
    // Tail: empty packet column sets (5 views x 41 packet types).
    for (int i = 0; i < 5 * 41; ++i)
        PcieAppendLe(out, 0, 4);
    return out;
}

PcieLinkMemory PcieRawLinkMemory(const PcieTrace& trace, int link) {
    PcieLinkMemory m;
    const bool narrow = trace.width == 1;   // a x1 link uses the first half of each entry only
    std::vector<std::uint8_t>& mem = m.bytes;
    mem.assign(16, 0);   // the recorded range begins after the first entry
    std::size_t half = 2;   // next free half: entry * 2 + second
    std::uint64_t previousStamp = 0;
    std::uint64_t sum = 0;
    const PciePacket* last = nullptr;
    for (std::size_t i = 0; i < trace.packets.size(); ++i) {
        const PciePacket& p = trace.packets[i];
        if (p.link != link)
            continue;
        const bool odd = p.startLane == 4 && last && (half & 1);
        if (!odd)
            half = (half + 1) / 2 * 2;
        if (i == trace.triggerPacket && !odd && (half / 2) % 2) {
            half += 2;   // the trigger pointer counts in units of two entries
        }
        const std::size_t startWord = half;
        std::vector<std::uint8_t> packed;
        PackSymbols(p.symbols, packed);
        const std::size_t bytes = p.PackedBytes();
        packed.resize(std::max(packed.size(), bytes));
        for (std::size_t done = 0; done < bytes; done += 5) {
            if (narrow && (half & 1))
                ++half;
            const std::size_t entry = half / 2;
            if (mem.size() < 16 * (entry + 1))
                mem.resize(16 * (entry + 1), 0);
            std::uint8_t* e = mem.data() + 16 * entry;
            const std::size_t n = std::min<std::size_t>(5, bytes - done);
            std::memcpy(e + ((half & 1) ? 11 : 6), packed.data() + done, n);
            e[5] |= (half & 1) ? 0x80 : 0x40;
            if (half == startWord) {
                const std::uint32_t status = p.Status();
                e[3] = std::uint8_t(status);
                e[4] = std::uint8_t(status >> 8);
                e[5] = std::uint8_t((e[5] & 0xC0) | ((status >> 16) & 0x3F));
                if (!odd) {
                    const std::uint64_t gap = p.stamp - previousStamp;
                    e[0] = std::uint8_t(gap);
                    e[1] = std::uint8_t(gap >> 8);
                    e[2] = std::uint8_t(gap >> 16);
                    sum += gap & 0xFFFFFF;
                    previousStamp = p.stamp;
                }
            }
            ++half;
        }
        if (i == trace.triggerPacket) {
            m.triggered = true;
            m.triggerWord = std::uint32_t(startWord);
        }
        last = &p;
    }
    const std::size_t entries = (half + 1) / 2;
    std::size_t size = 16 * entries + 16;
    size = (size + 31) / 32 * 32;
    mem.resize(size, 0);
    m.newestStamp = sum;
    return m;
}

std::vector<std::uint8_t> PcieRawTraceImage(const PcieTrace& trace) {
    const PcieLinkMemory m0 = PcieRawLinkMemory(trace, 0);
    const PcieLinkMemory m1 = PcieRawLinkMemory(trace, 1);
    const std::uint32_t size0 = std::uint32_t(m0.bytes.size());
    const std::uint32_t size1 = std::uint32_t(m1.bytes.size());
    const std::uint32_t usable = std::max(size0, size1) - 32;
    std::vector<std::uint8_t> out(kPcieRawHeader, 0);
    std::memcpy(out.data(), "Raw Trace Memory", 16);
    PcieLe(out, 32, 3, 4);
    PcieLe(out, 36, 4, 4);
    PcieLe(out, 40, std::uint64_t(trace.width), 4);
    auto links = [&](std::size_t at, const PcieLinkMemory& m, std::uint32_t size) {
        PcieLe(out, at + 0, size / 32, 4);
        PcieLe(out, at + 4, 0, 4);
        PcieLe(out, at + 8, m.triggerWord / 4, 4);
        PcieLe(out, at + 12, m.triggered ? 1 : 0, 4);
        PcieLe(out, at + 16, m.newestStamp, 8);
        PcieLe(out, at + 24, size, 4);
    };
    links(48, m1, size1);
    links(76, m0, size0);
    PcieLe(out, 104, 2144, 4);
    PcieLe(out, 108, 65536, 4);
    PcieLe(out, 112, 2ull * usable, 4);
    PcieLe(out, 116, 0, 4);
    PcieLe(out, 120, 0, 4);
    PcieLe(out, 124, size1, 4);
    PcieLe(out, 128, size0, 4);
    auto control = [&](std::size_t at, const PcieLinkMemory& m, std::uint32_t size) {
        PcieLe(out, at + 8, (m.triggerWord / 4) | (m.triggered ? 0x80000000u : 0u), 4);
        PcieLe(out, at + 12, size / 32, 4);
        PcieLe(out, at + 32, m.newestStamp & 0xFFFFFFFFu, 4);
        PcieLe(out, at + 36, (m.newestStamp >> 32) & 0xFFFF, 4);
    };
    control(256, m0, size0);
    control(304, m1, size1);
    for (std::size_t at : {352u, 1376u}) {
        PcieLe(out, at + 32, 1, 4);   // link option 1: the scrambler of the trace
        PcieLe(out, at + 56, PcieLaneMask(trace.width), 4);
    }
    out.insert(out.end(), m0.bytes.begin(), m0.bytes.end());
    out.insert(out.end(), m1.bytes.begin(), m1.bytes.end());
    return out;
}

} // namespace simdata
