// The system's os-release text, read for the crash report: any text. The
// name is never longer than the text it comes from.
#include "app/CrashHandler.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (app::OsReleasePrettyName(text).size() > text.size())
        std::abort();
    return 0;
}
