#pragma once
// The notepad's files: bytes taken as Latin-1 characters both ways, so that
// every byte but NUL comes back as it was read. Lines end in "\r\n" when
// every line feed of the file has its carriage return, else in "\n"; any
// other carriage return is shown as the symbol U+240D and written back as
// the byte 0x0D.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace notepad {

// The largest file that opens (and the text limit of a new view).
inline constexpr std::size_t kMaxFileBytes = 1048575;
inline constexpr char16_t kCarriageReturnSymbol = 0x240D;

enum class LoadError { None, TooLarge, HasNul };

struct DecodedText {
    LoadError error = LoadError::None;
    std::u16string text;   // lines separated by '\n'
    bool crlf = false;     // the lines end in "\r\n"
};

// The text of a file's bytes; TooLarge over limit bytes, HasNul with a NUL byte.
DecodedText DecodeFileBytes(std::string_view bytes, std::size_t limit = kMaxFileBytes);

struct EncodedText {
    std::string bytes;
    std::size_t unmapped = 0;   // characters beyond Latin-1, written as '?'
};

// The bytes of a text as the file keeps it; U+2029 (a paragraph end) counts as '\n'.
EncodedText EncodeText(std::u16string_view text, bool crlf);

// The messages of a refused file.
std::string LoadErrorMessage(LoadError error, const std::string& path);

// The name Save As proposes for a new document: the title cut before the
// first of "-:#%;/\" followed by ".txt".
std::string ProposedSaveName(std::string_view title);

// The text limit after a word-wrap change: a tenth of the physical memory
// available now, in characters (at least kMaxFileBytes).
std::size_t WrapTextLimit();

} // namespace notepad
