#pragma once
// An archive's byte stream over a part of a trace file: loading reads from
// a start offset up to a limit (the file's size) through a 4096-byte
// buffer; storing appends from the start offset. Remaining() is what is
// left up to the limit, so the archive refuses any count or text length
// that claims more than the file still holds before anything is allocated.
// The caller holds the file's lock around the whole archive.

#include "platform/Archive.h"

#include <cstdint>
#include <string>
#include <vector>

class CTraceFile;

class CTraceFileStream : public plat::ByteStream {
public:
    static constexpr std::size_t kBufferSize = 4096;

    enum class Mode { Load, Store };
    CTraceFileStream(CTraceFile& file, std::uint64_t start, std::uint64_t limit, Mode mode);
    ~CTraceFileStream() override = default;

    std::size_t Read(void* buffer, std::size_t size) override;
    bool Write(const void* data, std::size_t size) override;   // buffered
    std::uint64_t Remaining() const override;
    // File offset of the next byte read or written.
    std::uint64_t Position() const override { return position_ + (mode_ == Mode::Store ? buffer_.size() : 0); }
    // Writes what is buffered; false with the file's error text.
    bool Flush();
    // The file's error text of the last failed transfer.
    const std::string& GetErrorText() const { return error_; }

private:
    CTraceFile& file_;
    std::uint64_t position_;
    std::uint64_t limit_;
    Mode mode_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferStart_ = 0;   // file offset of buffer_[0] (loading)
    std::string error_;
};
