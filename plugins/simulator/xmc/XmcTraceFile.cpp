#include "plugins/simulator/xmc/XmcTraceFile.h"
#include "platform/Files.h"

#include "plugins/simulator/xmc/XmcLinkTrace.h"
#include "plugins/simulator/xmc/XmcPacketCrc.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<std::uint64_t> gXmcMemoryLimit{CXmcLinkTrace::kMaxMemorySize};

// A recorded packet trace file larger than this is refused.
constexpr std::uint64_t kXmcMaxPacketFile = 2ull << 30;

std::uint32_t XmcFileLe32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint64_t XmcFileLe64(const std::uint8_t* p)
{
    return XmcFileLe32(p) | (std::uint64_t(XmcFileLe32(p + 4)) << 32);
}

int XmcFileWidth(std::uint32_t word)
{
    switch (word) {
    case 2: case 4: case 8: case 12: case 16: case 32:
        return int(word);
    default:
        return 1;
    }
}

constexpr char kXmcRawId[17] = "Raw Trace Memory";

} // namespace

void CXmcTraceFile::SetMemoryLimitForTesting(std::uint64_t bytes)
{
    gXmcMemoryLimit = std::min<std::uint64_t>(bytes, CXmcLinkTrace::kMaxMemorySize);
}

std::uint64_t CXmcTraceFile::MemoryLimit() { return gXmcMemoryLimit; }

CXmcTraceFile::CXmcTraceFile(std::string path) : path_(std::move(path)) {}

CXmcTraceFile::~CXmcTraceFile()
{
    if (file_)
        std::fclose(file_);
}

bool CXmcTraceFile::Open()
{
    if (file_)
        return true;
    if (path_.empty()) {
        error_ = "no trace file";
        return false;
    }
    std::string refused;
    file_ = plat::OpenRegularFileStream(path_, &refused);
    if (!file_) {
        error_ = refused == plat::NotRegularFileText(path_) ? refused : "cannot open " + path_;
        return false;
    }
    fileSize_ = FileSize();
    return true;
}

std::uint64_t CXmcTraceFile::FileSize()
{
    if (!file_ || std::fseek(file_, 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(file_);
    return size < 0 ? 0 : std::uint64_t(size);
}

std::size_t CXmcTraceFile::ReadAt(std::uint64_t offset, void* dst, std::size_t n)
{
    if (!file_ || n == 0 || offset >= fileSize_)
        return 0;
    if (std::fseek(file_, long(offset), SEEK_SET) != 0)
        return 0;
    return std::fread(dst, 1, n, file_);
}

bool CXmcTraceFile::ReadHeader()
{
    if (!file_) {
        error_ = "trace file not open";
        return false;
    }
    std::uint8_t id[17] = {};
    if (ReadAt(0, id, sizeof id) != sizeof id) {
        error_ = "trace file header cannot be read";
        return false;
    }
    raw_ = std::memcmp(id, kXmcRawId, sizeof id) == 0;
    return raw_ ? ReadRawHeader() : ReadPacketHeader();
}

bool CXmcTraceFile::ReadRawHeader()
{
    std::vector<std::uint8_t> h(kRawHeaderSize, 0);
    const std::size_t got = ReadAt(0, h.data(), h.size());
    if (got < 132) {
        error_ = "raw trace header is cut short";
        return false;
    }
    const std::uint32_t version = XmcFileLe32(&h[32]);
    version_ = version >= 3 ? 3 : int(version);
    const std::size_t need = version_ >= 3 ? kRawHeaderSize : version_ == 2 ? 116 + 2144 : 132;
    if (got < need) {
        error_ = "raw trace header is cut short";
        return false;
    }
    Direction& d1 = dir_[1];
    Direction& d0 = dir_[0];
    const std::uint64_t size1 = version_ >= 3 ? XmcFileLe32(&h[124]) : XmcFileLe32(&h[72]);
    const std::uint64_t size0 = version_ >= 3 ? XmcFileLe32(&h[128]) : XmcFileLe32(&h[100]);
    if (size1 > MemoryLimit() || size0 > MemoryLimit()) {
        error_ = "raw trace memory size out of range";
        return false;
    }
    d1.memorySize = std::uint32_t(size1);
    d0.memorySize = std::uint32_t(size0);
    width_ = XmcFileWidth(XmcFileLe32(&h[40]));
    auto pointers = [&](Direction& d, std::size_t at) {
        d.writePointer = XmcFileLe32(&h[at]) & 0x7FFFFFFF;
        d.wrapped = XmcFileLe32(&h[at + 4]) != 0;
        d.triggerWord = (XmcFileLe32(&h[at + 8]) & 0x7FFFFFFF) * 4u;
        d.triggerBit = XmcFileLe32(&h[at + 12]) != 0;
        d.newestStamp = XmcFileLe64(&h[at + 16]) & 0xFFFFFFFFFFFFull;
    };
    pointers(d1, 48);
    pointers(d0, 76);
    if (version_ >= 2)
        usableWord_ = XmcFileLe32(&h[112]);
    if (version_ >= 3) {
        // The amounts are what the file holds per link (the read-out rounds them up to
        // whole blocks, so they may exceed the memory): link 1 follows link 0's amount.
        d1.amount = XmcFileLe32(&h[72]);
        d0.amount = XmcFileLe32(&h[100]);
        d1.startOffset = d1.memorySize ? XmcFileLe32(&h[116]) % d1.memorySize : 0;
        d0.startOffset = d0.memorySize ? XmcFileLe32(&h[120]) % d0.memorySize : 0;
    }
    if (version_ >= 2) {
        const std::size_t at = version_ >= 3 ? 256 : 116;
        std::memcpy(d0.control.data(), &h[at], 48);
        std::memcpy(d1.control.data(), &h[at + 48], 48);
        std::memcpy(d0.status.data(), &h[at + 96], 1024);
        std::memcpy(d1.status.data(), &h[at + 96 + 1024], 1024);
    } else if (version_ == 1) {
        // After both memories: link 1 control, link 0 control, link 1 status, link 0 status.
        const std::uint64_t at = 108 + size1 + size0;
        ReadAt(at, d1.control.data(), 48);
        ReadAt(at + 48, d0.control.data(), 48);
        ReadAt(at + 96, d1.status.data(), 1024);
        ReadAt(at + 96 + 1024, d0.status.data(), 1024);
    }
    return true;
}

bool CXmcTraceFile::ReadPacketHeader()
{
    std::uint8_t h[kPacketHeaderSize] = {};
    if (ReadAt(0, h, sizeof h) != sizeof h) {
        error_ = "trace file header is cut short";
        return false;
    }
    if (fileSize_ > kXmcMaxPacketFile) {
        error_ = "trace file too large";
        return false;
    }
    version_ = 0;
    width_ = XmcFileWidth(XmcFileLe32(&h[221]));
    std::memcpy(image_.data(), &h[177], kTraceHeaderImageSize);
    image_[0] = 4;
    image_[1] = image_[2] = image_[3] = 0;
    const std::uint64_t recordStart = XmcFileLe32(&h[25]);
    const std::uint64_t tableStart = recordStart + XmcFileLe32(&h[29]);
    const std::uint32_t first = XmcFileLe32(&h[65]);
    const std::uint32_t last = XmcFileLe32(&h[69]);
    const std::uint32_t trigger = XmcFileLe32(&h[189]);
    const std::uint32_t firstSavedOffset = XmcFileLe32(&h[73]);
    std::uint64_t count = last >= first ? std::uint64_t(last) - first + 1 : 0;
    triggerPacket_ = (count && trigger >= first && trigger <= last) ? trigger - first : 0;
    // The direction table must lie in the file; packets beyond it are not read.
    const std::uint64_t tableEntries = tableStart < fileSize_ ? (fileSize_ - tableStart) / 10 : 0;
    count = std::min(count, tableEntries);
    std::vector<std::uint8_t> table(std::size_t(count) * 10);
    if (count && ReadAt(tableStart, table.data(), table.size()) != table.size())
        count = 0;
    // The records, read once to find their lengths.
    if (recordStart < fileSize_ && count) {
        data_.resize(std::size_t(fileSize_ - recordStart));
        data_.resize(ReadAt(recordStart, data_.data(), data_.size()));
    }
    dataStart_ = recordStart;
    records_.clear();
    records_.reserve(std::size_t(count));
    std::uint64_t at = 0;   // in data_
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at + 10 > data_.size())
            break;
        const std::uint8_t* r = data_.data() + at;
        Record rec;
        rec.offset = at;
        rec.stamp = XmcFileLe64(r) & 0xFFFFFFFFFFFFull;
        rec.status = std::uint32_t(r[7]) | (std::uint32_t(r[8]) << 8) | (std::uint32_t(r[9]) << 16);
        rec.link = (table[std::size_t(i) * 10 + 1] >> 4) & 1;
        const std::uint64_t available = data_.size() - at - 10;
        const std::uint32_t symbols = std::uint32_t(std::min<std::uint64_t>(available * 8 / 10, 16u * 32u));
        std::uint32_t needed = 0;
        const XmcPacketInfo shape = CXmcLinkTrace::ClassifySymbols(r + 10, symbols, width_, &needed);
        std::uint32_t length = shape.length;
        if (needed > symbols)
            length = symbols / 4 * 4;   // cut short: what the file holds
        if (length == 0)
            break;
        length = std::min(length, CXmcLinkTrace::kMaxPacketSymbols);
        rec.symbols = length;
        // On a wide link four PAD symbols may end the record; the packet
        // table's next offset tells them from the next record's time stamp.
        if (width_ >= 8 && i + 1 < count && length + 4 <= CXmcLinkTrace::kMaxPacketSymbols) {
            const std::uint64_t bit = std::uint64_t(length) * 10;
            if ((bit + 9) / 8 < available) {
                const std::uint32_t v = (std::uint32_t(r[10 + bit / 8]) | (std::uint32_t(r[10 + bit / 8 + 1]) << 8)) >>
                                        (bit % 8);
                const std::uint64_t next =
                    std::uint64_t(XmcFileLe32(&table[std::size_t(i + 1) * 10 + 2])) - firstSavedOffset + recordStart;
                const std::uint64_t padded = recordStart + at + 10 + std::uint64_t(length + 4) * 10 / 8;
                if ((v & 0x1FF) == 0x1F7 && next == padded)
                    length += 4;
            }
        }
        rec.bytes = length * 10 / 8;
        rec.entries = width_ == 1 ? (rec.bytes + 4) / 5 : (rec.bytes + 9) / 10;
        records_.push_back(rec);
        at += 10 + std::uint64_t(rec.bytes);
    }
    if (!ChoosePlay())
        return false;
    std::uint64_t entries[2] = {0, 0};
    for (int l = 0; l < 2; ++l)
        dir_[l].packets = 0;
    playedBytes_ = 0;
    for (std::uint64_t j = 0; j < playCount_; ++j) {
        const Record& rec = records_[RecordOf(playFirst_ + std::int64_t(j))];
        entries[rec.link] += rec.entries;
        ++dir_[rec.link].packets;
        playedBytes_ += 10 + std::uint64_t(rec.bytes);
    }
    for (int l = 0; l < 2; ++l) {
        const std::uint64_t size = entries[l] * 16 + 32;
        if (size > MemoryLimit()) {
            error_ = "recorded trace too large for the trace memory";
            return false;
        }
        dir_[l].memorySize = std::uint32_t(size);
    }
    return true;
}

void CXmcTraceFile::SetPlayDepth(std::uint32_t depth, std::uint32_t post)
{
    depth_ = depth;
    post_ = std::min(post, depth);
}

std::size_t CXmcTraceFile::RecordOf(std::int64_t g) const
{
    const std::int64_t n = std::int64_t(records_.size());
    return std::size_t(((g % n) + n) % n);
}

std::int64_t CXmcTraceFile::PassOf(std::int64_t g) const
{
    const std::int64_t n = std::int64_t(records_.size());
    return g >= 0 ? g / n : -((-g + n - 1) / n);
}

bool CXmcTraceFile::ChoosePlay()
{
    const std::size_t n = records_.size();
    playFirst_ = 0;
    playCount_ = n;
    playTriggered_ = true;
    passTicks_ = 0;
    seqStep_[0] = seqStep_[1] = 0;
    if (depth_ == 0 || n == 0)
        return true;
    // Each pass lies the recording's span later, and some more, so that a
    // pass begins after the one before has ended on both links; a multiple
    // of 133 ticks keeps every symbol time of a pass whole.
    std::uint64_t lowest = records_.front().stamp, highest = lowest;
    for (const Record& rec : records_) {
        lowest = std::min(lowest, rec.stamp);
        highest = std::max(highest, rec.stamp);
    }
    passTicks_ = ((highest - lowest) / 133 + 16) * 133;
    // The TLPs of a link are numbered one after the other: a pass numbers
    // on by as many as the file has.
    for (int l = 0; l < 2; ++l) {
        bool seen = false;
        std::uint32_t firstSeq = 0, lastSeq = 0;
        for (const Record& rec : records_) {
            if (rec.link != l)
                continue;
            const std::uint8_t* r = data_.data() + rec.offset + 10;
            // What the file holds of the record (its end may be cut off).
            const std::uint64_t held = (data_.size() - rec.offset - 10) * 8 / 10;
            const std::uint32_t symbols = std::uint32_t(std::min<std::uint64_t>(rec.symbols, held));
            std::uint32_t needed = 0;
            const XmcPacketInfo info = CXmcLinkTrace::ClassifySymbols(r, symbols, width_, &needed);
            if (info.packetClass != 1 || needed > symbols)
                continue;
            if (!seen)
                firstSeq = info.sequence;
            lastSeq = info.sequence;
            seen = true;
        }
        seqStep_[l] = seen ? ((lastSeq - firstSeq + 1) & 0xFFF) : 0;
    }
    // Per direction the memory holds half the depth; the part before the
    // trigger holds its share of it.
    // (A depth beyond what the trace memory can have fills the memory.)
    const std::uint64_t most = MemoryLimit() > 48 ? (MemoryLimit() - 32) / 16 : 1;
    const std::uint64_t whole = std::min<std::uint64_t>(std::max<std::uint64_t>(1, depth_ / 32), most);
    const std::uint64_t before = std::min<std::uint64_t>((std::uint64_t(depth_) - post_) / 32, whole);
    const std::int64_t trigger = triggerPacket_ < n ? std::int64_t(triggerPacket_) : 0;
    std::uint64_t used[2] = {0, 0};
    std::int64_t first = trigger;
    for (std::int64_t g = trigger - 1;; --g) {
        const Record& rec = records_[RecordOf(g)];
        if (used[rec.link] + rec.entries > before)
            break;
        used[rec.link] += rec.entries;
        first = g;
    }
    used[0] = used[1] = 0;
    std::uint64_t count = 0;
    for (std::int64_t g = first;; ++g) {
        const Record& rec = records_[RecordOf(g)];
        if (used[rec.link] + rec.entries > whole)
            break;
        used[rec.link] += rec.entries;
        ++count;
    }
    playFirst_ = first;
    playCount_ = count;
    // A depth too small for the trigger packet records no trigger.
    playTriggered_ = trigger - first < std::int64_t(count);
    triggerPacket_ = playTriggered_ ? std::uint32_t(trigger - first) : 0;
    return true;
}

bool CXmcTraceFile::ReadMemories(CXmcLinkTrace& link1, CXmcLinkTrace& link0)
{
    if (link1.GetMemorySize() != dir_[1].memorySize || link0.GetMemorySize() != dir_[0].memorySize) {
        error_ = "trace memories not sized for the file";
        return false;
    }
    if (raw_)
        return ReadRawMemories(link1, link0);
    // A recorded packet trace builds its memories whole.
    for (Direction& d : dir_)
        d.loaded = d.memorySize;
    return ReadPacketMemories(link1, link0);
}

bool CXmcTraceFile::ReadRawMemories(CXmcLinkTrace& link1, CXmcLinkTrace& link0)
{
    dir_[0].loaded = dir_[1].loaded = 0;
    auto whole = [&](CXmcLinkTrace& link, Direction& d, std::uint64_t at) {
        if (link.GetMemorySize())
            d.loaded = ReadAt(at, link.Memory(), link.GetMemorySize());
        return at + link.GetMemorySize();
    };
    auto ring = [&](CXmcLinkTrace& link, Direction& d, std::uint64_t at) {
        const std::uint32_t size = link.GetMemorySize();
        const std::uint64_t next = at + d.amount;
        if (size == 0 || d.amount == 0)
            return next;
        // Bytes beyond one memory's worth are the ring coming round again: not loaded.
        const std::uint32_t fill = std::min(d.amount, size);
        const std::uint32_t firstPart = std::min(fill, size - d.startOffset);
        d.loaded = ReadAt(at, link.Memory() + d.startOffset, firstPart);
        if (fill > firstPart && d.loaded == firstPart)
            d.loaded += ReadAt(at + firstPart, link.Memory(), fill - firstPart);
        return next;
    };
    switch (version_) {
    case 0:
        whole(link0, dir_[0], whole(link1, dir_[1], 104));
        break;
    case 1:
        whole(link0, dir_[0], whole(link1, dir_[1], 108));
        break;
    case 2:
        whole(link1, dir_[1], whole(link0, dir_[0], 116 + 2144));
        break;
    default:
        ring(link1, dir_[1], ring(link0, dir_[0], kRawHeaderSize));
        break;
    }
    return true;
}

bool CXmcTraceFile::ReadPacketMemories(CXmcLinkTrace& link1, CXmcLinkTrace& link0)
{
    CXmcLinkTrace* links[2] = {&link0, &link1};
    std::uint64_t pos[2] = {16, 16};   // the recorded range starts after the first entry
    std::uint64_t previous[2] = {0, 0};
    std::uint64_t sum[2] = {0, 0};
    for (int l = 0; l < 2; ++l) {
        dir_[l].triggerBit = false;
        dir_[l].triggerWord = 0;
    }
    const bool played = depth_ != 0;
    const std::int64_t firstPass = records_.empty() ? 0 : PassOf(playFirst_);
    std::uint64_t base = 0;   // a multiple of 133 ticks at or below every stamp
    if (!records_.empty()) {
        base = records_.front().stamp;
        for (const Record& rec : records_)
            base = std::min(base, rec.stamp);
        base = base / 133 * 133;
    }
    // A packet's time stamp: pass 0 from the file's lowest one on.
    auto stampOf = [&](std::int64_t g) {
        const Record& rec = records_[RecordOf(g)];
        return rec.stamp - base + std::uint64_t(PassOf(g) - firstPass) * passTicks_;
    };
    if (!records_.empty()) {
        if (played) {
            // Time starts with the played packets, at a multiple of 133 ticks.
            std::uint64_t origin = stampOf(playFirst_);
            for (std::uint64_t j = 0; j < playCount_; ++j)
                origin = std::min(origin, stampOf(playFirst_ + std::int64_t(j)));
            previous[0] = previous[1] = origin / 133 * 133;
        } else {
            previous[0] = previous[1] = records_.front().stamp - base;
        }
    }
    const bool narrow = width_ == 1;
    std::vector<std::uint8_t> renumbered;
    for (std::uint64_t j = 0; j < playCount_; ++j) {
        const std::int64_t g = playFirst_ + std::int64_t(j);
        const Record& rec = records_[RecordOf(g)];
        CXmcLinkTrace& link = *links[rec.link];
        const std::uint64_t size = link.GetMemorySize();
        std::uint8_t* mem = link.Memory();
        if (!mem || size < 32)
            continue;
        std::uint64_t& p = pos[rec.link];
        if (p + 16 > size)
            p = 0;
        if (j == triggerPacket_ && playTriggered_) {
            dir_[rec.link].triggerBit = true;
            dir_[rec.link].triggerWord = std::uint32_t(p / 8);
        }
        const std::uint64_t stamp = stampOf(g);
        const std::uint64_t gap = ((stamp - previous[rec.link]) & 0xFFFFFFFFFFFFull) & 0xFFFFFF;
        previous[rec.link] = stamp;
        sum[rec.link] += gap;
        std::uint8_t* e = mem + p;
        e[0] = std::uint8_t(gap);
        e[1] = std::uint8_t(gap >> 8);
        e[2] = std::uint8_t(gap >> 16);
        e[3] = std::uint8_t(rec.status);
        e[4] = std::uint8_t(rec.status >> 8);
        e[5] = std::uint8_t((rec.status >> 16) & 0x3F);
        const std::uint8_t* src = data_.data() + rec.offset + 10;
        std::uint64_t have = data_.size() - rec.offset - 10;
        // A later pass numbers its TLPs and Acks on.
        const std::int64_t pass = PassOf(g) - firstPass;
        if (played && pass > 0 && have >= rec.bytes) {
            renumbered.assign(src, src + rec.bytes);
            renumbered.resize(std::size_t(rec.bytes) + 2, 0);
            const std::uint64_t k = std::uint64_t(pass) & 0xFFF;
            if (xmclink::Renumber(renumbered.data(), rec.symbols, width_, std::uint32_t(k * seqStep_[rec.link]),
                                  std::uint32_t(k * seqStep_[1 - rec.link]))) {
                src = renumbered.data();
                have = rec.bytes;
            }
        }
        std::uint32_t left = rec.bytes;
        std::uint64_t done = 0;
        bool firstEntry = true;
        while (left) {
            if (!firstEntry) {
                p += 16;
                if (p + 16 > size)
                    p = 0;
                e = mem + p;
                std::memset(e, 0, 6);
            }
            firstEntry = false;
            const std::uint32_t n = (narrow || left < 6) ? std::min<std::uint32_t>(left, 5) : std::min<std::uint32_t>(left, 10);
            const std::uint64_t copy = done < have ? std::min<std::uint64_t>(n, have - done) : 0;
            std::memset(e + 6, 0, 10);
            if (copy)
                std::memcpy(e + 6, src + done, std::size_t(copy));
            e[5] = std::uint8_t((e[5] & 0x3F) | (n > 5 ? 0xC0 : 0x40));
            done += n;
            left -= n;
        }
        p += 16;
        if (p + 16 > size)
            p = 0;
    }
    for (int l = 0; l < 2; ++l) {
        dir_[l].writePointer = dir_[l].memorySize / 32;
        dir_[l].wrapped = false;
        dir_[l].newestStamp = sum[l] & 0xFFFFFFFFFFFFull;
    }
    return true;
}
