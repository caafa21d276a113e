#pragma once
// A recorded analyzer trace file, read for playback: the 242-byte file
// header, the instrument's 64-byte trace header inside it (adjusted to the
// records the file holds) and random access to the sample records. The file
// is mapped, so reading a sample is a copy and never a seek; once the
// samples are loaded they sit one after the other in one buffer, so a run
// of them is one piece.

#include "platform/MappedFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sim {

class CKvt715Trace {
public:
    static constexpr std::uint32_t kFileHeaderSize = 242;
    static constexpr std::uint32_t kTraceHeaderSize = 64;
    static constexpr std::uint32_t kTraceHeaderOffset = 98;

    explicit CKvt715Trace(std::string path) : path_(std::move(path)) {}

    bool Open();
    // Reads the file header and adjusts the trace header: word +16 becomes
    // last - first + 1, word +20 loses the first sample number.
    bool ReadHeader();
    void Close();
    bool IsOpen() const { return open_; }

    std::uint32_t RecordCount() const { return Word(16); }
    std::uint32_t RecordSize() const { return Word(12); }
    std::uint32_t FirstRecordOffset() const { return firstRecord_; }
    // Word at a byte offset of the adjusted trace header (0 outside it).
    std::uint32_t Word(std::uint32_t offset) const;
    void TraceHeader(std::uint8_t out[kTraceHeaderSize]) const;

    // The first W bytes of record index; an index at or beyond the record
    // count reads record 0. false when the record lies beyond the file.
    bool ReadRecord(std::uint32_t index, std::uint8_t* destination) const;
    // Records first to last into consecutive W-byte slots; stops at the
    // first failure and returns the result of the last read.
    bool ReadRecords(std::uint8_t* destination, std::uint32_t first, std::uint32_t last) const;
    // Direct view of record index's sample (W bytes), or null as for ReadRecord.
    const std::uint8_t* RecordData(std::uint32_t index) const;
    // Copies the first W bytes of every record into one buffer, once per
    // opened file; false (the records are then read from the file) when a
    // record lies beyond the file or the memory is not there.
    bool LoadSamples();
    // The samples first .. first + count - 1 in one piece (W bytes each), or
    // null when they are not loaded or not all below the record count.
    const std::uint8_t* Samples(std::uint32_t first, std::uint32_t count) const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    plat::MappedFile file_;
    bool open_ = false;
    std::uint8_t header_[kFileHeaderSize] = {};
    std::uint8_t trace_[kTraceHeaderSize] = {};
    std::uint32_t firstRecord_ = 0;
    std::unique_ptr<std::uint8_t[]> samples_;   // RecordCount() samples of W bytes, or none
};

} // namespace sim
