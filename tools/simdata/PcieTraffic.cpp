#include "tools/simdata/PcieTraffic.h"

#include "model/LaneCodes.h"
#include "model/pcie/PciePacket.h"
#include "model/pcie/PcieCrc.h"
#include "plugins/simulator/xmc/XmcPacketKinds.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <optional>
#include <stdexcept>

namespace simdata {
namespace {

// Nine-bit symbol values.
constexpr std::uint16_t kPcieCom = 0x1BC;
constexpr std::uint16_t kPcieSkp = 0x11C;
constexpr std::uint16_t kPcieFts = 0x13C;
constexpr std::uint16_t kPcieIdl = 0x17C;
constexpr std::uint16_t kPcieStp = 0x1FB;
constexpr std::uint16_t kPcieSdp = 0x15C;
constexpr std::uint16_t kPcieEnd = 0x1FD;
constexpr std::uint16_t kPciePad = 0x1F7;
constexpr std::uint16_t kPcieLinkUp = 0x101;
constexpr std::uint16_t kPcieLinkDown = 0x102;

constexpr int kPcieScrambler = 1;            // the model's sequence of the link
constexpr std::uint32_t kPcieSkpBefore = 1000;   // highest position a packet may reach

// Deterministic pseudo-random numbers of one script.
class PcieRandom {
public:
    explicit PcieRandom(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    std::uint32_t Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(state_ >> 33);
    }
    std::uint32_t Below(std::uint32_t n) { return n ? Next() % n : 0; }
    bool Chance(std::uint32_t percent) { return Below(100) < percent; }

private:
    std::uint64_t state_;
};

// Minimal tick count whose symbol time is t.
std::uint64_t PcieTicksOf(std::uint64_t t) {
    if (t == 0)
        return 0;
    return (133 * t - 66 + 124) / 125;
}

std::vector<std::uint8_t> PcieRecordOf(const std::vector<std::uint16_t>& symbols) {
    std::vector<std::uint8_t> record(10, 0);
    PackSymbols(symbols, record);
    return record;
}

// A TLP: header bytes (12 or 16, TD bit set by the caller), payload bytes.
PciePacket PcieTlp(std::uint16_t seq, const std::vector<std::uint8_t>& header,
                   const std::vector<std::uint8_t>& data, int modelType) {
    const bool digest = (header[2] & 0x80) != 0;
    std::vector<std::uint16_t> s;
    s.push_back(kPcieStp);
    s.push_back(std::uint16_t((seq >> 8) & 0x0F));
    s.push_back(std::uint16_t(seq & 0xFF));
    for (std::uint8_t b : header)
        s.push_back(b);
    for (std::uint8_t b : data)
        s.push_back(b);
    const std::uint32_t covered = std::uint32_t(header.size() + data.size());
    if (digest) {
        const auto record = PcieRecordOf(s);
        const std::uint32_t ecrc = pcie::CalcTlpCrc32(record.data(), record.size(), 110, covered, true);
        for (int i = 3; i >= 0; --i)
            s.push_back(std::uint16_t((ecrc >> (8 * i)) & 0xFF));
    }
    {
        const auto record = PcieRecordOf(s);
        const std::uint32_t lcrc =
            pcie::CalcTlpCrc32(record.data(), record.size(), 90, std::uint32_t(s.size() - 1), false);
        for (int i = 3; i >= 0; --i)
            s.push_back(std::uint16_t((lcrc >> (8 * i)) & 0xFF));
    }
    s.push_back(kPcieEnd);

    PciePacket p;
    p.symbols = std::move(s);
    p.packetClass = 1;
    p.fmtType = std::uint8_t(header[0] & 0x7F);
    p.sequence = std::uint16_t(seq & 0xFFF);
    const std::uint32_t lengthField = (std::uint32_t(header[2] & 3) << 8) | header[3];
    std::uint32_t byteCount = 0;
    if (p.fmtType == 0x0A || p.fmtType == 0x0B || p.fmtType == 0x4A || p.fmtType == 0x4B) {
        byteCount = (std::uint32_t(header[6] & 0x0F) << 8) | header[7];
        p.transactionId = (std::uint32_t(header[8]) << 16) | (std::uint32_t(header[9]) << 8) | header[10];
    } else {
        p.transactionId = (std::uint32_t(header[4]) << 16) | (std::uint32_t(header[5]) << 8) | header[6];
    }
    p.kind = XmcTlpKind(p.fmtType, byteCount, lengthField);
    p.modelType = modelType;
    p.modelLength = std::uint32_t(p.symbols.size());
    return p;
}

PciePacket PcieDllp(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, int modelType) {
    std::vector<std::uint16_t> s = {kPcieSdp, b0, b1, b2, b3};
    const auto record = PcieRecordOf(s);
    const std::uint16_t crc = pcie::CalcDllpCrc16(record.data(), record.size(), 90, 4);
    s.push_back(std::uint16_t(crc >> 8));
    s.push_back(std::uint16_t(crc & 0xFF));
    s.push_back(kPcieEnd);
    PciePacket p;
    p.symbols = std::move(s);
    p.packetClass = 2;
    p.kind = XmcDllpKind(b0);
    p.sequence = std::uint16_t((std::uint16_t(b2) << 8) | b3);
    p.modelType = modelType;
    p.modelLength = 8;
    return p;
}

enum class PcieOs { Skp, Fts, Eios, Ts1, Ts2 };

// An ordered set on every lane of a link of width w.
PciePacket PcieOrderedSet(PcieOs kind, int w) {
    std::vector<std::uint16_t> lane;
    PciePacket p;
    p.packetClass = 3;
    switch (kind) {
    case PcieOs::Skp: lane = {kPcieCom, kPcieSkp, kPcieSkp, kPcieSkp}; p.kind = 9; break;
    case PcieOs::Eios: lane = {kPcieCom, kPcieIdl, kPcieIdl, kPcieIdl}; p.kind = 10; break;
    case PcieOs::Fts: lane = {kPcieCom, kPcieFts, kPcieFts, kPcieFts}; p.kind = 11; break;
    case PcieOs::Ts1:
    case PcieOs::Ts2: {
        // COM, link number (PAD: not yet assigned), lane number, N_FTS,
        // data rate, training control, ten identifiers D10.2 or D5.2.
        lane = {kPcieCom, kPciePad, 0, 0x20, 0x02, 0x00};
        const std::uint16_t id = kind == PcieOs::Ts1 ? 0x4A : 0x45;
        lane.insert(lane.end(), 10, id);
        p.kind = kind == PcieOs::Ts1 ? 13 : 14;
        break;
    }
    }
    for (std::size_t j = 0; j < lane.size(); ++j)
        for (int l = 0; l < w; ++l)
            p.symbols.push_back(j == 2 && lane.size() == 16 ? std::uint16_t(l) : lane[j]);
    p.modelType = lane.size() == 16 ? pcie::kTypePlpTraining : pcie::kTypePlpShort;
    p.modelLength = std::uint32_t(p.symbols.size());
    return p;
}

PciePacket PcieLinkEvent(bool up) {
    PciePacket p;
    const std::uint16_t v = up ? kPcieLinkUp : kPcieLinkDown;
    p.symbols = {v, v, v, v};
    p.packetClass = 4;
    p.kind = up ? 29 : 30;
    p.modelType = pcie::kTypeLinkChange;
    p.modelLength = 0;
    return p;
}

void PcieHeaderDw0(std::vector<std::uint8_t>& h, std::uint8_t fmtType, std::uint32_t length, bool digest) {
    h[0] = fmtType;
    h[1] = 0;
    h[2] = std::uint8_t((digest ? 0x80 : 0) | ((length >> 8) & 3));
    h[3] = std::uint8_t(length & 0xFF);
}

void PcieBigEndian(std::vector<std::uint8_t>& h, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        h[at + i] = std::uint8_t(v >> (24 - 8 * i));
}

// One direction of the link while the script places its packets.
struct PcieLinkState {
    int link = 0;
    std::uint64_t slot = 0;            // next free lane slot: time * width + lane
    std::uint64_t lastCom = 0;         // symbol time of the last COM
    bool lastComSkp = false;
    long pending = -1;                 // x8: packet that ends on lane 3, not yet padded
    std::vector<PciePacket> sent;      // in link order
    std::vector<std::uint64_t> firstSlot;   // per sent packet
    std::uint16_t nextSeq = 0;
    // TLPs sent and not yet acknowledged by the other link: (seq, packet).
    std::deque<PciePacket> unacked;
    std::uint16_t lastReceived = 0;    // sequence of the last TLP received from the other link
    bool received = false;
    std::uint32_t receivedSinceAck = 0;
    std::uint8_t tag = 0;
};

class PcieScript {
public:
    explicit PcieScript(const PcieTrafficOptions& o)
        : w_(o.width == 1 || o.width == 8 ? o.width : 4), odd_(o.oddStarts && w_ == 8), naks_(o.naks), flowControlShare_(std::min<std::uint32_t>(o.flowControlShare, 100)),
          rng_(o.seed + 77u * unsigned(o.trigger)) {
        links_[0].link = 0;
        links_[1].link = 1;
        // Start just below the wrap so that sequence numbers wrap in the trace.
        links_[0].nextSeq = std::uint16_t(4096 - 40 - rng_.Below(40));
        links_[1].nextSeq = std::uint16_t(4096 - 30 - rng_.Below(40));
    }

    int Width() const { return w_; }
    std::uint64_t Now() const { return now_; }
    PcieLinkState& Link(int l) { return links_[l]; }
    std::size_t Count() const { return links_[0].sent.size() + links_[1].sent.size(); }

    std::uint64_t TimeOf(const PcieLinkState& L) const { return (L.slot + std::uint64_t(w_) - 1) / std::uint64_t(w_); }

    std::uint32_t Position(const PcieLinkState& L, std::uint64_t t) const {
        const std::uint64_t skip = L.lastComSkp ? 3 : 0;
        if (t < L.lastCom + skip)
            return 0;
        return std::uint32_t(std::min<std::uint64_t>(t - L.lastCom - skip, 0xFFFFFFFFu));
    }

    std::uint32_t SymbolTimes(const PciePacket& p, int startLane) const {
        const std::uint32_t len = p.Length();
        std::uint32_t n = len / std::uint32_t(w_);
        if ((p.packetClass == 1 || p.packetClass == 2) && (len % std::uint32_t(w_) != 0 || (w_ == 8 && startLane == 4)))
            ++n;
        return n;
    }

    void Pad(PcieLinkState& L) {
        if (L.pending < 0)
            return;
        PciePacket& p = L.sent[std::size_t(L.pending)];
        p.symbols.insert(p.symbols.end(), 4, kPciePad);
        p.pad = true;
        L.slot += 4;
        L.pending = -1;
    }

    // Places a packet on a link no earlier than symbol time earliest.
    void Send(int link, PciePacket p, std::uint64_t earliest) {
        PcieLinkState& L = links_[link];
        const bool os = p.packetClass == 3;
        const bool event = p.packetClass == 4;
        if (L.pending >= 0) {
            const std::uint64_t t = L.slot / std::uint64_t(w_);
            const bool odd = odd_ && link == 0 && !os && !event && earliest <= t &&
                             Position(L, t) + SymbolTimes(p, 4) < kPcieSkpBefore;
            if (odd) {
                L.pending = -1;
                Place(L, std::move(p), L.slot);
                return;
            }
            Pad(L);
        }
        std::uint64_t t0 = std::max(TimeOf(L), earliest);
        if (!os && Position(L, t0) + SymbolTimes(p, 0) >= kPcieSkpBefore) {
            const std::uint64_t ts = std::max(TimeOf(L), t0 >= 8 ? t0 - 8 : 0);
            Place(L, PcieOrderedSet(PcieOs::Skp, w_), ts * std::uint64_t(w_));
            t0 = std::max(t0, TimeOf(L));
        }
        Place(L, std::move(p), t0 * std::uint64_t(w_));
    }

    void Place(PcieLinkState& L, PciePacket p, std::uint64_t slot) {
        const std::uint64_t t = slot / std::uint64_t(w_);
        p.link = L.link;
        p.startLane = int(slot % std::uint64_t(w_));
        p.start = t;
        if (p.packetClass == 3) {
            L.lastCom = t;
            L.lastComSkp = p.kind == 9;
            p.position = 0;
        } else {
            p.position = std::uint16_t(Position(L, t));
        }
        const std::uint64_t endSlot = slot + p.Length();
        L.slot = endSlot;
        const bool framed = p.packetClass == 1 || p.packetClass == 2;
        if (w_ == 8 && endSlot % 8 == 4) {
            if (framed)
                L.pending = long(L.sent.size());
            else
                L.slot = endSlot + 4;   // a link event leaves lanes 4-7 idle
        }
        L.firstSlot.push_back(slot);
        L.sent.push_back(std::move(p));
    }

    // The rest of the script works on these.
    std::uint64_t now_ = 0;
    int w_;
    bool odd_;
    bool naks_;
    std::uint32_t flowControlShare_;
    PcieRandom rng_;
    PcieLinkState links_[2];
};

// Running disparity and scrambling of one link, lane by lane, over the
// packets as placed and the logical idle between them.
void PcieEncodeLanes(PcieLinkState& L, int w) {
    const auto table = lanecodes::CodeGroupTable();
    // Ordered-set starts of this link, in time order, to know each symbol
    // time's scrambler position.
    std::vector<std::pair<std::uint64_t, bool>> coms;
    for (const PciePacket& p : L.sent)
        if (p.packetClass == 3)
            coms.emplace_back(p.start, p.kind == 9);
    auto positionAt = [&](std::uint64_t t) -> unsigned {
        auto it = std::upper_bound(coms.begin(), coms.end(), std::make_pair(t, true));
        if (it == coms.begin())
            return unsigned(t + 1);
        --it;
        const std::uint64_t skip = it->second ? 3 : 0;
        return t < it->first + skip ? 0u : unsigned(t - it->first - skip);
    };
    std::vector<int> rd(std::size_t(w), 0);
    std::vector<std::int64_t> last(std::size_t(w), -1);
    auto encode = [&](int lane, std::uint32_t sent, bool control) {
        const std::uint16_t cg = table[sent | (control ? 0x100u : 0u) | (rd[std::size_t(lane)] ? 0x200u : 0u)];
        if (cg == 0)
            throw std::logic_error("pcie traffic: symbol without a code group");
        if (std::popcount(unsigned(cg)) != 5)
            rd[std::size_t(lane)] ^= 1;
    };
    for (std::size_t i = 0; i < L.sent.size(); ++i) {
        PciePacket& p = L.sent[i];
        const std::uint64_t first = L.firstSlot[i];
        for (std::size_t k = 0; k < p.symbols.size(); ++k) {
            const std::uint64_t u = first + k;
            const int lane = int(u % std::uint64_t(w));
            const std::int64_t t = std::int64_t(u / std::uint64_t(w));
            for (std::int64_t idle = last[std::size_t(lane)] + 1; idle < t; ++idle)
                encode(lane, lanecodes::ScramblingByte(kPcieScrambler, positionAt(std::uint64_t(idle))), false);
            last[std::size_t(lane)] = t;
            std::uint16_t& s = p.symbols[k];
            s &= 0x1FF;
            const std::uint16_t disparity = std::uint16_t(rd[std::size_t(lane)] << 9);
            if (p.packetClass == 4) {
                s |= disparity;   // a recorder's mark, not a line symbol
                continue;
            }
            const bool control = (s & 0x100) != 0;
            std::uint32_t sent = s & 0xFF;
            if (!control && p.packetClass != 3)
                sent ^= lanecodes::ScramblingByte(kPcieScrambler, positionAt(std::uint64_t(t)));
            s |= disparity;
            encode(lane, sent, control);
        }
    }
}


// Writes the transactions of the script.
class PcieTrafficWriter {
public:
    PcieTrafficWriter(PcieScript& s, std::uint32_t target) : s_(s), target_(target) {}

    void Run() {
        Train(0);
        for (int l = 0; l < 2; ++l)
            for (std::uint8_t t : {0x40, 0x50, 0x60, 0xC0, 0xD0, 0xE0})
                Dllp(l, t, 0x01, 0x00, 0x40, s_.Now() + 4);
        Advance(20);
        bool retrained = false;
        bool l0s = false;
        bool power = false;
        while (s_.Count() < target_) {
            const std::size_t n = s_.Count();
            if (!retrained && n > target_ * 6 / 10) {
                retrained = true;
                FlushAcks();
                Advance(30);
                for (int l = 0; l < 2; ++l)
                    s_.Send(l, PcieOrderedSet(PcieOs::Eios, s_.w_), s_.Now());
                for (int l = 0; l < 2; ++l)
                    s_.Send(l, PcieLinkEvent(false), s_.Now() + 20);
                Advance(60);
                Train(1);
                continue;
            }
            if (!l0s && n > target_ * 3 / 10) {
                l0s = true;
                FlushAcks();
                s_.Send(0, PcieOrderedSet(PcieOs::Eios, s_.w_), s_.Now() + 10);
                Advance(80);
                for (int i = 0; i < 4; ++i)
                    s_.Send(0, PcieOrderedSet(PcieOs::Fts, s_.w_), s_.Now());
                s_.Send(0, PcieOrderedSet(PcieOs::Skp, s_.w_), s_.Now());
                continue;
            }
            if (!power && n > target_ * 8 / 10) {
                power = true;
                Dllp(1, 0x23, 0, 0, 0, s_.Now());   // active state L1 request
                Dllp(0, 0x24, 0, 0, 0, s_.Now() + 30);
                Dllp(1, 0x20, 0, 0, 0, s_.Now() + 60);
                Dllp(1, 0x21, 0, 0, 0, s_.Now() + 90);
                Dllp(0, 0x30, 0x12, 0x34, 0x56, s_.Now() + 100);   // vendor specific
                Advance(120);
                continue;
            }
            Step();
        }
        FlushAcks();
        for (int l = 0; l < 2; ++l)
            Dllp(l, 0x80, 0x02, 0x00, 0x80, s_.Now() + 10);
        for (int l = 0; l < 2; ++l)
            s_.Pad(s_.Link(l));
    }

private:
    void Advance(std::uint64_t d) { s_.now_ += d; }

    void Train(int second) {
        const std::uint64_t t = s_.Now();
        for (int l = 0; l < 2; ++l) {
            for (int i = 0; i < 4; ++i)
                s_.Send(l, PcieOrderedSet(PcieOs::Ts1, s_.w_), t + std::uint64_t(l) * 3);
            for (int i = 0; i < 4; ++i)
                s_.Send(l, PcieOrderedSet(PcieOs::Ts2, s_.w_), t);
            s_.Send(l, PcieLinkEvent(true), t);
        }
        s_.now_ = std::max(s_.TimeOf(s_.Link(0)), s_.TimeOf(s_.Link(1)));
        (void)second;
    }

    void Dllp(int link, std::uint8_t type, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint64_t at) {
        const int modelType = (type == 0x00 || type == 0x10) ? pcie::kTypeDllpAckNak
                              : (type == 0x20 || type == 0x21 || type == 0x23 || type == 0x24) ? pcie::kTypeDllpPower
                              : type == 0x30 ? pcie::kTypeDllpVendor
                                             : pcie::kTypeDllpFlowControl;
        s_.Send(link, PcieDllp(type, b1, b2, b3, modelType), at);
    }

    // Acknowledges what the other link has sent to this one.
    void Ack(int link, std::uint64_t at) {
        PcieLinkState& L = s_.Link(link);
        PcieLinkState& T = s_.Link(1 - link);
        if (!L.received)
            return;
        const std::uint16_t seq = L.lastReceived;
        Dllp(link, 0x00, 0, std::uint8_t((seq >> 8) & 0x0F), std::uint8_t(seq & 0xFF), at);
        while (!T.unacked.empty() && std::uint16_t((seq - T.unacked.front().sequence) & 0xFFF) < 2048)
            T.unacked.pop_front();
        L.receivedSinceAck = 0;
    }

    // A Nak for the newest TLP received: the other link sends it again.
    void Nak(int link, std::uint64_t at) {
        PcieLinkState& L = s_.Link(link);
        PcieLinkState& T = s_.Link(1 - link);
        if (!L.received || T.unacked.empty())
            return;
        const std::uint16_t good = std::uint16_t((L.lastReceived - 1) & 0xFFF);
        Dllp(link, 0x10, 0, std::uint8_t((good >> 8) & 0x0F), std::uint8_t(good & 0xFF), at);
        while (!T.unacked.empty() && std::uint16_t((good - T.unacked.front().sequence) & 0xFFF) < 2048)
            T.unacked.pop_front();
        const std::uint64_t replayAt = s_.TimeOf(L) + 8;
        for (const PciePacket& p : T.unacked) {
            PciePacket copy;
            copy.symbols = p.symbols;
            copy.packetClass = p.packetClass;
            copy.kind = p.kind;
            copy.fmtType = p.fmtType;
            copy.sequence = p.sequence;
            copy.transactionId = p.transactionId;
            copy.modelType = p.modelType;
            copy.modelLength = p.modelLength;
            for (auto& v : copy.symbols)
                v &= 0x1FF;
            s_.Send(1 - link, std::move(copy), replayAt);
        }
        L.receivedSinceAck = std::uint32_t(T.unacked.size());
    }

    void FlushAcks() {
        for (int l = 0; l < 2; ++l)
            if (s_.Link(1 - l).unacked.size())
                Ack(l, s_.TimeOf(s_.Link(1 - l)) + 6);
    }

    // Sends a TLP and lets the receiver acknowledge now and then.
    std::uint64_t Tlp(int link, const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& data,
                      int modelType, std::uint64_t at) {
        PcieLinkState& L = s_.Link(link);
        PciePacket p = PcieTlp(L.nextSeq, header, data, modelType);
        L.nextSeq = std::uint16_t((L.nextSeq + 1) & 0xFFF);
        L.unacked.push_back(p);
        s_.Send(link, std::move(p), at);
        const std::uint64_t end = s_.TimeOf(L);
        PcieLinkState& R = s_.Link(1 - link);
        R.lastReceived = L.sent.back().sequence;
        R.received = true;
        ++R.receivedSinceAck;
        if (R.receivedSinceAck >= 3 || s_.rng_.Chance(25)) {
            // The draw is made either way, so that the traffic around stays the same.
            if (s_.rng_.Chance(4) && s_.naks_)
                Nak(1 - link, end + 12);
            else
                Ack(1 - link, end + 10 + s_.rng_.Below(30));
        }
        return end;
    }

    std::vector<std::uint8_t> Payload(std::uint32_t dws) {
        std::vector<std::uint8_t> d(std::size_t(dws) * 4);
        for (auto& b : d)
            b = std::uint8_t(s_.rng_.Next());
        return d;
    }

    std::uint16_t Requester(int link) const { return link == 0 ? 0x0000 : 0x0100; }

    // A request header; fmtType gives 3 or 4 double words.
    std::vector<std::uint8_t> Request(int link, std::uint8_t fmtType, std::uint32_t length, std::uint8_t tag,
                                      std::uint64_t address, std::uint8_t byteEnables, bool digest) {
        const bool four = (fmtType & 0x20) != 0;
        std::vector<std::uint8_t> h(four ? 16 : 12, 0);
        PcieHeaderDw0(h, fmtType, length, digest);
        const std::uint16_t rid = Requester(link);
        h[4] = std::uint8_t(rid >> 8);
        h[5] = std::uint8_t(rid);
        h[6] = tag;
        h[7] = byteEnables;
        if (four) {
            PcieBigEndian(h, 8, std::uint32_t(address >> 32));
            PcieBigEndian(h, 12, std::uint32_t(address) & ~3u);
        } else {
            PcieBigEndian(h, 8, std::uint32_t(address) & ~3u);
        }
        return h;
    }

    std::vector<std::uint8_t> Completion(int link, std::uint8_t fmtType, std::uint32_t length, std::uint32_t byteCount,
                                         std::uint32_t transaction, std::uint8_t lowAddress) {
        std::vector<std::uint8_t> h(12, 0);
        PcieHeaderDw0(h, fmtType, length, false);
        const std::uint16_t cid = Requester(link);   // the sender completes
        h[4] = std::uint8_t(cid >> 8);
        h[5] = std::uint8_t(cid);
        h[6] = std::uint8_t((byteCount >> 8) & 0x0F);
        h[7] = std::uint8_t(byteCount);
        h[8] = std::uint8_t(transaction >> 16);
        h[9] = std::uint8_t(transaction >> 8);
        h[10] = std::uint8_t(transaction);
        h[11] = std::uint8_t(lowAddress & 0x7F);
        return h;
    }

    // The identifier registers (0, and 2Ch of the subsystem) of the function 0
    // on the buses the configuration requests go to, as the PCI ID list names
    // them: an 82574L on bus 1, an I211 on bus 2 (both Intel network
    // controllers). Other registers read back random data.
    static std::optional<std::uint32_t> ConfigId(std::uint8_t bus, std::uint32_t reg) {
        if (reg != 0x00 && reg != 0x2C)
            return std::nullopt;
        if (bus == 1)
            return 0x10D38086u;
        if (bus == 2)
            return 0x15398086u;
        return std::nullopt;
    }

    // Completes a request of `dws` double words, in one or two parts; a
    // one-doubleword completion can carry `data` (little-endian, as on the link).
    void Complete(int link, std::uint8_t fmtType, std::uint32_t dws, std::uint32_t transaction, std::uint64_t at,
                  std::optional<std::uint32_t> data = std::nullopt) {
        if (dws == 0) {
            Tlp(link, Completion(link, fmtType, 0, 4, transaction, 0), {}, pcie::kTypeCpl, at);
            return;
        }
        std::uint32_t left = dws;
        std::uint64_t t = at;
        const bool split = dws >= 4 && s_.rng_.Chance(40);
        while (left) {
            const std::uint32_t part = split && left == dws ? dws / 2 : left;
            std::vector<std::uint8_t> payload = Payload(part);   // drawn always: the rest of the traffic stays
            if (data && part == 1)
                for (int b = 0; b < 4; ++b)
                    payload[std::size_t(b)] = std::uint8_t(*data >> (8 * b));
            t = Tlp(link, Completion(link, fmtType, part, left * 4, transaction, 0), payload, pcie::kTypeCplData, t + 4);
            left -= part;
        }
    }

    std::uint8_t NextTag(int link) {
        PcieLinkState& L = s_.Link(link);
        L.tag = std::uint8_t((L.tag + 1) & 0x1F);
        return L.tag;
    }

    std::uint32_t TransactionOf(int link, std::uint8_t tag) const {
        return (std::uint32_t(Requester(link)) << 8) | tag;
    }

    void Step() {
        const std::uint64_t now = s_.Now();
        if (s_.flowControlShare_ && s_.rng_.Below(100) < s_.flowControlShare_) {
            static const std::uint8_t types[] = {0x80, 0x90, 0xA0};
            const int link = int(s_.rng_.Below(2));
            Dllp(link, types[s_.rng_.Below(3)], 0x01, std::uint8_t(s_.rng_.Below(16)), std::uint8_t(s_.rng_.Next()), now);
            Advance(4 + s_.rng_.Below(16));
            return;
        }
        const std::uint32_t r = s_.rng_.Below(100);
        const bool digest = s_.rng_.Chance(15);
        if (r < 22) {   // memory read, 32 or 64 bit, downstream or upstream
            const int link = s_.rng_.Chance(70) ? 0 : 1;
            const bool wide = s_.rng_.Chance(30);
            const std::uint32_t dws = 1 + s_.rng_.Below(8);
            const std::uint8_t tag = NextTag(link);
            const std::uint64_t address = wide ? 0x0000000123450000ull + 64ull * s_.rng_.Below(64)
                                               : 0xF0000000ull + 64ull * s_.rng_.Below(1024);
            const std::uint64_t end = Tlp(link, Request(link, wide ? 0x20 : 0x00, dws, tag, address,
                                                        dws > 1 ? 0xFF : 0x0F, digest),
                                          {}, pcie::kTypeMemIoRead, now);
            Complete(1 - link, 0x4A, dws, TransactionOf(link, tag), end + 40 + s_.rng_.Below(120));
        } else if (r < 44) {   // memory write
            const int link = s_.rng_.Chance(60) ? 0 : 1;
            const bool wide = s_.rng_.Chance(30);
            const std::uint32_t dws = 1 + s_.rng_.Below(16);
            const std::uint64_t address = wide ? 0x0000000200000000ull + 64ull * s_.rng_.Below(64)
                                               : 0xF0100000ull + 64ull * s_.rng_.Below(1024);
            Tlp(link, Request(link, wide ? 0x60 : 0x40, dws, NextTag(link), address, dws > 1 ? 0xFF : 0x0F, digest),
                Payload(dws), pcie::kTypeMemIoWrite, now);
        } else if (r < 54) {   // configuration read or write, type 0 or 1
            const bool write = s_.rng_.Chance(40);
            const bool type1 = s_.rng_.Chance(30);
            const std::uint8_t tag = NextTag(0);
            auto h = Request(0, std::uint8_t((write ? 0x44 : 0x04) | (type1 ? 1 : 0)), 1, tag, 0, 0x0F, digest);
            const std::uint32_t reg = 4 * s_.rng_.Below(64);
            h[8] = type1 ? 2 : 1;   // bus
            h[9] = 0;               // device, function
            h[10] = 0;
            h[11] = std::uint8_t(reg);
            const std::uint64_t end = Tlp(0, h, write ? Payload(1) : std::vector<std::uint8_t>{},
                                          write ? pcie::kTypeCfgWrite : pcie::kTypeCfgRead, now);
            Complete(1, write ? 0x0A : 0x4A, write ? 0 : 1, TransactionOf(0, tag), end + 30 + s_.rng_.Below(60),
                     write ? std::nullopt : ConfigId(h[8], reg));
        } else if (r < 58) {   // I/O read or write
            const bool write = s_.rng_.Chance(50);
            const std::uint8_t tag = NextTag(0);
            const std::uint64_t end = Tlp(0, Request(0, write ? 0x42 : 0x02, 1, tag, 0x3F8 + 4 * s_.rng_.Below(2), 0x0F, digest),
                                          write ? Payload(1) : std::vector<std::uint8_t>{},
                                          write ? pcie::kTypeMemIoWrite : pcie::kTypeMemIoRead, now);
            Complete(1, write ? 0x0A : 0x4A, write ? 0 : 1, TransactionOf(0, tag), end + 30);
        } else if (r < 61) {   // locked read: data, or a locked completion without data
            const std::uint8_t tag = NextTag(0);
            const std::uint64_t end = Tlp(0, Request(0, s_.rng_.Chance(50) ? 0x01 : 0x21, 1, tag,
                                                     0xF0200000ull, 0x0F, digest),
                                          {}, pcie::kTypeMemIoRead, now);
            if (s_.rng_.Chance(60))
                Complete(1, 0x4B, 1, TransactionOf(0, tag), end + 50);
            else
                Complete(1, 0x0B, 0, TransactionOf(0, tag), end + 50);
        } else if (r < 65) {   // INTx message pair, upstream
            std::vector<std::uint8_t> h(16, 0);
            PcieHeaderDw0(h, 0x34, 0, digest);
            h[4] = 0x01;
            h[5] = 0x00;
            h[7] = 0x20;   // Assert_INTA
            const std::uint64_t end = Tlp(1, h, {}, pcie::kTypeMsg, now);
            h[7] = 0x24;   // Deassert_INTA
            Tlp(1, h, {}, pcie::kTypeMsg, end + 200 + s_.rng_.Below(200));
        } else if (r < 66) {   // slot power limit message with data, downstream
            std::vector<std::uint8_t> h(16, 0);
            PcieHeaderDw0(h, 0x74, 1, digest);
            h[7] = 0x50;
            Tlp(0, h, Payload(1), pcie::kTypeMsgData, now);
        } else if (r < 80) {   // flow control updates
            const int link = int(s_.rng_.Below(2));
            static const std::uint8_t types[] = {0x80, 0x90, 0xA0};
            Dllp(link, types[s_.rng_.Below(3)], 0x01, std::uint8_t(s_.rng_.Below(16)), std::uint8_t(s_.rng_.Next()), now);
        } else {   // both links idle for a while, then acknowledge
            Advance(10 + s_.rng_.Below(60));
            for (int l = 0; l < 2; ++l)
                if (s_.Link(l).receivedSinceAck)
                    Ack(l, s_.Now());
        }
        // Keep both links busy enough that neither idles for long.
        for (int l = 0; l < 2; ++l)
            if (s_.TimeOf(s_.Link(l)) + 300 < s_.Now())
                Dllp(l, 0x80, 0x01, 0x00, 0x10, s_.Now());
        Advance(8 + s_.rng_.Below(40));
    }

    PcieScript& s_;
    std::uint32_t target_;
};

} // namespace

void PackSymbols(const std::vector<std::uint16_t>& symbols, std::vector<std::uint8_t>& out) {
    const std::size_t base = out.size();
    out.resize(base + symbols.size() * 10 / 8 + ((symbols.size() * 10) % 8 ? 1 : 0), 0);
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        const std::uint32_t v = symbols[k] & 0x3FF;
        const std::size_t bit = k * 10;
        for (int b = 0; b < 10; ++b)
            if (v & (1u << b))
                out[base + (bit + std::size_t(b)) / 8] |= std::uint8_t(1u << ((bit + std::size_t(b)) % 8));
    }
}

std::vector<std::uint8_t> PciePacket::FileRecord() const {
    std::vector<std::uint8_t> r(10, 0);
    for (int i = 0; i < 6; ++i)
        r[std::size_t(i)] = std::uint8_t(stamp >> (8 * i));
    r[6] = std::uint8_t((startLane / 4) << 1);
    const std::uint32_t status = Status();
    r[7] = std::uint8_t(status);
    r[8] = std::uint8_t(status >> 8);
    r[9] = std::uint8_t((status >> 16) & 0x3F);
    PackSymbols(symbols, r);
    return r;
}

std::vector<std::uint8_t> PciePacket::UploadRecord() const {
    std::vector<std::uint8_t> r = FileRecord();
    std::uint64_t e = end & 0x00FFFFFFFFFFFFFFull;
    if (link == 0 && startLane == 4)
        e |= 1ull << 49;
    for (int i = 0; i < 7; ++i)
        r[std::size_t(i)] = std::uint8_t(e >> (8 * i));
    return r;
}

std::uint64_t PcieTrace::PacketDataBytes() const {
    std::uint64_t n = 0;
    for (const PciePacket& p : packets)
        n += p.PackedBytes() + 10;
    return n;
}

PcieTrace BuildPcieTrace(const PcieTrafficOptions& options) {
    PcieScript script(options);
    PcieTrafficWriter writer(script, std::max<std::uint32_t>(options.packets, 200));
    writer.Run();
    PcieTrace trace;
    trace.width = script.Width();
    trace.trigger = options.trigger;
    for (int l = 0; l < 2; ++l) {
        PcieLinkState& L = script.Link(l);
        PcieEncodeLanes(L, trace.width);
        for (PciePacket& p : L.sent) {
            p.symbolTimes = script.SymbolTimes(p, p.startLane);
            p.end = p.symbolTimes ? p.start + p.symbolTimes - 1 : p.start;
            p.stamp = PcieTicksOf(p.start);
            trace.packets.push_back(std::move(p));
        }
    }
    std::stable_sort(trace.packets.begin(), trace.packets.end(), [](const PciePacket& a, const PciePacket& b) {
        return a.end != b.end ? a.end < b.end : a.link < b.link;
    });
    const std::size_t n = trace.packets.size();
    const std::uint32_t percent = options.trigger <= 25 ? 10 : options.trigger > 74 ? 90 : 50;
    std::size_t trigger = n * percent / 100;
    while (trigger + 1 < n && trace.packets[trigger].startLane != 0)
        ++trigger;   // a trigger pointer cannot point into the middle of an entry
    trace.triggerPacket = std::uint32_t(trigger);
    ComputePcieIndexResults(trace);
    return trace;
}

std::string PcieTraceFileName(int trigger) {
    if (trigger <= 25)
        return "PCIe/pcie_transfer_0.trc";
    if (trigger > 74)
        return "PCIe/pcie_transfer_100.trc";
    return "PCIe/pcie_transfer_50.trc";
}

int PcieTraceFileWidth(int) {
    // One board, one link: every capture of the simulated board is of the
    // link it reports (the trace it serves first sets the board's width).
    return 4;
}

std::string PcieCheckerFileName() { return "PCIE/PCIe.pcs"; }

PcieCheckerScript BuildPcieCheckerScript() {
    PcieCheckerScript s;
    s.text = "violations of the recorded PCI Express run\n3 4 5\n";   // before UP/DOWN: ignored
    // The rule numbers are the program's PCI Express packet header checks
    // 0x108 to 0x11A, which a new protocol checker setup enables, so a run
    // on the simulated board lights some of them.
    auto rows = [](int base, int count) {
        constexpr int kFirst = 0x108, kChecks = 0x11A - 0x108 + 1;
        std::vector<std::vector<int>> out;
        for (int i = 0; i < count; ++i)
            out.push_back({kFirst + (base + i * 5) % kChecks, kFirst + (base + i * 5 + 7) % kChecks});
        return out;
    };
    s.up = rows(0, 6);
    s.down = rows(3, 5);
    auto emit = [&](const char* head, const std::vector<std::vector<int>>& r) {
        s.text += std::string(head) + "\n";
        for (const auto& row : r) {
            std::string line;
            for (int v : row) {
                if (!line.empty())
                    line += ' ';
                line += std::to_string(v);
            }
            s.text += line + "\n";
        }
    };
    emit("UP", s.up);
    emit("DOWN", s.down);
    return s;
}

} // namespace simdata
