#pragma once
// A sysfs-like tree of hand-made PCI functions in a temporary folder, laid
// out like /sys/bus/pci/devices ("config", "resource" and "vpd" per function).

#include "ScanTestSupport.h"

#include "platform/Files.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace busdev::test {

// A sysfs-like tree of hand-made functions in a temporary folder.
class Tree {
public:
    Tree() {
        root_ = plat::TempFolder() + "qb-hostscan-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + "/";
        plat::MakeFolders(root_);
    }
    ~Tree() { std::system(("rm -rf '" + root_ + "'").c_str()); }
    const std::string& Root() const { return root_; }
    void Add(const std::string& address, const std::vector<std::uint8_t>& config, const std::string& resource = {},
             const std::optional<std::vector<std::uint8_t>>& vpd = std::nullopt) {
        const std::string folder = root_ + address + "/";
        plat::MakeFolders(folder);
        plat::WriteFileAtomic(folder + "config", config.data(), config.size());
        plat::WriteFileAtomic(folder + "resource", resource);
        if (vpd) plat::WriteFileAtomic(folder + "vpd", vpd->data(), vpd->size());
    }
    void Add(const std::string& address, const Config& c, const std::string& resource = {},
             const std::optional<std::vector<std::uint8_t>>& vpd = std::nullopt) {
        Add(address, std::vector<std::uint8_t>(c.b.begin(), c.b.end()), resource, vpd);
    }

private:
    static inline int counter_ = 0;
    std::string root_;
};

} // namespace busdev::test
