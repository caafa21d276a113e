#pragma once
// The binary archive of document and list files.
//
// Little-endian integers and counted texts. A counted text is its length in
// one byte when below 255; otherwise 0xFF and the length as u16 when below
// 0xFFFE; otherwise 0xFF, the u16 0xFFFF and the length as u32; then that many
// 8-bit characters without terminator. On loading, 0xFF 0xFFFE introduces a
// wide (UTF-16LE) text, whose own counted length follows; it is read into
// UTF-8. Loading is bounded: a length or count larger than what the source
// still holds raises ArchiveError before anything is allocated.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Byte source or sink behind an archive.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;     // bytes read
    virtual bool Write(const void* data, std::size_t size) = 0;
    virtual std::uint64_t Remaining() const = 0;                      // bytes left to read
    virtual std::uint64_t Position() const = 0;
};

class MemoryStream : public ByteStream {
public:
    MemoryStream() = default;                                      // for storing
    explicit MemoryStream(std::vector<std::uint8_t> bytes);        // for loading
    MemoryStream(const void* data, std::size_t size);              // for loading (copies)
    std::size_t Read(void* buffer, std::size_t size) override;
    bool Write(const void* data, std::size_t size) override;
    std::uint64_t Remaining() const override;
    std::uint64_t Position() const override;
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// A file opened for loading (read) or storing (written to a temporary file in
// the same folder and renamed over the target by Commit; dropped otherwise).
class FileStream : public ByteStream {
public:
    enum class Mode { Read, Write };
    FileStream(const std::string& path, Mode mode);   // throws ArchiveError when it cannot open
    ~FileStream() override;
    std::size_t Read(void* buffer, std::size_t size) override;
    bool Write(const void* data, std::size_t size) override;
    std::uint64_t Remaining() const override;
    std::uint64_t Position() const override;
    bool Commit();   // Write mode: flush, sync and rename into place
    int FailureCode() const;   // errno of the first failed write, sync, close or rename; 0 without one

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Archive {
public:
    enum class Mode { Load, Store };
    Archive(ByteStream& stream, Mode mode);

    bool IsStoring() const { return mode_ == Mode::Store; }
    bool IsLoading() const { return mode_ == Mode::Load; }
    ByteStream& Stream() { return stream_; }
    std::uint64_t Remaining() const { return stream_.Remaining(); }

    // Raw bytes; Read raises ArchiveError on a short read.
    void Write(const void* data, std::size_t size);
    void Read(void* buffer, std::size_t size);

    Archive& operator<<(std::uint8_t v);
    Archive& operator<<(std::int8_t v);
    Archive& operator<<(std::uint16_t v);
    Archive& operator<<(std::int16_t v);
    Archive& operator<<(std::uint32_t v);
    Archive& operator<<(std::int32_t v);
    Archive& operator<<(std::uint64_t v);
    Archive& operator<<(std::int64_t v);
    Archive& operator<<(float v);
    Archive& operator<<(double v);
    Archive& operator<<(bool v) = delete;   // say which width

    Archive& operator>>(std::uint8_t& v);
    Archive& operator>>(std::int8_t& v);
    Archive& operator>>(std::uint16_t& v);
    Archive& operator>>(std::int16_t& v);
    Archive& operator>>(std::uint32_t& v);
    Archive& operator>>(std::int32_t& v);
    Archive& operator>>(std::uint64_t& v);
    Archive& operator>>(std::int64_t& v);
    Archive& operator>>(float& v);
    Archive& operator>>(double& v);

    // Counted texts.
    void WriteString(std::string_view text);
    std::string ReadString();
    Archive& operator<<(const std::string& text) { WriteString(text); return *this; }
    Archive& operator>>(std::string& text) { text = ReadString(); return *this; }

    // Element counts of collections: u16, or 0xFFFF then u32. ReadCount
    // checks the count against the bytes left, minElementSize bytes each.
    void WriteCount(std::uint32_t count);
    std::uint32_t ReadCount(std::size_t minElementSize = 1);

    // Throws ArchiveError unless at least size bytes remain.
    void RequireRemaining(std::uint64_t size) const;

private:
    ByteStream& stream_;
    Mode mode_;
};

} // namespace plat
