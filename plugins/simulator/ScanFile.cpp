#include "plugins/simulator/ScanFile.h"

#include "platform/Files.h"

#include <cstring>

namespace sim {

namespace {

constexpr std::size_t kHeaderSize = 38;
// A scan file holds a few hundred functions; more is not one of ours.
constexpr std::size_t kMaxFileSize = 64u << 20;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool U32(std::uint32_t* v)
    {
        if (size_ - pos_ < 4)
            return false;
        std::memcpy(v, data_ + pos_, 4);
        pos_ += 4;
        return true;
    }
    const std::uint8_t* Take(std::size_t n)
    {
        if (size_ - pos_ < n)
            return nullptr;
        const std::uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

void SetError(std::string* error, const char* text)
{
    if (error)
        *error = text;
}

} // namespace

const std::vector<std::uint8_t>* ScanFileContents::Vpd(std::uint32_t key) const
{
    for (const auto& r : vpdRecords) {
        std::uint32_t k = 0;
        std::memcpy(&k, r.data(), 4);
        if (k == key)
            return &r;
    }
    return nullptr;
}

std::optional<ScanFileContents> ParseScanFile(const std::uint8_t* data, std::size_t size, std::string* error)
{
    Reader r(data, size);
    std::uint32_t a = 0, b = 0, length = 0;
    if (!r.Take(kHeaderSize) || !r.U32(&a) || !r.U32(&b) || !r.U32(&length)) {
        SetError(error, "scan file header cut short");
        return std::nullopt;
    }
    const std::uint8_t* scan = r.Take(length);
    if (!scan) {
        SetError(error, "scan data longer than the file");
        return std::nullopt;
    }
    ScanFileContents out;
    out.scanData.assign(scan, scan + length);
    std::uint32_t extCount = 0;
    if (!r.U32(&extCount) || extCount > size / kScanExtRecordSize ||
        !r.Take(static_cast<std::size_t>(extCount) * kScanExtRecordSize)) {
        SetError(error, "extended records longer than the file");
        return std::nullopt;
    }
    for (;;) {
        std::uint32_t recordLength = 0;
        if (!r.U32(&recordLength)) {
            SetError(error, "VPD records not ended");
            return std::nullopt;
        }
        if (recordLength == 0)
            break;
        const std::uint8_t* record = r.Take(recordLength);
        std::uint32_t inner = 0;
        if (!record || recordLength < 8 || (std::memcpy(&inner, record + 4, 4), inner != recordLength - 8)) {
            SetError(error, "VPD record damaged");
            return std::nullopt;
        }
        out.vpdRecords.emplace_back(record, record + recordLength);
    }
    return out;
}

std::string ScanFilePath(const std::string& folder, int busType)
{
    const char* name = busType == 1   ? "PCI/PciConfig.bsd"
                       : busType == 2 ? "PCIX/PciXConfig.bsd"
                       : busType == 3 ? "VME/VmeConfig.bsd"
                                      : nullptr;
    if (!name)
        return {};
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name;
}

std::optional<ScanFileContents> ReadScanFile(const std::string& path, std::string* error)
{
    if (path.empty()) {
        SetError(error, "no scan file for this bus");
        return std::nullopt;
    }
    const auto bytes = plat::ReadFileBytes(path, kMaxFileSize);
    if (!bytes) {
        SetError(error, "scan file missing or unreadable");
        return std::nullopt;
    }
    return ParseScanFile(bytes->data(), bytes->size(), error);
}

std::vector<std::uint8_t> ScanReply(const std::string& folder, int busType, std::size_t limit, std::string* error)
{
    const auto file = ReadScanFile(ScanFilePath(folder, busType), error);
    if (file && file->scanData.size() <= limit)
        return file->scanData;
    if (file && error)
        *error = "scan data of " + std::to_string(file->scanData.size()) + " bytes does not fit the reply";
    return std::vector<std::uint8_t>(4, 0);
}

} // namespace sim
