// The description of a predefined example (".pdi"): any bytes. What is shown
// is the file's first 1999 bytes up to a zero byte, never more.

#include "FuzzSupport.h"
#include "panes/workspace/PredefinedSetups.h"

#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = qbfuzz::WriteTempFile("example.pdi", data, size);
    const auto text = workspace::ReadDescription(path);
    if (!text)
        std::abort();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string expected = bytes.substr(0, std::min<std::size_t>(size, workspace::kMaxDescriptionBytes));
    if (const std::size_t zero = expected.find('\0'); zero != std::string::npos)
        expected.resize(zero);
    if (*text != expected)
        std::abort();
    (void)workspace::DescriptionPath(bytes);
    return 0;
}
