// A serial-link trace file (.str) opened into its trace window and panes,
// as the program opens it from File > Open or its command line.
#include "AppDocumentFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return qbfuzz::OpenAppDocument("link.str", data, size);
}
