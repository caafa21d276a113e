// The tip file reader: any bytes, any stored position. Each read ends (a
// file without tips after one pass), stays within the file, and a tip read
// is a line of the file that the parser takes.

#include "panes/dialogs/TipFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    std::uint32_t position;
    std::memcpy(&position, data, 4);
    const std::string content(reinterpret_cast<const char*>(data) + 4, size - 4);
    dialogs::TipFile file(content);
    file.Seek(position % (content.size() + 8));
    for (int k = 0; k < 8; ++k) {
        const std::optional<dialogs::Tip> tip = file.ReadNext();
        if (!tip) break;
        if (file.Position() > content.size()) std::abort();
        if (tip->text.size() > 999 || tip->text.empty()) std::abort();
        if (content.find(tip->text) == std::string::npos) std::abort();
    }
    return 0;
}
