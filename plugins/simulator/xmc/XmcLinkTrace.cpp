/*
 * Keeps a recorded link trace in a ring of 16-byte entries and cuts it into packets. An entry
 * holds a 24-bit time, 22 status bits, two valid flags and two halves of four 10-bit symbols; a
 * word index counts 8-byte steps, even for the first half and odd for the second. Once memory and
 * pointers are loaded, Refresh has to work out the recorded range before DecodeNext walks it.
 * DecodeNext gathers halves in the shared buffer work_, which the next call overwrites, and
 * returns the word at which to continue.
 */
#include "plugins/simulator/xmc/XmcLinkTrace.h"

#include "plugins/simulator/xmc/XmcPacketKinds.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>

namespace {

// These are compared with the low nine bits of a symbol, the data byte plus bit 8 as the control
// flag. A plain data byte BC is therefore not taken for the control character 0x1BC.
constexpr std::uint32_t kXmcStp = 0x1FB;
constexpr std::uint32_t kXmcSdp = 0x15C;
constexpr std::uint32_t kXmcCom = 0x1BC;
constexpr std::uint32_t kXmcLinkUp = 0x101;
constexpr std::uint32_t kXmcLinkDown = 0x102;
constexpr std::uint32_t kXmcPad = 0x1F7;
// Memories up to this size come from the heap (and its checks), larger ones are mapped.
constexpr std::uint64_t kHeapMemoryLimit = 16u << 20;

bool XmcIsStart(std::uint32_t v)
{
    return v == kXmcStp || v == kXmcSdp || v == kXmcCom || v == kXmcLinkUp || v == kXmcLinkDown;
}

std::uint32_t XmcLe32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

} // namespace

void XmcMemoryDeleter::operator()(std::uint8_t* p) const
{
    // A nonzero size marks a mapped block, which munmap must release with its full length; zero
    // marks a block from calloc. SetMemorySize has to set this to match the way it allocated.
    if (mappedBytes)
        ::munmap(p, mappedBytes);
    else
        std::free(p);
}

CXmcLinkTrace::CXmcLinkTrace(int linkId, CXmcTraceSize* sizes)
    : linkId_(linkId), sizes_(sizes ? sizes : &ownSizes_)
{
    // The eight extra symbols (ten bytes) leave room for the half that DecodeNext reads behind a
    // packet of full length when it looks for padding.
    work_.assign((kMaxPacketSymbols + 8) * 10 / 8, 0);
}

bool CXmcLinkTrace::SetMemorySize(std::uint64_t n)
{
    // The old memory is dropped and the sizes are cleared first, so a failed call leaves an empty
    // trace and not the previous one. A size of 0 succeeds with no memory. The word range still
    // describes the old trace until Refresh runs.
    memory_.reset();
    memorySize_ = 0;
    filledBytes_ = 0;
    steps_ = 0;
    endReached_ = false;
    sizes_->SetTraceSize(0);
    if (n > kMaxMemorySize)
        return false;
    if (n) {
        if (n <= kHeapMemoryLimit) {
            memory_ = std::unique_ptr<std::uint8_t, XmcMemoryDeleter>(
                static_cast<std::uint8_t*>(std::calloc(std::size_t(n), 1)), XmcMemoryDeleter{});
        } else {
            // A large memory takes zero pages only as they are touched, whatever
            // the allocator (a file may claim far more memory than it fills).
            void* p = ::mmap(nullptr, std::size_t(n), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                             -1, 0);
            if (p != MAP_FAILED)
                memory_ = std::unique_ptr<std::uint8_t, XmcMemoryDeleter>(static_cast<std::uint8_t*>(p),
                                                                          XmcMemoryDeleter{std::size_t(n)});
        }
        if (!memory_)
            return false;
    }
    memorySize_ = std::uint32_t(n);
    filledBytes_ = n;
    steps_ = 0;
    sizes_->SetTraceSize(memorySize_);
    return true;
}

// Copies what lies inside the block and returns the number of bytes moved, which can be less than
// asked. In a block of 64 bytes, a request for 16 at offset 60 moves 4, and one at offset 64 moves
// none.
std::uint64_t CXmcLinkTrace::CopyOut(Block block, void* dst, std::uint64_t offset, std::uint64_t n) const
{
    const std::uint8_t* base = block == Block::Memory ? memory_.get() : block == Block::Control ? control_ : status_;
    const std::uint64_t size =
        block == Block::Memory ? memorySize_ : block == Block::Control ? kControlBlockSize : kStatusBlockSize;
    if (!base || offset >= size || !dst)
        return 0;
    // The subtraction cannot wrap, because an offset at or past the size has already returned.
    const std::uint64_t moved = std::min(n, size - offset);
    std::memcpy(dst, base + offset, std::size_t(moved));
    return moved;
}

// Clips like CopyOut. New control or status bytes reach the pointers only at the next Refresh, and
// only when the registers come from the file.
std::uint64_t CXmcLinkTrace::CopyIn(Block block, const void* src, std::uint64_t offset, std::uint64_t n)
{
    std::uint8_t* base = block == Block::Memory ? memory_.get() : block == Block::Control ? control_ : status_;
    const std::uint64_t size =
        block == Block::Memory ? memorySize_ : block == Block::Control ? kControlBlockSize : kStatusBlockSize;
    if (!base || offset >= size || !src)
        return 0;
    const std::uint64_t moved = std::min(n, size - offset);
    std::memcpy(base + offset, src, std::size_t(moved));
    return moved;
}

void CXmcLinkTrace::ReadWords(std::uint64_t word, std::uint32_t* out, int count)
{
    SelectPage(std::uint32_t(word >> 17));
    // An odd word is read from the start of its entry, so words 6 and 7 both give the four values
    // at byte 48. Values beyond the memory read as zero.
    const std::uint64_t at = (word / 2) * 16;
    for (int i = 0; i < count && i < 4; ++i) {
        const std::uint64_t byte = at + 4u * unsigned(i);
        out[i] = (memory_ && byte + 4 <= memorySize_) ? XmcLe32(memory_.get() + byte) : 0;
    }
}

int CXmcLinkTrace::GetLinkWidth() const
{
    // The lane mask at offset 4 counts only when the first status word is nonzero; otherwise the
    // one at offset 56 is used. Only unbroken masks from lane 0 give a width, such as 0xFF for 8;
    // others give 0.
    const std::uint32_t mask = XmcLe32(status_) ? XmcLe32(status_ + 4) : XmcLe32(status_ + 56);
    switch (mask) {
    case 0x1: return 1;
    case 0x3: return 2;
    case 0xF: return 4;
    case 0xFF: return 8;
    case 0xFFF: return 12;
    case 0xFFFF: return 16;
    case 0xFFFFFFFF: return 32;
    default: return 0;
    }
}

void CXmcLinkTrace::SetPointers(std::uint32_t writePointer, bool wrapped, std::uint32_t triggerWord, bool triggerBit,
                                std::uint64_t newestStamp)
{
    // Bit 31 is stripped because the register form keeps the wrap flag there, and that flag is
    // passed separately here. The values take effect at the next Refresh, which replaces them if
    // the registers come from the file.
    writePointer_ = writePointer & 0x7FFFFFFF;
    wrapped_ = wrapped;
    triggerWord_ = triggerWord;
    triggerBit_ = triggerBit;
    newestStamp_ = newestStamp & 0xFFFFFFFFFFFFull;
}

void CXmcLinkTrace::Refresh()
{
    if (registersFromFile_) {
        const std::uint32_t trigger = XmcLe32(control_ + 8);
        const std::uint32_t write = XmcLe32(control_ + 12);
        // The register counts 32-byte units, which are four words each, with the trigger flag in
        // bit 31: 0x80000005 gives word 20 and a set flag.
        triggerWord_ = (trigger & 0x7FFFFFFF) * 4u;
        triggerBit_ = (trigger >> 31) != 0;
        writePointer_ = write & 0x7FFFFFFF;
        wrapped_ = (write >> 31) != 0;
        newestStamp_ = XmcLe32(control_ + 32) | (std::uint64_t(XmcLe32(control_ + 36) & 0xFFFF) << 32);
        // The word at offset 24 goes before the one at 32, and bit 2 of the word at 92 decides
        // only when neither holds a value listed here.
        if (XmcLe32(status_ + 24) == 255)
            linkOption_ = 2;
        else if (XmcLe32(status_ + 32) == 1)
            linkOption_ = 1;
        else if (XmcLe32(status_ + 32) == 2)
            linkOption_ = 0;
        else
            linkOption_ = (XmcLe32(status_ + 92) & 4) ? 0 : 1;
    }
    endReached_ = false;
    // Only whole entries count. Below one entry the range is set to empty, which also keeps the
    // subtraction of 8 and the modulo below valid.
    const std::uint64_t M = memorySize_ / 16 * 16;
    if (M < 16) {
        endByte_ = startByte_ = 0;
        startWord_ = endWord_ = wordCount_ = 0;
        return;
    }
    // Pointers from a file are checked against the memory: the end stays inside it.
    std::uint64_t end;
    // The end is the last word before the write pointer: pointer 3 gives byte 88, which is word
    // 11. A pointer of 0 after a wrap means the last word of the memory.
    if (writePointer_ == 0)
        end = wrapped_ ? M - 8 : 0;
    else
        end = std::uint64_t(writePointer_) * 32 - 8;
    end = std::min(end, M - 8);
    // This is the number of bytes to show, held to the usable size, the memory and what was
    // filled. Without a wrap nothing before byte 0 was recorded, so it cannot exceed the end
    // either.
    std::uint64_t c = std::min<std::uint64_t>({sizes_->GetUsableTraceSize(), M, filledBytes_ / 16 * 16});
    if (!wrapped_)
        c = std::min(c, end);
    // With M = 1024, a wrap and write pointer 3, a full range starts at byte 96, where the oldest
    // data lies. If only 512 bytes are usable, it starts at 1024 + 88 - 512 + 8 = 608.
    std::uint64_t start;
    if (end >= c)
        start = end - c;
    else if (c != M)
        start = M + end - c + 8;
    else
        start = wrapped_ ? std::uint64_t(writePointer_) * 32 : 0;
    // A write pointer at the very end of the memory gives a start equal to M, which has to become
    // 0.
    start %= M;
    endByte_ = end;
    startByte_ = start;
    // The start is rounded down to a whole entry and so is an even word, while the end may be odd.
    startWord_ = std::uint32_t(start / 16 * 2);
    endWord_ = std::uint32_t(end / 8);
    // This is the distance from the first to the last word, one less than the number of words.
    // Start 76 and end 11 in a ring of 128 words give 63, and a walk is past the end only when its
    // distance is greater than this.
    wordCount_ = endWord_ - startWord_;
    if (endWord_ < startWord_)
        wordCount_ = std::uint32_t(endWord_ + M / 8 - startWord_);
}

std::uint32_t CXmcLinkTrace::EntryStatus(std::uint32_t word) const
{
    const std::uint64_t at = std::uint64_t(word / 2) * 16;
    if (!memory_ || at + 16 > memorySize_)
        return 0;
    const std::uint8_t* e = memory_.get() + at;
    // The top two bits of byte 5 are masked off because they are the valid flags of the two
    // halves, not status.
    return std::uint32_t(e[3]) | (std::uint32_t(e[4]) << 8) | (std::uint32_t(e[5] & 0x3F) << 16);
}

std::uint32_t CXmcLinkTrace::EntryTime(std::uint32_t word) const
{
    const std::uint64_t at = std::uint64_t(word / 2) * 16;
    if (!memory_ || at + 16 > memorySize_)
        return 0;
    const std::uint8_t* e = memory_.get() + at;
    return std::uint32_t(e[0]) | (std::uint32_t(e[1]) << 8) | (std::uint32_t(e[2]) << 16);
}

std::uint32_t CXmcLinkTrace::GetAdjustedTriggerWord() const
{
    const std::uint32_t words = GetMemoryWords() / 2 * 2;
    if (words == 0)
        return triggerWord_;
    const std::uint32_t here = triggerWord_ % words;
    const std::uint32_t next = (here / 2 * 2 + 2) % words;
    // The trigger moves on by one entry when its own entry lacks status bit 2 and the following
    // one has it, so word 20 becomes 22. The following entry is looked up around the end of the
    // ring.
    if ((EntryStatus(here) & 4) == 0 && (EntryStatus(next) & 4) != 0)
        return (triggerWord_ + 2) % words;
    return triggerWord_;
}

std::uint64_t CXmcLinkTrace::SumTime(std::uint32_t from, std::uint32_t to) const
{
    const std::uint32_t entries = memorySize_ / 16;
    if (entries == 0 || ((from & 1) && from == to))
        return 0;
    // An odd start word lies in the middle of its entry, so that entry's time is left out: from 5
    // to 9 adds entries 3 and 4, while from 4 to 9 adds entry 2 as well.
    std::uint32_t e = (from / 2 + (from & 1)) % entries;
    const std::uint32_t last = (to / 2) % entries;
    const std::uint8_t* mem = memory_.get();
    std::uint64_t sum = 0;
    // Every entry up to the last, at most once around the ring.
    std::uint32_t visited = 0;
    for (;;) {
        const std::uint8_t* entry = mem + std::size_t(e) * 16;
        sum += std::uint32_t(entry[0]) | (std::uint32_t(entry[1]) << 8) | (std::uint32_t(entry[2]) << 16);
        ++visited;
        if (e == last || visited == entries)
            break;
        e = e + 1 == entries ? 0 : e + 1;
    }
    steps_ += visited;
    return sum;
}

std::uint32_t CXmcLinkTrace::DistanceFromStart(std::uint32_t word) const
{
    const std::uint32_t words = memorySize_ / 16 * 2;
    // Words below the start come after the wrap. In a ring of 128 words starting at 76, word 11 is
    // 11 + 128 - 76 = 63 words along.
    if (word >= startWord_)
        return word - startWord_;
    return word + words - startWord_;
}

// Copies up to the given number of valid halves into work_, beginning at slot at, and skips halves
// without a valid flag. Fewer may come back when the recorded range ends, so callers have to check
// the count.
CXmcLinkTrace::Extraction CXmcLinkTrace::Extract(std::uint32_t word, std::uint32_t halves, std::uint32_t at)
{
    Extraction r;
    r.nextWord = word;
    const std::uint32_t words = memorySize_ / 16 * 2;
    // An index equal to the ring size is the mark for past the end, which a former nextWord may
    // carry.
    if (words == 0 || word >= words) {
        r.ended = true;
        endReached_ = true;
        return r;
    }
    std::uint32_t pos = word;
    std::uint64_t d = DistanceFromStart(pos);
    const std::uint8_t* mem = memory_.get();
    while (r.halves < halves) {
        ++steps_;
        if (d > wordCount_) {
            r.ended = true;
            endReached_ = true;
            break;
        }
        const std::uint8_t* e = mem + std::size_t(pos / 2) * 16;
        const bool first = (e[5] & 0x40) != 0;
        // On a link of width 1 the second half is ignored whatever its flag says.
        const bool second = (e[5] & 0x80) != 0 && width_ != 1;
        // The step is 2 unless the second half still has to be looked at. With one half wanted at
        // word 10 and both valid, the first is taken and the position becomes 11, so the next call
        // finds the second.
        std::uint32_t step = 2;
        auto take = [&](bool secondHalf) {
            if (r.halves == 0)
                r.firstWord = secondHalf ? pos | 1u : pos;
            std::memcpy(work_.data() + std::size_t(at + r.halves) * 5, e + (secondHalf ? 11 : 6), 5);
            ++r.halves;
            r.lastEntryStatus = std::uint32_t(e[3]) | (std::uint32_t(e[4]) << 8) | (std::uint32_t(e[5] & 0x3F) << 16);
        };
        if ((pos & 1) == 0) {
            if (first) {
                take(false);
                if (second && r.halves < halves)
                    take(true);
                else
                    step = 1;
            } else if (second) {
                take(true);
            }
        } else {
            if (second)
                take(true);
            step = 1;
        }
        pos += step;
        if (pos >= words)
            pos -= words;
        d += step;
        // Past the end word: the position says so, even where the ring
        // brings it back to the start word.
        r.nextWord = d > wordCount_ ? words : pos;
    }
    return r;
}

CXmcLinkTrace::HalfWalk CXmcLinkTrace::WalkFrom(std::uint32_t word) const
{
    HalfWalk walk;
    walk.pos = word;
    // The distance is left at 0 for a position past the ring, because TakeHalf refuses such a
    // position before it looks at the distance.
    walk.d = word < GetMemoryWords() ? DistanceFromStart(word) : 0;
    return walk;
}

inline bool CXmcLinkTrace::TakeHalf(HalfWalk& walk, std::uint32_t at, std::uint32_t* status)
{
    // As Extract takes one half, with the distance carried on from the half
    // before instead of found again: within the recorded range (fewer
    // words than the ring holds) both are the same.
    const std::uint32_t words = memorySize_ / 16 * 2;
    if (walk.pos >= words) {
        endReached_ = true;
        return false;
    }
    std::uint32_t pos = walk.pos;
    std::uint64_t d = walk.d;
    const std::uint8_t* mem = memory_.get();
    for (;;) {
        ++steps_;
        if (d > wordCount_) {
            endReached_ = true;
            return false;
        }
        const std::uint8_t* e = mem + std::size_t(pos / 2) * 16;
        const bool second = (e[5] & 0x80) != 0 && width_ != 1;
        // Stays -1 when the word holds no valid half, and the loop then moves on to the next word.
        int half = -1;
        std::uint32_t step = 1;
        if ((pos & 1) == 0) {
            if (e[5] & 0x40) {
                half = 0;
            } else {
                half = second ? 1 : -1;
                step = 2;
            }
        } else if (second) {
            half = 1;
        }
        pos += step;
        if (pos >= words)
            pos -= words;
        d += step;
        if (half >= 0) {
            std::memcpy(work_.data() + std::size_t(at) * 5, e + (half ? 11 : 6), 5);
            *status = std::uint32_t(e[3]) | (std::uint32_t(e[4]) << 8) | (std::uint32_t(e[5] & 0x3F) << 16);
            // The walk is updated only when a half was found, so after a failure it still stands
            // behind the last half taken.
            walk.pos = d > wordCount_ ? words : pos;
            walk.d = d;
            return true;
        }
    }
}

inline std::uint32_t CXmcLinkTrace::Symbol(std::uint32_t k) const
{
    const std::size_t bit = std::size_t(k) * 10;
    const std::size_t byte = bit / 8;
    // Symbols are packed from the low bit up, ten bits each. The shift is 0, 2, 4 or 6, so two
    // bytes are enough: symbol 3 starts at bit 30 and takes the top two bits of byte 3 and all of
    // byte 4.
    const std::uint32_t v = std::uint32_t(work_[byte]) | (std::uint32_t(work_[byte + 1]) << 8);
    return (v >> (bit % 8)) & 0x3FF;
}

std::uint32_t CXmcLinkTrace::AdvancePast(std::uint32_t word, std::uint32_t bytes)
{
    // One half at a time, each written again where the packet's walk put
    // it (the same bytes: these halves were all taken before).
    const std::uint32_t halves = (bytes + 4) / 5;
    std::uint32_t pos = word;
    for (std::uint32_t k = 0; k < halves; ++k) {
        const Extraction e = Extract(pos, 1, k);
        pos = e.nextWord;
        if (e.halves == 0)
            break;
    }
    return pos;
}

// Classifies as far as the given symbols allow. When they are too few, it returns with the
// required number in needed, and the caller has to call again with at least that many; the info
// returned until then is incomplete.
XmcPacketInfo CXmcLinkTrace::ClassifySymbols(const std::uint8_t* packed, std::uint32_t count, int width,
                                             std::uint32_t* needed)
{
    XmcPacketInfo info;
    const std::uint32_t w = width < 1 ? 1u : std::uint32_t(width);
    auto symbol = [&](std::uint32_t k) -> std::uint32_t {
        if (k >= count)
            return 0;
        const std::size_t bit = std::size_t(k) * 10;
        const std::size_t byte = bit / 8;
        std::uint32_t v = packed[byte];
        if ((bit % 8) + 10 > 8)
            v |= std::uint32_t(packed[byte + 1]) << 8;
        return (v >> (bit % 8)) & 0x3FF;
    };
    auto need = [&](std::uint32_t n) {
        if (needed)
            *needed = n;
        return count >= n;
    };
    need(4);
    if (count < 4)
        return info;
    const std::uint32_t v = symbol(0) & 0x1FF;
    if (v == kXmcLinkUp || v == kXmcLinkDown) {
        info.packetClass = 4;
        info.kind = v == kXmcLinkUp ? 29 : 30;
        info.length = 4;
    } else if (v == kXmcStp) {
        // The fields below reach up to symbol 13, which takes four groups of four symbols.
        if (!need(16))
            return info;
        info.packetClass = 1;
        auto byteAt = [&](std::uint32_t k) { return symbol(k) & 0xFF; };
        info.sequence = ((byteAt(1) & 0x0F) << 8) | byteAt(2);
        // The packet header begins at symbol 3, after the start symbol and two symbols of sequence
        // number, so header byte n is symbol n + 3.
        const std::uint32_t h0 = byteAt(3), h2 = byteAt(5), h3 = byteAt(6);
        info.fmtType = std::uint8_t(h0 & 0x7F);
        const std::uint32_t lengthField = ((h2 & 3) << 8) | h3;
        const bool digest = (h2 & 0x80) != 0;
        const std::uint32_t fmt = (h0 >> 5) & 3;
        const std::uint32_t byteCount = ((byteAt(9) & 0x0F) << 8) | byteAt(10);
        info.kind = XmcTlpKind(info.fmtType, byteCount, lengthField);
        // Requests hold the requester ID and tag in header bytes 4 to 6, completions in bytes 8 to
        // 10. Taking each from its own place gives both the same transaction ID.
        if (info.kind >= 1 && info.kind <= 4)
            info.transactionId = (byteAt(7) << 16) | (byteAt(8) << 8) | byteAt(9);
        else if (info.kind == 5 || info.kind == 6)
            info.transactionId = (byteAt(11) << 16) | (byteAt(12) << 8) | byteAt(13);
        // The fixed 8 are the start symbol, the sequence number, the four link CRC bytes and the
        // end symbol. A three-word header with data and a length field of 4 gives 8 + 12 + 16 = 36
        // symbols.
        info.length = 8 + ((fmt & 1) ? 16 : 12) + ((fmt & 2) ? lengthField * 4 : 0) + (digest ? 4 : 0);
    } else if (v == kXmcSdp) {
        if (!need(8))
            return info;
        info.packetClass = 2;
        info.kind = XmcDllpKind(symbol(1) & 0xFF);
        info.sequence = ((symbol(3) & 0xFF) << 8) | (symbol(4) & 0xFF);
        info.length = 8;
    } else if (v == kXmcCom) {
        // An ordered set is sent on all lanes at once, so symbol k of lane 0 is found at k * w. On
        // four lanes the second symbol is number 4 and the first four symbol times take 16.
        if (!need(4 * w))
            return info;
        info.packetClass = 3;
        const std::uint32_t second = symbol(w) & 0xFF;
        info.length = 4 * w;
        if (second == 0x1C)
            info.kind = 9;
        else if (second == 0x7C)
            info.kind = 10;
        else if (second == 0x3C)
            info.kind = 11;
        else if ((symbol(2 * w) & 0xFF) == 0xBC)
            info.kind = 12;
        else {
            // The training set identifier is symbol 6 of the lane, beyond the four symbol times
            // asked for so far. On four lanes it is number 24, so 32 symbols are needed, and the
            // whole set is 64 long.
            if (!need(8 * w))
                return info;
            const std::uint32_t id = symbol(6 * w) & 0xFF;
            if (id == 0x4A || id == 0x45) {
                info.kind = id == 0x4A ? 13 : 14;
                info.length = 16 * w;
            }
        }
    } else {
        info.length = 4;   // no packet starts here
    }
    return info;
}

// Finds the first start symbol at or after word, classifies the packet and looks for its end. To
// walk the trace, pass nextWord back in until found stays false; the bytes in work_ belong to the
// latest call.
XmcPacketInfo CXmcLinkTrace::DecodeNext(std::uint32_t word)
{
    XmcPacketInfo info;
    info.linkId = linkId_;
    const std::uint32_t words = memorySize_ / 16 * 2;
    if (words == 0) {
        endReached_ = true;
        return info;
    }
    const std::uint32_t w = width_ < 1 ? 1u : std::uint32_t(width_);
    if (word >= words) {
        endReached_ = true;
        return info;
    }
    // Find a start symbol.
    std::uint32_t pos = word;
    std::uint32_t start = 0;
    std::uint32_t v = 0;
    Extraction e;
    std::uint64_t walked = 0;
    for (;;) {
        e = Extract(pos, 1, 0);
        if (e.halves == 0)
            return info;
        v = Symbol(0) & 0x1FF;
        // Only the first symbol of a half is tested, so a start symbol in another position does
        // not begin a packet.
        if (XmcIsStart(v)) {
            start = e.firstWord;
            break;
        }
        const std::uint32_t next =
            DistanceFromStart(e.firstWord) >= wordCount_ ? words : (e.firstWord + 1) % words;
        if (next >= words) {
            endReached_ = true;
            return info;
        }
        walked += (next + words - pos) % words;
        // Limits the search to one pass over the recorded range, so a ring without any start
        // symbol cannot keep it going around.
        if (walked > std::uint64_t(wordCount_) + 2) {
            endReached_ = true;
            return info;
        }
        pos = next;
    }
    std::uint32_t halves = 1;
    std::uint32_t after = e.nextWord;       // word after the last half taken
    std::uint32_t lastStatus = e.lastEntryStatus;
    std::uint32_t length = 0;   // from the header or the ordered set
    HalfWalk walk = WalkFrom(after);
    for (;;) {
        std::uint32_t needed = 0;
        info = ClassifySymbols(work_.data(), halves * 4, int(w), &needed);
        // One half is enough for a link event, but a transaction packet asks for 16 symbols, so
        // three more halves are taken and the next round classifies it again.
        if (needed <= halves * 4) {
            length = info.length;
            break;
        }
        while (halves * 4 < needed) {
            std::uint32_t status = 0;
            if (!TakeHalf(walk, halves, &status)) {
                // The recording ends inside the header, so the partly filled info is replaced by
                // one that reports no packet.
                info = XmcPacketInfo{};
                info.linkId = linkId_;
                return info;
            }
            after = walk.pos;
            lastStatus = status;
            ++halves;
        }
    }
    info.linkId = linkId_;
    info.startWord = start;

    // Packet end: the next group of four that begins with a start symbol.
    std::uint32_t scanned = halves * 4;
    std::uint32_t packetAfter = after;
    std::uint32_t packetStatus = lastStatus;
    bool dataEnded = false;
    if (info.packetClass == 4) {
        scanned = 4;
    } else {
        for (;;) {
            if (scanned >= kMaxPacketSymbols)
                break;
            std::uint32_t status = 0;
            if (!TakeHalf(walk, halves, &status)) {
                dataEnded = true;
                break;
            }
            // The half with the next start symbol is already in work_ but is not counted, and
            // after stays in front of it, so the next call begins there.
            if (XmcIsStart(Symbol(halves * 4) & 0x1FF))
                break;
            after = walk.pos;
            lastStatus = status;
            ++halves;
            scanned += 4;
            packetAfter = after;
            packetStatus = lastStatus;
        }
    }
    if (dataEnded) {
        // The symbols past what was recorded stay zero.
        const std::uint32_t haveBytes = halves * 5;
        // With no following start symbol to mark the end, the length from the header decides.
        // Whatever it covers beyond the recorded halves is cleared, as work_ may still hold bytes
        // of an earlier packet.
        const std::uint32_t needBytes = std::min(length, kMaxPacketSymbols) * 10 / 8;
        if (needBytes > haveBytes)
            std::memset(work_.data() + haveBytes, 0, needBytes - haveBytes);
        if (length < scanned) {
            // More was scanned than the packet holds, so the position after its real end is found
            // by walking again: a length of 36 symbols is 45 bytes, or 9 halves, even if 10 were
            // taken.
            packetAfter = AdvancePast(start, length * 10 / 8);
        }
        info.length = std::min(length, kMaxPacketSymbols);
    } else {
        info.length = scanned;
    }
    if (w >= 8) {
        // A pad group is no start symbol, so the scan above has already taken it in. It can be
        // left over only behind a link event, which is not scanned, or behind a packet cut to its
        // header length.
        const Extraction x = Extract(packetAfter, 1, (info.length * 10 / 8 + 4) / 5);
        if (x.halves == 1 && (Symbol(info.length) & 0x1FF) == kXmcPad && info.length + 4 <= kMaxPacketSymbols) {
            info.length += 4;
            info.pad = true;
            packetAfter = x.nextWord;
            packetStatus = x.lastEntryStatus;
        }
    }
    info.found = true;
    // At the end of the recording this is the ring size, which makes the next call return without
    // a packet.
    info.nextWord = packetAfter;
    info.packedBytes = info.length * 10 / 8;
    info.status = EntryStatus(start);
    info.lastStatusBit10 = info.packedBytes > 3 && ((packetStatus >> 10) & 1) != 0;
    info.symbolTimes = info.length / w;
    // A partly used symbol time counts in full. On eight lanes a packet starting in the second
    // half also spans one more: 16 symbols from an odd word take 4, 8 and 4 lanes, so 3 symbol
    // times and not 2.
    if ((info.packetClass == 1 || info.packetClass == 2) && (info.length % w != 0 || (w == 8 && (start & 1))))
        ++info.symbolTimes;
    return info;
}
