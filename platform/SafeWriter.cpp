// The async-signal-safe text writer.
#include "platform/SafeWriter.h"

#include <cerrno>
#include <unistd.h>

namespace plat {

bool SafeWriteAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A return of zero counts as failure too, since retrying without progress could loop for
        // ever.
        if (n <= 0) return false;
        // A short write is continued: when 60 of 100 bytes were taken, the next turn sends the
        // other 40.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t SafeLength(const char* text)
{
    std::size_t n = 0;
    if (text)
        while (text[n] != '\0') ++n;
    return n;
}

void SafeCopy(char* store, std::size_t size, const char* text)
{
    if (size == 0) return;
    // The test i + 1 < size leaves room for the final zero: size 4 and "abcdef" give "abc".
    std::size_t i = 0;
    if (text)
        for (; i + 1 < size && text[i] != '\0'; ++i) store[i] = text[i];
    for (; i < size; ++i) store[i] = '\0';
}

void SafeWriter::OpenText(std::string* sink)
{
    // Open clears sink_, so it has to come before the assignment.
    Open(-1);
    sink_ = sink;
}

void SafeWriter::Open(int fd)
{
    sink_ = nullptr;
    fd_ = fd;
    count_ = 0;
    pieceUsed_ = 0;
    failed_ = false;
}

SafeWriter& SafeWriter::Piece()
{
    if (count_ > kFlushAbove) Flush();
    pieceUsed_ = 0;
    return *this;
}

SafeWriter& SafeWriter::Text(const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) Char(text[i]);
    return *this;
}

SafeWriter& SafeWriter::Text(const char* text) { return Text(text, SafeLength(text)); }

SafeWriter& SafeWriter::Char(char c)
{
    if (pieceUsed_ >= kPieceLimit) return *this;   // the piece is cut
    if (count_ >= kBufferSize) Flush();            // only when pieces were not started
    buffer_[count_++] = c;
    ++pieceUsed_;
    return *this;
}

SafeWriter& SafeWriter::UDec(unsigned long long value, int width, char pad, bool left)
{
    // Digits come out lowest first and are sent in reverse. 24 bytes hold the 20 digits of the
    // largest 64-bit value. UDec(42, 5, '0') gives 00042.
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    const int count = n;
    if (!left)
        for (int i = count; i < width; ++i) Char(pad);
    while (n > 0) Char(digits[--n]);
    if (left)
        for (int i = count; i < width; ++i) Char(pad);
    return *this;
}

SafeWriter& SafeWriter::Dec(long long value)
{
    if (value < 0) {
        Char('-');
        // Negating as unsigned also works for the smallest long long, whose magnitude does not fit
        // the signed type.
        return UDec(0ULL - static_cast<unsigned long long>(value));
    }
    return UDec(static_cast<unsigned long long>(value));
}

SafeWriter& SafeWriter::Hex(unsigned long long value, int digits, bool upper)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // A 64-bit value has at most 16 hex digits.
    char out[16];
    int n = 0;
    do {
        out[n++] = set[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int i = n; i < digits; ++i) Char('0');
    while (n > 0) Char(out[--n]);
    return *this;
}

bool SafeWriter::Flush()
{
    if (count_ > 0 && sink_) sink_->append(buffer_, count_);
    else if (count_ > 0 && fd_ >= 0 && !SafeWriteAll(fd_, buffer_, count_)) failed_ = true;
    // The buffer is emptied even after a failed write. failed_ stays set until the next Open, so
    // later calls keep returning false.
    count_ = 0;
    return !failed_;
}

} // namespace plat
