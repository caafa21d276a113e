#pragma once
// A fake PCI tree for the host exerciser, laid out like /sys/bus/pci/devices:
// per function "config" (4096 bytes), "resource" and one regular, writable
// file per base address register ("resourceN") as long as the register's
// range. Nothing here ever touches the real /sys.

#include "platform/Files.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pontalis::test {

struct Bar {
    unsigned index = 0;
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    bool io = false;
};

class FakeSysfs {
public:
    FakeSysfs()
    {
        root_ = plat::TempFolder() + "qb-pontalis-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + "/";
        plat::MakeFolders(root_);
    }
    ~FakeSysfs() { std::system(("rm -rf '" + root_ + "'").c_str()); }
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    const std::string& Root() const { return root_; }
    static std::string Name(unsigned bus, unsigned device, unsigned function)
    {
        char b[32];
        std::snprintf(b, sizeof b, "0000:%02x:%02x.%x", bus, device, function);
        return b;
    }
    // A type 0 function with its vendor and device, the BARs in its
    // registers, and an optional capability list (id, offset) in a chain.
    std::vector<std::uint8_t> Add(unsigned bus, unsigned device, unsigned function, std::uint16_t vendor,
                                  std::uint16_t deviceId, const std::vector<Bar>& bars,
                                  std::vector<std::uint8_t> config = {})
    {
        if (config.empty())
            config.assign(4096, 0);
        Put16(config, 0, vendor);
        Put16(config, 2, deviceId);
        std::string resource;
        std::vector<Bar> lines(6);
        for (const Bar& b : bars) {
            lines[b.index] = b;
            Put32(config, 0x10 + 4 * b.index, static_cast<std::uint32_t>(b.start) | (b.io ? 1u : 0u));
        }
        for (unsigned i = 0; i < 13; ++i) {
            char line[80];
            if (i < 6 && lines[i].length) {
                const Bar& b = lines[i];
                std::snprintf(line, sizeof line, "0x%016llx 0x%016llx 0x%016llx\n",
                              static_cast<unsigned long long>(b.start),
                              static_cast<unsigned long long>(b.start + b.length - 1), b.io ? 0x40101ull : 0x40200ull);
            } else {
                std::snprintf(line, sizeof line, "0x%016llx 0x%016llx 0x%016llx\n", 0ull, 0ull, 0ull);
            }
            resource += line;
        }
        const std::string folder = Folder(bus, device, function);
        plat::MakeFolders(folder);
        WriteConfig(bus, device, function, config);
        plat::WriteFileAtomic(folder + "resource", resource);
        for (const Bar& b : bars) {
            std::vector<std::uint8_t> zero(static_cast<std::size_t>(b.length), 0);
            plat::WriteFileAtomic(folder + "resource" + std::to_string(b.index), zero.data(), zero.size());
        }
        return config;
    }
    std::string Folder(unsigned bus, unsigned device, unsigned function) const
    {
        return root_ + Name(bus, device, function) + "/";
    }
    void WriteConfig(unsigned bus, unsigned device, unsigned function, const std::vector<std::uint8_t>& config)
    {
        plat::WriteFileAtomic(Folder(bus, device, function) + "config", config.data(), config.size());
    }
    std::vector<std::uint8_t> Config(unsigned bus, unsigned device, unsigned function) const
    {
        return *plat::ReadFileBytes(Folder(bus, device, function) + "config");
    }
    std::vector<std::uint8_t> Resource(unsigned bus, unsigned device, unsigned function, unsigned index) const
    {
        return *plat::ReadFileBytes(Folder(bus, device, function) + "resource" + std::to_string(index));
    }
    // Writes bytes into a BAR file (as a device's memory would hold them).
    void Poke(unsigned bus, unsigned device, unsigned function, unsigned index, std::size_t offset,
              const std::vector<std::uint8_t>& bytes)
    {
        auto data = Resource(bus, device, function, index);
        std::memcpy(data.data() + offset, bytes.data(), bytes.size());
        const std::string path = Folder(bus, device, function) + "resource" + std::to_string(index);
        // In place: a mapping of the file sees it.
        FILE* f = std::fopen(path.c_str(), "r+b");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }

    static void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
    {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    static void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    static std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at)
    {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | b[at + i];
        return v;
    }

private:
    static inline int counter_ = 0;
    std::string root_;
};

// Points the host exerciser at a fake tree for the life of the object.
class RootOverride {
public:
    explicit RootOverride(const std::string& root) { ::setenv("QB_PONTALIS_SYSFS_ROOT", root.c_str(), 1); }
    ~RootOverride() { ::unsetenv("QB_PONTALIS_SYSFS_ROOT"); }
};

} // namespace pontalis::test
