/*
 * Builds the byte images that the XMC simulator tests feed in, and counts a generated trace's
 * packets independently of the generator. The images are appended front to back as little-endian
 * words, so the order of the appends is the layout. The untriggered trace is instead made by
 * patching a finished raw image at fixed offsets. The count takes each packet's class from its
 * first symbol where that is a packet start, and otherwise from the class the generator gave it.
 */
#include "XmcTestSupport.h"

#include "comm/DeviceCommands.h"

namespace simtest {
namespace {

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.resize(out.size() + 4);
    qb::comm::WriteLe32(out.data() + out.size() - 4, v);
}

} // namespace

// The ten header words are followed by the patterns, the extra words and the states, whose numbers
// stand in header words 7 to 9. A pattern takes 120 bytes, a state 44 and each of its targets 40,
// so a default image with its single stop state is 40 + 44 = 84 bytes.
std::vector<std::uint8_t> BuildXmcImage(const XmcImage& image)
{
    std::vector<std::uint8_t> out;
    const std::uint32_t header[10] = {0x77,
                                      image.control,
                                      image.depth,
                                      image.post,
                                      image.recording,
                                      0,
                                      image.option,
                                      static_cast<std::uint32_t>(image.patterns.size()),
                                      static_cast<std::uint32_t>(image.extraWords.size()),
                                      static_cast<std::uint32_t>(image.states.size())};
    for (std::uint32_t w : header)
        PutWord(out, w);
    for (const auto& p : image.patterns) {
        PutWord(out, p.enable1);
        PutWord(out, p.enable0);
        // The 112 fill bytes complete the 120-byte record after its two enable words.
        out.resize(out.size() + 112, p.fill);
    }
    for (std::uint32_t w : image.extraWords)
        PutWord(out, w);
    for (const SeqState& s : image.states) {
        PutWord(out, 0);
        PutWord(out, s.kind);
        out.resize(out.size() + 32, image.stateEvents);
        PutWord(out, static_cast<std::uint32_t>(s.targets.size()));
        for (std::uint32_t t : s.targets) {
            PutWord(out, 0);
            PutWord(out, t);
            // A target's 32 bytes are always 0xFF; stateEvents changes only the state's own set.
            out.resize(out.size() + 32, 0xFF);
        }
    }
    return out;
}

// The length word is written as given and not derived from data, so the caller must keep them in
// step, or may make them differ on purpose.
std::vector<std::uint8_t> DebugRequest(std::uint32_t kind, std::uint32_t address, std::uint32_t length,
                                       const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : {0u, 0u, kind, address, length, 0u})
        PutWord(out, w);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> UntriggeredRawImage(const simdata::PcieTrace& trace)
{
    std::vector<std::uint8_t> image = simdata::PcieRawTraceImage(trace);
    for (std::size_t at : {60u, 88u})   // trigger bits of link 1 and link 0
        qb::comm::WriteLe32(image.data() + at, 0);
    // The control blocks are 48 bytes long, at 256 and 304, with the trigger pointer at byte 8.
    // Only bit 31, the trigger bit, is cleared; the position below it stays: 0x80000005 becomes 5.
    for (std::size_t at : {256u + 8u, 304u + 8u})   // trigger pointers of both control blocks
        qb::comm::WriteLe32(image.data() + at, qb::comm::ReadLe32(image.data() + at) & 0x7FFFFFFFu);
    return image;
}

namespace {

// Transaction layer packets by their format-and-type byte: the counter, and
// whether the request is non-posted (memory and locked reads, I/O and
// configuration requests).
struct TlpRow {
    std::uint8_t fmtType;
    std::uint32_t counter;
    bool nonPosted;
};
constexpr TlpRow kTlpRows[] = {
    {0x00, 2, true},  {0x20, 3, true},  {0x01, 5, true},  {0x21, 5, true},   // MRd, MRd64, MRdLk (32, 64)
    {0x40, 6, false}, {0x60, 7, false},                                      // MWr, MWr64
    {0x02, 8, true},  {0x42, 9, true},                                       // IORd, IOWr
    {0x04, 10, true}, {0x44, 11, true}, {0x05, 12, true}, {0x45, 13, true},  // CfgRd0, CfgWr0, CfgRd1, CfgWr1
    {0x0A, 16, false}, {0x4A, 17, false}, {0x0B, 18, false}, {0x4B, 19, false},   // Cpl, CplD, CplLk, CplDLk
};

// Data link layer packets by their type byte (under a mask): the counter.
struct DllpRow {
    // The mask 0xF8 drops the low three bits, which hold the virtual channel in flow control
    // packets. Type 0x83 gives 0x80 and so counts as UpdateFC-P.
    std::uint8_t mask;
    std::uint8_t type;
    std::uint32_t counter;
};
constexpr DllpRow kDllpRows[] = {
    {0xFF, 0x00, 22},   // Ack
    {0xFF, 0x10, 23},   // Nak
    {0xFF, 0x20, 24},   // PM_Enter_L1
    {0xFF, 0x21, 25},   // PM_Enter_L23
    {0xFF, 0x23, 26},   // PM_Active_State_Request_L1
    {0xFF, 0x24, 27},   // PM_Request_Ack
    {0xFF, 0x30, 28},   // vendor specific
    {0xF8, 0x40, 29},   // InitFC1-P
    {0xF8, 0x50, 30},   // InitFC1-NP
    {0xF8, 0x60, 31},   // InitFC1-Cpl
    {0xF8, 0xC0, 32},   // InitFC2-P
    {0xF8, 0xD0, 33},   // InitFC2-NP
    {0xF8, 0xE0, 34},   // InitFC2-Cpl
    {0xF8, 0x80, 35},   // UpdateFC-P
    {0xF8, 0x90, 36},   // UpdateFC-NP
    {0xF8, 0xA0, 37},   // UpdateFC-Cpl
};

// Ordered sets and link events by the kind the generator built them as.
struct KindRow {
    int kind;
    std::uint32_t counter;
};
constexpr KindRow kOrderedSetRows[] = {{9, 42}, {10, 40}, {11, 41}, {12, 45}, {13, 43}, {14, 44}};
constexpr KindRow kLinkEventRows[] = {{29, 52}, {30, 53}};

// Returns other for a kind without a row, so a packet is still counted under its class's catch-all
// counter.
std::uint32_t RowCounter(const KindRow* begin, const KindRow* end, int kind, std::uint32_t other)
{
    for (const KindRow* r = begin; r != end; ++r)
        if (r->kind == kind)
            return r->counter;
    return other;
}

} // namespace

// Every packet raises its class total (0, 20, 38 or 50) and exactly one counter below it.
// Transaction packets may also raise 46 and 48.
std::array<std::uint32_t, 60> HandCensus(const simdata::PcieTrace& trace)
{
    std::array<std::uint32_t, 60> c{};
    for (const simdata::PciePacket& p : trace.packets) {
        // Bit 8 marks a control symbol, so nine bits are kept to tell a start symbol from a data
        // byte of the same value. A packet without symbols gives 0 and is sorted by its class.
        const std::uint32_t first = p.symbols.empty() ? 0 : p.symbols[0] & 0x1FF;
        if (first == 0x1FB) {   // STP: sequence bytes, then the header from symbol 3
            const std::uint8_t ft = static_cast<std::uint8_t>(p.symbols.at(3) & 0x7F);
            // Messages carry their routing in the low three type bits, so those are shifted out:
            // 0x34 gives 6 (Msg) and 0x74 gives 0xE (MsgD).
            const std::uint32_t typeBits = (ft >> 3) & 0xF;
            ++c[0];
            std::uint32_t counter = typeBits == 0x6 ? 14 : typeBits == 0xE ? 15 : 1;   // Msg, MsgD, other
            for (const TlpRow& r : kTlpRows)
                if (r.fmtType == ft) {
                    counter = r.counter;
                    c[46] += r.nonPosted ? 1 : 0;
                }
            ++c[counter];
            // Counts packets with data, messages and completions without data, which leaves out
            // the read requests. A configuration write, 0x44, thus counts in both 46 and 48, a
            // completion with data, 0x4A, only in 48.
            if ((ft & 0x40) || typeBits == 0x6 || typeBits == 0xE || ft == 0x0A || ft == 0x0B)
                ++c[48];
        } else if (first == 0x15C) {   // SDP: the type byte follows
            const std::uint8_t type = static_cast<std::uint8_t>(p.symbols.at(1) & 0xFF);
            ++c[20];
            std::uint32_t counter = 21;
            // The rows do not overlap, so at most one matches and their order has no effect; an
            // unmatched type stays at 21.
            for (const DllpRow& r : kDllpRows)
                if ((type & r.mask) == r.type)
                    counter = r.counter;
            ++c[counter];
        } else if (p.packetClass == 3) {
            ++c[38];
            ++c[RowCounter(std::begin(kOrderedSetRows), std::end(kOrderedSetRows), p.kind, 39)];
        } else {
            ++c[50];
            ++c[RowCounter(std::begin(kLinkEventRows), std::end(kLinkEventRows), p.kind, 51)];
        }
    }
    c[47] = trace.census[47];
    c[49] = trace.census[49];
    return c;
}

} // namespace simtest
