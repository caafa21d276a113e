// An analyzer trace file (.trc) opened into its trace window,
// as the program opens it from File > Open or its command line.
#include "AppDocumentFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return qbfuzz::OpenAppDocument("trace.trc", data, size);
}
