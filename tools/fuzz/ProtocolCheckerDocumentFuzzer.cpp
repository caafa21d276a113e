// A protocol checker file (.pck) opened into its checker window,
// as the program opens it from File > Open or its command line.
#include "AppDocumentFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return qbfuzz::OpenAppDocument("checker.pck", data, size);
}
