/*
 * Maps a trace file and hands out its sample records, either from the mapping or from a packed
 * copy in memory. Open only maps the file; ReadHeader must follow, since the record count, record
 * size and first record offset come from it. LoadSamples may then build the copy, after which
 * RecordData reads from there, while Samples works only with the copy.
 */
#include "plugins/simulator/Kvt715Trace.h"

#include "comm/DeviceCommands.h"

#include <cstring>
#include <new>

namespace sim {

using qb::comm::ReadLe32;
using qb::comm::WriteLe32;

bool CKvt715Trace::Open()
{
    Close();
    open_ = file_.Open(path_);
    return open_;
}

void CKvt715Trace::Close()
{
    samples_.reset();
    file_.Close();
    open_ = false;
}

bool CKvt715Trace::ReadHeader()
{
    if (!open_ || file_.Size() < kFileHeaderSize || !file_.Data())
        return false;
    std::memcpy(header_, file_.Data(), kFileHeaderSize);
    std::memcpy(trace_, header_ + kTraceHeaderOffset, kTraceHeaderSize);
    const std::uint32_t first = ReadLe32(header_ + 50);
    const std::uint32_t last = ReadLe32(header_ + 54);
    // Both ends count: samples 100 to 355 give 256 records. The words are adjusted in trace_ only,
    // so header_ keeps them as the file has them.
    WriteLe32(trace_ + 16, last - first + 1);
    WriteLe32(trace_ + 20, ReadLe32(trace_ + 20) - first);
    firstRecord_ = ReadLe32(header_ + 58);
    samples_.reset();   // of the header read before
    return true;
}

std::uint32_t CKvt715Trace::Word(std::uint32_t offset) const
{
    return offset + 4 <= kTraceHeaderSize ? ReadLe32(trace_ + offset) : 0;
}

void CKvt715Trace::TraceHeader(std::uint8_t out[kTraceHeaderSize]) const
{
    std::memcpy(out, trace_, kTraceHeaderSize);
}

const std::uint8_t* CKvt715Trace::RecordData(std::uint32_t index) const
{
    if (!open_ || !file_.Data())
        return nullptr;
    const std::uint64_t width = RecordSize();
    // The index is replaced before either source is chosen, so both treat an index past the end
    // alike.
    if (index >= RecordCount())
        index = 0;
    if (samples_)
        return samples_.get() + index * width;
    // In the file 8 more bytes follow each sample, but the copy leaves them out. With a width of
    // 32, record 3 starts 120 bytes after the first record in the file and 96 bytes into the copy.
    const std::uint64_t at = firstRecord_ + static_cast<std::uint64_t>(index) * (width + 8);
    if (at > file_.Size() || width > file_.Size() - at)
        return nullptr;
    return file_.Data() + at;
}

bool CKvt715Trace::LoadSamples()
{
    if (samples_)
        return true;
    const std::uint64_t width = RecordSize();
    const std::uint32_t count = RecordCount();
    // Records lie one after the other: when the last is in the file, all are.
    if (!open_ || width == 0 || count == 0 || !RecordData(count - 1))
        return false;
    std::unique_ptr<std::uint8_t[]> samples(new (std::nothrow) std::uint8_t[count * width]);
    if (!samples)
        return false;
    const std::uint8_t* from = file_.Data() + firstRecord_;
    std::uint8_t* to = samples.get();
    for (std::uint32_t i = 0; i < count; ++i, from += width + 8, to += width)
        std::memcpy(to, from, width);
    // Set only once every sample is copied, because RecordData uses the buffer as soon as it
    // exists.
    samples_ = std::move(samples);
    return true;
}

const std::uint8_t* CKvt715Trace::Samples(std::uint32_t first, std::uint32_t count) const
{
    // Comparing with the remaining records avoids the wrap that first + count could have.
    if (!samples_ || first >= RecordCount() || count > RecordCount() - first)
        return nullptr;
    return samples_.get() + static_cast<std::uint64_t>(first) * RecordSize();
}

bool CKvt715Trace::ReadRecord(std::uint32_t index, std::uint8_t* destination) const
{
    const std::uint8_t* data = RecordData(index);
    if (!data)
        return false;
    std::memcpy(destination, data, RecordSize());
    return true;
}

bool CKvt715Trace::ReadRecords(std::uint8_t* destination, std::uint32_t first, std::uint32_t last) const
{
    bool ok = false;
    const std::uint32_t width = RecordSize();
    // The 64-bit counter lets the loop end even when last is 0xFFFFFFFF. With first above last
    // nothing is copied and the result is false.
    for (std::uint64_t i = first; i <= last; ++i) {
        ok = ReadRecord(static_cast<std::uint32_t>(i), destination);
        if (!ok)
            break;
        destination += width;
    }
    return ok;
}

} // namespace sim
