// A workspace file (.wsp) loaded into the workspace bar, with the documents it names,
// as the program opens it from File > Open or its command line.
#include "AppDocumentFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return qbfuzz::OpenAppDocument("work.wsp", data, size);
}
