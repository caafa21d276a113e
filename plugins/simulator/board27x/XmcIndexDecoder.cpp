#include "plugins/simulator/board27x/XmcIndexDecoder.h"

#include "plugins/simulator/xmc/XmcLinkTrace.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sim {
namespace {

constexpr std::uint32_t kStp = 0x1FB;
constexpr std::uint32_t kSdp = 0x15C;
constexpr std::uint32_t kCom = 0x1BC;
constexpr std::uint32_t kLinkUp = 0x101;
constexpr std::uint32_t kLinkDown = 0x102;
constexpr std::uint32_t kPad = 0x1F7;
constexpr std::uint32_t kNoWord = 0xFFFFFFFF;
constexpr std::uint32_t kMaxSymbols = CXmcLinkTrace::kMaxPacketSymbols;

bool IsStart(std::uint32_t v)
{
    return v == kStp || v == kSdp || v == kCom || v == kLinkUp || v == kLinkDown;
}

// The 9 bits of the 10-bit symbol k of packed symbols that tell a start.
std::uint32_t Symbol9(const std::uint8_t* packed, std::uint32_t k)
{
    const std::size_t bit = std::size_t(k) * 10;
    const std::uint32_t v = std::uint32_t(packed[bit / 8]) | (std::uint32_t(packed[bit / 8 + 1]) << 8);
    return (v >> (bit % 8)) & 0x1FF;
}

std::uint32_t EntryStatusAt(const std::uint8_t* e)
{
    return std::uint32_t(e[3]) | (std::uint32_t(e[4]) << 8) | (std::uint32_t(e[5] & 0x3F) << 16);
}

// Bytes 0-2 of an entry (it has 16).
std::uint32_t EntryTimeAt(const std::uint8_t* e)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t v;
        std::memcpy(&v, e, 4);
        return v & 0xFFFFFF;
    } else {
        return std::uint32_t(e[0]) | (std::uint32_t(e[1]) << 8) | (std::uint32_t(e[2]) << 16);
    }
}

} // namespace

CXmcIndexDecoder::CXmcIndexDecoder(const CXmcLinkTrace& link, std::uint32_t fromWord, std::uint32_t width0)
    : mem_(link.Memory()),
      words_(link.GetMemorySize() / 16 * 2),
      entries_(link.GetMemorySize() / 16),
      startWord_(link.GetStartWord()),
      wordCount_(link.GetWordCount()),
      w_(link.GetWidth() < 1 ? 1u : std::uint32_t(link.GetWidth())),
      secondHalves_(link.GetWidth() != 1),
      odd8_(width0 == 8),
      fromWord_(fromWord),
      endWord_(link.GetEndWord()),
      newestStamp_(link.GetNewestStamp()),
      counted_(link.GetStartWord() != 0 || link.GetWrapped()),
      decodeFrom_(fromWord),
      prevStart_(kNoWord)
{
    if (!mem_)
        words_ = entries_ = 0;
}

inline std::uint32_t CXmcIndexDecoder::DistanceFromStart(std::uint32_t word) const
{
    return word >= startWord_ ? word - startWord_ : word + words_ - startWord_;
}

inline std::uint64_t CXmcIndexDecoder::SumTime(std::uint32_t from, std::uint32_t to)
{
    if (entries_ == 0 || ((from & 1) && from == to))
        return 0;
    // Every entry from the first up to the last around the ring: never
    // more than the ring holds.
    const std::uint32_t first = (from / 2 + (from & 1)) % entries_;
    const std::uint32_t last = (to / 2) % entries_;
    std::uint64_t sum = 0;
    auto add = [&](std::uint32_t a, std::uint32_t b) {
        for (const std::uint8_t* e = mem_ + std::size_t(a) * 16, *end = mem_ + std::size_t(b) * 16; e <= end; e += 16)
            sum += EntryTimeAt(e);
        steps_ += b - a + 1;
    };
    if (first <= last) {
        add(first, last);
    } else {
        add(first, entries_ - 1);
        add(0, last);
    }
    return sum;
}

bool CXmcIndexDecoder::ExtractHalf(std::uint32_t word, std::uint8_t* out, Half* half)
{
    half->nextWord = word;
    if (words_ == 0 || word >= words_)
        return false;
    std::uint32_t pos = word;
    std::uint64_t d = DistanceFromStart(pos);
    for (;;) {
        ++steps_;
        if (d > wordCount_)
            return false;
        const std::uint8_t* e = mem_ + std::size_t(pos / 2) * 16;
        const bool second = (e[5] & 0x80) != 0 && secondHalves_;
        int taken = -1;
        std::uint32_t step = 2;
        if ((pos & 1) == 0) {
            if (e[5] & 0x40) {
                taken = 0;
                step = 1;
            } else if (second) {
                taken = 1;
            }
        } else {
            if (second)
                taken = 1;
            step = 1;
        }
        if (taken >= 0) {
            half->firstWord = taken ? pos | 1u : pos;
            std::memcpy(out, e + (taken ? 11 : 6), 5);
            half->status = EntryStatusAt(e);
        }
        pos += step;
        if (pos >= words_)
            pos -= words_;
        d += step;
        half->nextWord = d > wordCount_ ? words_ : pos;
        if (taken >= 0)
            return true;
    }
}

std::uint32_t CXmcIndexDecoder::AdvancePast(std::uint32_t word, std::uint32_t bytes, std::uint8_t* packed)
{
    // Each half written again where the packet's walk put it (the same
    // bytes: these halves were all taken before).
    const std::uint32_t halves = (bytes + 4) / 5;
    std::uint32_t pos = word;
    for (std::uint32_t k = 0; k < halves; ++k) {
        Half h;
        const bool taken = ExtractHalf(pos, packed + std::size_t(k) * 5, &h);
        pos = h.nextWord;
        if (!taken)
            break;
    }
    return pos;
}

bool CXmcIndexDecoder::Decode(std::uint32_t word, XmcPacketInfo* out, std::uint8_t* packed)
{
    if (words_ == 0 || word >= words_)
        return false;
    // Find a start symbol, a half at a time.
    std::uint32_t pos = word;
    std::uint32_t start = 0;
    std::uint32_t v = 0;
    Half first;
    std::uint64_t walked = 0;
    bool started = ahead_.word == word;
    if (started) {
        // The half the packet before looked at last, from this word on: it
        // begins with a start symbol.
        std::memcpy(packed, ahead_.symbols, 5);
        v = Symbol9(packed, 0);
        first = ahead_.half;
        start = first.firstWord;
    }
    ahead_.word = kNoWord;
    while (!started) {
        if (!ExtractHalf(pos, packed, &first))
            return false;
        v = Symbol9(packed, 0);
        if (IsStart(v)) {
            start = first.firstWord;
            break;
        }
        const std::uint32_t next = DistanceFromStart(first.firstWord) >= wordCount_ ? words_ : (first.firstWord + 1) % words_;
        if (next >= words_)
            return false;
        walked += (next + words_ - pos) % words_;
        if (walked > std::uint64_t(wordCount_) + 2)
            return false;
        pos = next;
    }
    std::uint32_t halves = 1;
    std::uint32_t after = first.nextWord;   // word after the last half taken
    std::uint32_t lastStatus = first.status;
    // The walk over the halves after the first, as the link decoder's half
    // walk goes (the distance carried on), kept in registers: the status is
    // read from the entry of the last half taken, once.
    const bool live = after < words_;
    std::uint32_t p = after;
    std::uint64_t d = live ? DistanceFromStart(after) : 0;
    std::uint64_t steps = 0;
    const std::uint8_t* lastEntry = nullptr;
    const std::uint8_t* e = nullptr;
    std::uint32_t halfWord = 0;
    // The next half (null when the recorded data ends first); e its entry.
    auto nextHalf = [&]() -> const std::uint8_t* {
        if (!live)
            return nullptr;
        for (;;) {
            ++steps;
            if (d > wordCount_)
                return nullptr;
            e = mem_ + std::size_t(p / 2) * 16;
            const std::uint8_t flags = e[5];
            const bool second = (flags & 0x80) != 0 && secondHalves_;
            halfWord = p | 1u;
            if ((p & 1) == 0) {
                if (flags & 0x40) {
                    halfWord = p;
                    p += 1;
                    d += 1;
                    return e + 6;
                }
                p += 2;
                d += 2;
            } else {
                p += 1;
                d += 1;
            }
            if (p >= words_)
                p -= words_;
            if (second)
                return e + 11;
        }
    };
    // The header: the halves its class and kind take. The first symbol
    // tells how many the first decision takes (what the classification
    // asks for after four symbols).
    std::uint32_t needed = v == kStp ? 16 : v == kSdp ? 8 : (v == kCom && w_ > 1) ? 4 * w_ : 4;
    XmcPacketInfo info;
    for (;;) {
        while (halves * 4 < needed) {
            const std::uint8_t* half = nextHalf();
            if (!half) {
                steps_ += steps;
                return false;
            }
            std::memcpy(packed + std::size_t(halves) * 5, half, 5);
            after = d > wordCount_ ? words_ : p;
            lastEntry = e;
            ++halves;
        }
        info = CXmcLinkTrace::ClassifySymbols(packed, halves * 4, int(w_), &needed);
        if (needed <= halves * 4)
            break;
    }
    const std::uint32_t length = info.length;

    // Packet end: the next half that begins with a start symbol.
    std::uint32_t scanned = halves * 4;
    std::uint32_t packetAfter = after;
    bool dataEnded = false;
    if (info.packetClass == 4) {
        scanned = 4;
    } else {
        while (scanned < kMaxSymbols) {
            const std::uint8_t* half = nextHalf();
            if (!half) {
                dataEnded = true;
                break;
            }
            if (IsStart((std::uint32_t(half[0]) | (std::uint32_t(half[1]) << 8)) & 0x1FF)) {
                // The next packet's first half, as a search from this
                // packet's next word finds it (kept unless a PAD follows).
                ahead_.word = packetAfter;
                ahead_.half.firstWord = halfWord;
                ahead_.half.nextWord = d > wordCount_ ? words_ : p;
                ahead_.half.status = EntryStatusAt(e);
                std::memcpy(ahead_.symbols, half, 5);
                break;
            }
            std::memcpy(packed + std::size_t(halves) * 5, half, 5);
            ++halves;
            scanned += 4;
            packetAfter = d > wordCount_ ? words_ : p;
            lastEntry = e;
        }
    }
    steps_ += steps;
    std::uint32_t packetStatus = lastEntry ? EntryStatusAt(lastEntry) : lastStatus;
    if (dataEnded) {
        // The symbols past what was recorded are zero.
        const std::uint32_t haveBytes = halves * 5;
        const std::uint32_t needBytes = std::min(length, kMaxSymbols) * 10 / 8;
        if (needBytes > haveBytes)
            std::memset(packed + haveBytes, 0, needBytes - haveBytes);
        // (The walk past the length takes its halves into the first one's place.)
        if (length < scanned)
            packetAfter = AdvancePast(start, length * 10 / 8, packed);
        info.length = std::min(length, kMaxSymbols);
    } else {
        info.length = scanned;
    }
    if (w_ >= 8) {
        Half x;
        if (ExtractHalf(packetAfter, packed + std::size_t((info.length * 10 / 8 + 4) / 5) * 5, &x) &&
            Symbol9(packed, info.length) == kPad && info.length + 4 <= kMaxSymbols) {
            info.length += 4;
            info.pad = true;
            packetAfter = x.nextWord;
            packetStatus = x.status;
        }
    }
    info.found = true;
    info.startWord = start;
    info.nextWord = packetAfter;
    info.packedBytes = info.length * 10 / 8;
    info.status = EntryStatusAt(mem_ + std::size_t(start / 2) * 16);
    info.lastStatusBit10 = info.packedBytes > 3 && ((packetStatus >> 10) & 1) != 0;
    info.symbolTimes = info.length / w_;
    if ((info.packetClass == 1 || info.packetClass == 2) && (info.length % w_ != 0 || (w_ == 8 && (start & 1))))
        ++info.symbolTimes;
    *out = info;
    return true;
}

bool CXmcIndexDecoder::Next(XmcIndexPacket* packet, std::uint8_t* record)
{
    if (!started_) {
        // The newest stamp is the time of the last entry: the link starts
        // that much earlier than all entries' times.
        const std::uint64_t sum = wordCount_ ? SumTime(fromWord_, endWord_) : 0;
        startTime_ = counted_ && newestStamp_ >= sum ? newestStamp_ - sum : 0;
        rawTime_ = startTime_;
        started_ = true;
    }
    XmcPacketInfo info;
    if (!Decode(decodeFrom_, &info, record + 10))
        return false;
    XmcIndexPacket& p = *packet;
    // Raw time: the link's start time plus the entry times up to the start
    // entry (after the start entry of the packet before).
    std::uint64_t raw = 0;
    bool timePassed = false;
    if (prevStart_ == kNoWord) {
        raw = startTime_ + SumTime(fromWord_, info.startWord);
        timePassed = raw != startTime_;
    } else {
        std::uint64_t step = SumTime(prevStart_, info.startWord);
        if ((prevStart_ & 1) == 0) {
            const std::uint64_t own = EntryTimeAt(mem_ + std::size_t(prevStart_ / 2) * 16);
            step = step >= own ? step - own : 0;
        }
        raw = rawTime_ + step;
        timePassed = step != 0;
    }
    std::uint64_t s = (raw * 125 + 66) / 133;
    const bool oddStart = odd8_ && (info.startWord & 1);
    const bool bothOdd = oddStart && havePrev_ && (prevNextWord_ & 1);
    if (havePrev_ && s <= prevE_)
        s = oddStart ? prevE_ : prevE_ + 1;
    const std::uint64_t e = info.symbolTimes ? s + info.symbolTimes - 1 : s;

    p.s = s;
    p.e = e;
    p.startWord = info.startWord;
    p.nextWord = info.nextWord;
    p.length = info.length;
    p.packedBytes = info.packedBytes;
    p.symbolTimes = info.symbolTimes;
    p.sequence = info.sequence;
    p.transactionId = info.transactionId;
    p.packetClass = static_cast<std::uint8_t>(info.packetClass);
    p.kind = static_cast<std::uint8_t>(info.kind);
    p.fmtType = info.fmtType;
    p.firstOfLink = prevStart_ == kNoWord;
    // Idle time: from the end of the link's packet before, when time passed
    // (or the packet starts in the entry that one ended in).
    p.idle = 0;
    if (!p.firstOfLink) {
        if (bothOdd)
            p.idle = s > prevE_ ? static_cast<std::uint32_t>(s - prevE_) : 0;
        else if (timePassed)
            p.idle = s > prevE_ ? static_cast<std::uint32_t>(s - prevE_ - 1) : 0;
    }
    // The record's head: E (bit 49 an odd start) and the status.
    std::uint64_t head = e & ((1ull << 56) - 1);
    if (oddStart)
        head |= 1ull << 49;
    for (int i = 0; i < 7; ++i)
        record[i] = static_cast<std::uint8_t>(head >> (8 * i));
    std::uint32_t status = info.status & 0x3FFFFF;
    if (info.lastStatusBit10)
        status |= 1u << 10;
    record[7] = static_cast<std::uint8_t>(status);
    record[8] = static_cast<std::uint8_t>(status >> 8);
    record[9] = static_cast<std::uint8_t>(status >> 16);

    prevStart_ = info.startWord;
    prevE_ = e;
    havePrev_ = true;
    prevNextWord_ = info.nextWord;
    decodeFrom_ = info.nextWord;
    rawTime_ = raw;
    return true;
}

} // namespace sim
