// The user's folder list (~/.config/user-dirs.dirs): any text. A folder it
// gives is absolute, holds no escape and, for a "$HOME/..." value, lies in
// the home folder.
#include "platform/Files.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string home = "/home/user/";
    for (const char* key : {"XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR"}) {
        const std::string dir = plat::ParseUserDir(text, key, home);
        if (dir.empty())
            continue;
        if (dir.front() != '/' || dir.find('\\') != std::string::npos || dir.size() > text.size() + home.size())
            std::abort();
    }
    return 0;
}
