// The notepad's files: any bytes. A refused file (NUL byte, too large)
// yields no text; an accepted one must write back byte for byte. Any text
// the view could hold (the bytes taken as UTF-16) must write without harm.

#include "panes/notepad/NotepadText.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const notepad::DecodedText decoded = notepad::DecodeFileBytes(bytes, 3000);
    if (decoded.error != notepad::LoadError::None) {
        if (!decoded.text.empty() || notepad::LoadErrorMessage(decoded.error, "f").empty())
            std::abort();
        const bool nul = bytes.find('\0') != std::string_view::npos;
        if ((decoded.error == notepad::LoadError::HasNul) != (nul && size <= 3000))
            std::abort();
    } else {
        const notepad::EncodedText back = notepad::EncodeText(decoded.text, decoded.crlf);
        if (back.bytes != bytes || back.unmapped != 0)
            std::abort();
        for (const char16_t c : decoded.text)
            if (c == u'\r')
                std::abort();
    }
    std::u16string wide(size / 2, u'\0');
    if (!wide.empty())
        std::memcpy(wide.data(), data, wide.size() * 2);
    const notepad::EncodedText any = notepad::EncodeText(wide, size % 2 == 1);
    if (any.bytes.size() < wide.size())
        std::abort();
    (void)notepad::ProposedSaveName(bytes);
    return 0;
}
