// The three firmware image readers: the Windows CE image's version, the PLD
// image's version word and the FPGA bitstream's header fields. The first
// byte picks the reader (and the processor generation), the rest is the
// file. Each reader runs on the file as the program maps it, and its parser
// on a heap copy of exactly the file's size, so a read past the end shows.
// The texts read must end within their fields.

#include "FuzzSupport.h"

#include "comm/FirmwareImageReaders.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void CheckText(const char* text, std::size_t width)
{
    if (std::memchr(text, '\0', width) == nullptr) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t pick = in.U8();
    const std::vector<std::uint8_t> file = in.Rest();
    const std::string path = qbfuzz::WriteTempFile("image", file.data(), file.size());
    // A heap copy of exactly the file's bytes (none for an empty file).
    std::unique_ptr<std::uint8_t[]> copy(file.empty() ? nullptr : new std::uint8_t[file.size()]);
    if (copy) std::memcpy(copy.get(), file.data(), file.size());

    switch (pick % 4) {
    case 0:
    case 1: {
        const int kind = pick % 4 == 0 ? kCeImageMain : kCeImageBootloader;
        const bool pxa25x = (pick & 0x10) != 0;
        std::uint16_t version[2] = {};
        const int fromFile = ReadCeImageVersion(path, kind, pxa25x, version);
        std::size_t offset = 0;
        std::uint16_t again[2] = {};
        const bool found = FindCeVersionFile(copy.get(), file.size(), CeImageLoadAddress(kind, pxa25x), offset);
        if (found && offset > file.size()) std::abort();
        const bool parsed = found && ParseVersionDefines(copy.get() + offset, file.size() - offset, again);
        if ((fromFile == 1) != parsed) std::abort();
        if (parsed && std::memcmp(version, again, sizeof version) != 0) std::abort();
        break;
    }
    case 2: {
        std::uint32_t version = 0, again = 0;
        const int fromFile = ReadPldImageVersion(path, version);
        const bool parsed = ParsePldHeader(copy.get(), file.size(), again);
        if ((fromFile == 1) != parsed || (parsed && version != again)) std::abort();
        break;
    }
    case 3: {
        HwImageEntry_T entry{}, again{};
        const int fromFile = ReadBitstreamInfo(path, entry);
        const bool parsed = ParseBitstreamHeader(copy.get(), file.size(), again);
        if ((fromFile == 1) != parsed) std::abort();
        if (parsed) {
            CheckText(again.designFile, sizeof again.designFile);
            CheckText(again.deviceType, sizeof again.deviceType);
            CheckText(again.buildDate, sizeof again.buildDate);
            CheckText(again.buildTime, sizeof again.buildTime);
            if (std::memcmp(&entry, &again, sizeof entry) != 0) std::abort();
        }
        break;
    }
    }
    return 0;
}
