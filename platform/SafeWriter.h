#pragma once
// A text writer for damaged processes: a fixed buffer in the object, no heap,
// no locks, no locale; the text goes to a file descriptor through write(2).
// Every call is async-signal-safe.
//
// One piece (the text added between two Piece() calls) is cut at 1024
// characters; before a new piece starts, the pending text is written out
// when more than 7168 bytes are pending, so the 8192-byte buffer never
// overflows.

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

class SafeWriter {
public:
    static constexpr std::size_t kBufferSize = 8192;
    static constexpr std::size_t kFlushAbove = 7168;
    static constexpr std::size_t kPieceLimit = 1024;

    SafeWriter() = default;
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;

    // Starts writing to fd (pending text is dropped).
    void Open(int fd);
    // Starts writing into a text instead (outside signal handlers only).
    void OpenText(std::string* sink);
    int Fd() const { return fd_; }

    // Starts a new piece (flushing first when more than 7168 bytes are pending).
    SafeWriter& Piece();
    SafeWriter& Text(const char* text);                 // zero-terminated; null writes nothing
    SafeWriter& Text(const char* text, std::size_t length);
    SafeWriter& Char(char c);
    SafeWriter& Dec(long long value);
    SafeWriter& UDec(unsigned long long value, int width = 0, char pad = ' ', bool left = false);
    // Hexadecimal with at least digits digits (zero padded).
    SafeWriter& Hex(unsigned long long value, int digits, bool upper = false);

    // Writes the pending text; false when write(2) failed.
    bool Flush();
    std::size_t Pending() const { return count_; }
    bool Failed() const { return failed_; }

private:
    char buffer_[kBufferSize];
    std::size_t count_ = 0;
    std::size_t pieceUsed_ = 0;
    int fd_ = -1;
    std::string* sink_ = nullptr;
    bool failed_ = false;
};

// Writes all of data to fd (restarting after EINTR); false on failure.
bool SafeWriteAll(int fd, const void* data, std::size_t size);
// Length of a zero-terminated text without the C library.
std::size_t SafeLength(const char* text);
// Copies text into a store of size bytes (cut, always zero-terminated, the rest zeroed).
void SafeCopy(char* store, std::size_t size, const char* text);

} // namespace plat
