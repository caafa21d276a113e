#pragma once
// The text of an export on its way to the file: lines are appended to a
// buffer that is written out once it holds kWriteBytes, and at the end
// (Flush), so a trace of millions of lines takes a few hundred writes
// instead of one a line. Both trace kinds' text exports write through it.
// A failed write gives false; the file's error text tells why.

#include <cstddef>
#include <cstdint>
#include <string>

class CTraceFile;

class CTraceTextWriter {
public:
    static constexpr std::size_t kWriteBytes = 1 << 20;

    // Writes from the start of the file, which must outlive the writer.
    explicit CTraceTextWriter(CTraceFile& file);
    CTraceTextWriter(const CTraceTextWriter&) = delete;
    CTraceTextWriter& operator=(const CTraceTextWriter&) = delete;

    // The buffer: callers append their lines (line ends as written) in
    // place, then call Spill.
    std::string& Text() { return out_; }
    // Appends text with each "\n" made "\r\n", then Spill.
    bool AppendLines(const std::string& text);
    // Writes the buffer once it holds kWriteBytes.
    bool Spill() { return out_.size() < kWriteBytes || Flush(); }
    // Writes what the buffer holds.
    bool Flush();

private:
    CTraceFile& file_;
    std::uint64_t at_ = 0;
    std::string out_;
};
