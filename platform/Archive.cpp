/*
 * Stores and loads numbers, texts and element counts as a compact byte stream, low byte first on
 * any machine. The operators go through two byte-order helpers, which use Write and Read, where
 * the archive's mode is checked and a failing stream becomes an ArchiveError. Texts and counts
 * carry a length prefix that grows only when the value needs it. Loading compares such a length
 * with the bytes left before memory is reserved for it. Values carry no type tag, so they must be
 * read in the order and with the types they were written.
 */
#include "platform/Archive.h"

#include "platform/Text.h"

#include <cstring>

namespace plat {

namespace {

// Shifting the value, rather than copying its memory, makes the result independent of the host's
// byte order: 0x1234 as 16 bits is written as 34 12.
template <typename T>
void ArchivePutLE(Archive& ar, T value) {
    std::uint8_t bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    ar.Write(bytes, sizeof bytes);
}

// Each byte is widened to 64 bits before the shift, since shifting a plain int would fail for the
// upper bytes of a 64-bit value.
template <typename T>
T ArchiveGetLE(Archive& ar) {
    std::uint8_t bytes[sizeof(T)];
    ar.Read(bytes, sizeof bytes);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return static_cast<T>(value);
}

constexpr std::uint32_t kWideMarker = 0xFFFFFFFEu;   // not a length: "a wide text follows"


} // namespace

Archive::Archive(ByteStream& stream, Mode mode) : stream_(stream), mode_(mode) {}

void Archive::Write(const void* data, std::size_t size) {
    // The mode is tested first, so even an empty write to a loading archive throws.
    if (!IsStoring()) throw ArchiveError("archive is not open for storing");
    if (size > 0 && !stream_.Write(data, size)) throw ArchiveError("cannot write the archive");
}

void Archive::Read(void* buffer, std::size_t size) {
    if (!IsLoading()) throw ArchiveError("archive is not open for loading");
    if (size == 0) return;
    // A short read is an error, never a partial result that the caller has to check for.
    if (stream_.Read(buffer, size) != size) throw ArchiveError("unexpected end of archive");
}

// Only looks at the bytes left and consumes nothing.
void Archive::RequireRemaining(std::uint64_t size) const {
    if (stream_.Remaining() < size) throw ArchiveError("archive is truncated or damaged");
}

Archive& Archive::operator<<(std::uint8_t v) { ArchivePutLE(*this, v); return *this; }
Archive& Archive::operator<<(std::int8_t v) { ArchivePutLE(*this, static_cast<std::uint8_t>(v)); return *this; }
Archive& Archive::operator<<(std::uint16_t v) { ArchivePutLE(*this, v); return *this; }
Archive& Archive::operator<<(std::int16_t v) { ArchivePutLE(*this, static_cast<std::uint16_t>(v)); return *this; }
Archive& Archive::operator<<(std::uint32_t v) { ArchivePutLE(*this, v); return *this; }
Archive& Archive::operator<<(std::int32_t v) { ArchivePutLE(*this, static_cast<std::uint32_t>(v)); return *this; }
Archive& Archive::operator<<(std::uint64_t v) { ArchivePutLE(*this, v); return *this; }
Archive& Archive::operator<<(std::int64_t v) { ArchivePutLE(*this, static_cast<std::uint64_t>(v)); return *this; }

// The bit pattern travels as an integer of the same size, so every value, NaN included, comes back
// bit for bit.
Archive& Archive::operator<<(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}

Archive& Archive::operator<<(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}

Archive& Archive::operator>>(std::uint8_t& v) { v = ArchiveGetLE<std::uint8_t>(*this); return *this; }
Archive& Archive::operator>>(std::int8_t& v) { v = static_cast<std::int8_t>(ArchiveGetLE<std::uint8_t>(*this)); return *this; }
Archive& Archive::operator>>(std::uint16_t& v) { v = ArchiveGetLE<std::uint16_t>(*this); return *this; }
Archive& Archive::operator>>(std::int16_t& v) { v = static_cast<std::int16_t>(ArchiveGetLE<std::uint16_t>(*this)); return *this; }
Archive& Archive::operator>>(std::uint32_t& v) { v = ArchiveGetLE<std::uint32_t>(*this); return *this; }
Archive& Archive::operator>>(std::int32_t& v) { v = static_cast<std::int32_t>(ArchiveGetLE<std::uint32_t>(*this)); return *this; }
Archive& Archive::operator>>(std::uint64_t& v) { v = ArchiveGetLE<std::uint64_t>(*this); return *this; }
Archive& Archive::operator>>(std::int64_t& v) { v = static_cast<std::int64_t>(ArchiveGetLE<std::uint64_t>(*this)); return *this; }

Archive& Archive::operator>>(float& v) {
    std::uint32_t bits = ArchiveGetLE<std::uint32_t>(*this);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

Archive& Archive::operator>>(double& v) {
    std::uint64_t bits = ArchiveGetLE<std::uint64_t>(*this);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

// The length prefix takes 1, 3 or 7 bytes: 5 is written as 05, 300 as FF 2C 01 and 70000 as FF FF
// FF 70 11 01 00. The bytes of the text follow unchanged, without a terminator.
void Archive::WriteString(std::string_view text) {
    const std::uint64_t length = text.size();
    if (length > 0xFFFFFFFFu) throw ArchiveError("text too long for the archive");
    if (length < 0xFF) {
        *this << static_cast<std::uint8_t>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(length);
    } else {
        *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(0xFFFF)
              << static_cast<std::uint32_t>(length);
    }
    Write(text.data(), text.size());
}

namespace {

// A counted length, or kWideMarker.
std::uint32_t ArchiveReadLength(Archive& ar) {
    std::uint8_t b = 0;
    ar >> b;
    if (b < 0xFF) return b;
    std::uint16_t w = 0;
    ar >> w;
    if (w == 0xFFFE) return kWideMarker;
    if (w < 0xFFFF) return w;
    std::uint32_t d = 0;
    ar >> d;
    return d;
}

} // namespace

std::string Archive::ReadString() {
    std::uint32_t length = ArchiveReadLength(*this);
    if (length != kWideMarker) {
        // Checked before the string is allocated, so a damaged length cannot ask for gigabytes.
        RequireRemaining(length);
        std::string text(length, '\0');
        Read(text.data(), length);
        return text;
    }
    // After the marker comes a second length, counted in 16-bit units rather than bytes; another
    // marker here is rejected. WriteString does not produce this form, it is only read.
    length = ArchiveReadLength(*this);
    if (length == kWideMarker) throw ArchiveError("damaged text in the archive");
    // Widened to 64 bits first, as doubling a large 32-bit length would wrap and pass the check.
    RequireRemaining(std::uint64_t{length} * 2);
    std::vector<std::uint8_t> units(std::size_t{length} * 2);
    Read(units.data(), units.size());
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t u = units[2 * i] | (units[2 * i + 1] << 8);
        // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The test on i + 1 keeps the look-ahead inside the buffer, and the extra step of
        // i skips the half already used.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < length) {
            std::uint32_t low = units[2 * i + 2] | (units[2 * i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(text, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;   // unpaired surrogate
        AppendUtf8(text, u);
    }
    return text;
}

// Counts up to 0xFFFE take two bytes; 0xFFFF announces a 32-bit count, so 0xFFFF itself needs the
// long form.
void Archive::WriteCount(std::uint32_t count) {
    if (count < 0xFFFF) {
        *this << static_cast<std::uint16_t>(count);
    } else {
        *this << static_cast<std::uint16_t>(0xFFFF) << count;
    }
}

std::uint32_t Archive::ReadCount(std::size_t minElementSize) {
    std::uint16_t w = 0;
    *this >> w;
    std::uint32_t count = w;
    if (w == 0xFFFF) *this >> count;
    // Every element takes at least one byte, whatever the caller says.
    const std::uint64_t each = minElementSize == 0 ? 1 : minElementSize;
    // Dividing the bytes left avoids the overflow that multiplying count by size could cause. With
    // 100 bytes left and elements of at least 8, a count of 12 passes and 13 throws, before the
    // caller can size anything by it.
    if (each > 0 && count > stream_.Remaining() / each)
        throw ArchiveError("archive is truncated or damaged");
    return count;
}

} // namespace plat
