/*
 * Converts between file bytes and editor text so that a file read and written unchanged keeps its
 * bytes. DecodeFileBytes settles the line ending for the whole file, and its crlf flag must be
 * handed back to EncodeText for the returns to be restored.
 */
#include "panes/notepad/NotepadText.h"

#include <algorithm>
#include <unistd.h>

namespace notepad {

DecodedText DecodeFileBytes(std::string_view bytes, std::size_t limit)
{
    DecodedText out;
    if (bytes.size() > limit) {
        out.error = LoadError::TooLarge;
        return out;
    }
    if (bytes.find('\0') != std::string_view::npos) {
        out.error = LoadError::HasNul;
        return out;
    }
    // The first pass only decides the ending, as one bare line feed changes how every return is
    // decoded. "a\r\nb\n" gives crlf false, so its return becomes the visible symbol and is
    // written back in place.
    bool anyFeed = false;
    bool everyFeedHasReturn = true;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            anyFeed = true;
            if (i == 0 || bytes[i - 1] != '\r')
                everyFeedHasReturn = false;
        }
    out.crlf = anyFeed && everyFeedHasReturn;
    out.text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps bytes above 0x7F positive: 0xE9 becomes U+00E9 even where char is signed.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            if (out.crlf && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                out.text.push_back(u'\n');
                ++i;
            } else {
                out.text.push_back(kCarriageReturnSymbol);
            }
            continue;
        }
        out.text.push_back(static_cast<char16_t>(c));
    }
    return out;
}

EncodedText EncodeText(std::u16string_view text, bool crlf)
{
    EncodedText out;
    // Leaves room for added returns at one line end per 16 characters; longer output merely
    // reallocates.
    out.bytes.reserve(text.size() + (crlf ? text.size() / 16 : 0));
    for (const char16_t c : text) {
        if (c == u'\n' || c == 0x2029) {
            if (crlf)
                out.bytes.push_back('\r');
            out.bytes.push_back('\n');
        } else if (c == kCarriageReturnSymbol) {
            out.bytes.push_back('\r');
        } else if (c <= 0xFF) {
            out.bytes.push_back(static_cast<char>(static_cast<unsigned char>(c)));
        } else {
            out.bytes.push_back('?');
            ++out.unmapped;
        }
    }
    return out;
}

std::string LoadErrorMessage(LoadError error, const std::string& path)
{
    switch (error) {
    case LoadError::TooLarge:
        return "The file is too large to open.";
    case LoadError::HasNul:
        return path + "\nThe file holds a NUL byte: it is no text file and is not opened.";
    case LoadError::None:
        break;
    }
    return {};
}

std::string ProposedSaveName(std::string_view title)
{
    // With no such character cut is npos and the whole title is kept; "Notes: today" gives
    // "Notes.txt".
    const std::size_t cut = title.find_first_of("-:#%;/\\");
    return std::string(title.substr(0, cut)) + ".txt";
}

std::size_t WrapTextLimit()
{
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return kMaxFileBytes;
    const auto available = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
    // 1,000,000 free pages of 4096 bytes give 409,600,000; 2,000 pages give 819,200, which is
    // raised to kMaxFileBytes.
    return static_cast<std::size_t>(std::max<unsigned long long>(available / 10, kMaxFileBytes));
}

} // namespace notepad
