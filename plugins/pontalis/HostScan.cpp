/*
 * Turns a tree of function folders into the records of the bus devices pane. ScanDevices takes the
 * sorted folder names from Functions, reads each configuration with ReadConfig, gets the register
 * sizes through MatchResourceSizes and appends one BuildPciScanEntry result per function.
 * ScanExtended and ScanVpd go straight to the folder of one address. File contents come in through
 * ReadFile, which opens them with the replaceable openFile. Nothing read is kept between calls, so
 * the scans may run in whatever order is wanted.
 */
#include "plugins/pontalis/HostScan.h"

#include "plugins/pontalis/Bytes.h"
#include "plugins/pontalis/ScanEntry.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <cstring>
#include <tuple>

namespace pontalis {

namespace {

struct Parsed {
    unsigned domain = 0, bus = 0, device = 0, function = 0;
};
// The trailing %c catches text after the function number: "0000:00:1f.3" fills four fields and
// passes, "0000:00:1f.3x" fills five and is refused. Numbers beyond 8 bits of bus, 5 of device or
// 3 of function are refused too.
std::optional<Parsed> ParseAddress(const std::string& name) {
    Parsed p;
    char tail = 0;
    if (std::sscanf(name.c_str(), "%x:%x:%x.%x%c", &p.domain, &p.bus, &p.device, &p.function, &tail) != 4) return std::nullopt;
    if (p.bus > 0xFF || p.device > 0x1F || p.function > 7) return std::nullopt;
    return p;
}

} // namespace

// Numbers that are too large are masked, not refused: device 20h gives the folder of device 0. The
// domain is fixed at 0, the one Functions lists.
std::string HostScan::Address(std::uint32_t bus, std::uint32_t device, std::uint32_t function) {
    return plat::Format("0000:%02x:%02x.%x", bus & 0xFF, device & 0x1F, function & 7);
}

// Paths are made by appending to root_, so it has to end in a slash. An empty root stays empty and
// gives paths relative to the working folder.
HostScan::HostScan(std::string root) : root_(std::move(root)) {
    if (!root_.empty() && root_.back() != '/') root_ += '/';
    openFile = [](const char* path, int flags) { return ::open(path, flags); };
}

// Gives nothing only when the file cannot be opened. A read that fails later gives the bytes read
// up to then, perhaps none, so callers must check the size.
std::optional<std::vector<std::uint8_t>> HostScan::ReadFile(const std::string& path, std::size_t limit) const {
    const int fd = openFile(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(limit);
    std::size_t got = 0;
    // One pread may return less than was asked for. The loop goes on from the bytes it has until
    // the limit, the end of the file or an error.
    while (got < limit) {
        const ssize_t n = ::pread(fd, bytes.data() + got, limit - got, static_cast<off_t>(got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

std::vector<std::string> HostScan::Functions() const {
    std::vector<std::pair<Parsed, std::string>> found;
    for (const std::string& name : plat::ListFolder(root_)) {
        auto p = ParseAddress(name);
        if (p && p->domain == 0) found.push_back({*p, name});
    }
    // Sorting by the parsed numbers makes the order of the scan independent of the order in which
    // the folder is listed.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.bus, a.first.device, a.first.function) < std::tie(b.first.bus, b.first.device, b.first.function);
    });
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

std::optional<std::vector<std::uint8_t>> HostScan::ReadConfig(const std::string& address) const {
    return ReadFile(root_ + address + "/config", 4096);
}

// Lines without three hexadecimal numbers are skipped, so a position in the result need not be a
// register number. MatchResourceSizes therefore matches by address. An unreadable file gives an
// empty list, which leaves the sizes at 0.
std::vector<HostResource> HostScan::ReadResources(const std::string& address) const {
    std::vector<HostResource> out;
    auto bytes = ReadFile(root_ + address + "/resource", 64 * 1024);
    if (!bytes) return out;
    const std::string text(bytes->begin(), bytes->end());
    for (const std::string& line : plat::Split(text, '\n')) {
        unsigned long long start = 0, end = 0, flags = 0;
        if (std::sscanf(line.c_str(), "%llx %llx %llx", &start, &end, &flags) == 3) out.push_back({start, end, flags});
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> HostScan::ReadVpd(const std::string& address) const {
    return ReadFile(root_ + address + "/vpd", 32768);
}

// Finds the register that holds each resource's start address and stores the resource's length
// there; registers without a match keep 0. config must reach to 10h + 4 * registers, and sizes
// must have room for that many values. When several registers hold the same address, the last one
// gets the size.
void MatchResourceSizes(const std::uint8_t* config, unsigned registers, const std::vector<HostResource>& resources,
                        std::uint32_t* sizes) {
    for (unsigned i = 0; i < registers; ++i) sizes[i] = 0;
    for (const HostResource& item : resources) {
        if (item.end < item.start || (item.start == 0 && item.end == 0)) continue;
        const bool io = item.flags & kResourceIo;
        const bool mem = item.flags & kResourceMem;
        if (!io && !mem) continue;
        // The end address is inclusive: E0000000h to E0003FFFh is 4000h bytes.
        const std::uint64_t length = item.end - item.start + 1;
        int match = -1;
        bool pair = false;
        for (unsigned i = 0; i < registers; ++i) {
            const std::uint32_t bar = Le32(config + 0x10 + 4 * i);
            // Bit 0 marks an I/O register and the low two bits are no part of its address: E001h
            // matches a resource that starts at E000h.
            if (io && (bar & 1) && (bar & ~3u) == item.start) match = static_cast<int>(i);
            if (!mem || (bar & 1)) continue;
            // A 64-bit memory BAR and the register after it hold one address.
            const bool wide = (bar & 6) == 4 && i + 1 < registers;
            // The low four bits of a memory register are flags. With 0000000Ch in the register and
            // 00000020h in the next one, the type bits say 64-bit and the base is 2000000000h.
            const std::uint64_t base =
                (bar & ~0xFull) | (wide ? static_cast<std::uint64_t>(Le32(config + 0x14 + 4 * i)) << 32 : 0);
            if (base == item.start) {
                match = static_cast<int>(i);
                pair = wide;
            }
            // The upper half is no register of its own. Without this step its value would be
            // compared as a base address too.
            if (wide) ++i;
        }
        if (match < 0) continue;
        sizes[match] = static_cast<std::uint32_t>(length);
        // A 64-bit register's length spreads over both entries: 100000000h bytes give 0 here at
        // match and 1 at match + 1.
        if (pair) sizes[match + 1] = static_cast<std::uint32_t>(length >> 32);
    }
}

std::optional<std::vector<std::uint8_t>> HostScan::ScanDevices(int fullHeader, std::uint32_t ownSerial) const {
    // The first four bytes are kept free for the number of entries, which is known only after the
    // loop because unreadable functions are skipped.
    std::vector<std::uint8_t> out(4, 0);
    std::uint32_t count = 0;
    for (const std::string& address : Functions()) {
        auto config = ReadConfig(address);
        // The header type at 0Eh is needed below, so a function with fewer than 16 bytes gets no
        // entry.
        if (!config || config->size() < 16) continue;
        auto p = ParseAddress(address);
        // Bytes this reader may not see (a reader without privileges gets 64)
        // stay 0; the entry tells how many were read.
        const unsigned readable = static_cast<unsigned>(std::min<std::size_t>(config->size(), kConfigHeaderSize));
        std::array<std::uint8_t, 256> space{};
        std::memcpy(space.data(), config->data(), readable);
        // A function that reads all ones goes into the entry as read: no
        // header type, BAR or identity is taken from it.
        if (std::all_of(space.begin(), space.begin() + readable, [](std::uint8_t b) { return b == 0xFF; })) {
            const std::uint32_t none[6] = {};
            const auto entry = BuildPciScanEntry(space.data(), p->bus, p->device, p->function, none, 0, readable);
            out.insert(out.end(), entry.begin(), entry.end());
            ++count;
            continue;
        }
        // A header type the records do not know counts as a type 0 header.
        if ((space[0x0E] & 0x3F) > 2) space[0x0E] &= 0xC0;
        const unsigned type = space[0x0E] & 0x3F;
        if (!fullHeader) {
            // A type 2 header is kept up to 48h, the others up to 40h, and the rest goes out as
            // zero. readable is not lowered, so the entry still tells how much was read, not how
            // much was kept.
            const unsigned end = type == 2 ? 0x48 : 0x40;
            std::fill(space.begin() + end, space.end(), 0);
        }
        std::uint32_t sizes[6] = {};
        // A type 0 header has six base address registers and a type 1 header two. For type 2 the
        // sizes stay 0.
        if (type < 2) MatchResourceSizes(space.data(), type == 0 ? 6 : 2, ReadResources(address), sizes);
        std::uint32_t marker = 0;
        if (type == 0 && ownVendorId && Le16(space.data()) == *ownVendorId && Le16(space.data() + 2) == kOwnCardDeviceId) {
            // Taken from config, not from space, because space may have been cleared behind the
            // header by now. A read that ends before 84h gives serial 0, and serials 0 and 1 never
            // set the marker.
            const std::uint32_t serial = config->size() >= 0x84 ? Le32(config->data() + 0x80) : 0;
            if (serial > 1 && serial == ownSerial) marker = 1;
        }
        // Keeps the multifunction bit and the type but drops bit 6: C1h becomes 81h.
        space[0x0E] = static_cast<std::uint8_t>((space[0x0E] & 0x80) | type);
        const auto entry = BuildPciScanEntry(space.data(), p->bus, p->device, p->function, sizes, marker, readable);
        out.insert(out.end(), entry.begin(), entry.end());
        ++count;
    }
    if (count == 0) return std::nullopt;
    PutLe32(out.data(), count);
    return out;
}

std::optional<std::vector<std::uint8_t>> HostScan::ScanExtended(std::uint32_t bus, std::uint32_t device,
                                                                std::uint32_t function) const {
    auto config = ReadConfig(Address(bus, device, function));
    if (!config) return std::nullopt;
    std::vector<std::uint8_t> record(kExtRecordSize, 0);
    // A configuration of 256 bytes or fewer leaves the record all zero, which is still an answer.
    // Only a file that cannot be opened gives nothing.
    if (config->size() > 0x100) std::memcpy(record.data(), config->data() + 0x100, std::min(config->size() - 0x100, kExtSpaceSize));
    return record;
}

// Copies the resources one by one into data and puts the record's header in front. The walk also
// ends without an end tag, when the bytes run out or a resource does not fit, and what was copied
// until then is still returned.
std::optional<std::vector<std::uint8_t>> HostScan::ScanVpd(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                                                           std::uint32_t) const {
    auto raw = ReadVpd(Address(bus, device, function));
    if (!raw || raw->empty() || (*raw)[0] != 0x82) return std::nullopt;
    std::vector<std::uint8_t> data;
    std::size_t pos = 0;
    while (pos < raw->size()) {
        const std::uint8_t tag = (*raw)[pos];
        // The end tag is a single byte without a length, so it must be recognised before the three
        // header bytes are asked for.
        if (tag == 0x78) {
            data.push_back(tag);
            break;
        }
        if (raw->size() - pos < 3) break;
        const std::size_t length = Le16(raw->data() + pos + 1);
        // Only whole resources are copied; one that would pass the limit or runs beyond the bytes
        // read ends the walk. A tag 82h with length 0010h takes 3 + 16 = 19 bytes, so the next tag
        // is looked for at 19.
        if (data.size() + 3 + length > kMaxVpdLength || raw->size() - pos - 3 < length) break;
        data.insert(data.end(), raw->begin() + static_cast<std::ptrdiff_t>(pos),
                    raw->begin() + static_cast<std::ptrdiff_t>(pos + 3 + length));
        pos += 3 + length;
    }
    // The first four bytes are the key and stay 0; the length of the data follows at 4 and the
    // data itself at 8.
    std::vector<std::uint8_t> record(8, 0);
    PutLe32(record.data() + 4, static_cast<std::uint32_t>(data.size()));
    record.insert(record.end(), data.begin(), data.end());
    return record;
}

} // namespace pontalis
