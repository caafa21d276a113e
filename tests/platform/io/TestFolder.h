#pragma once
// A fresh temporary folder per test, removed with everything in it.

#include "platform/Files.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace qbtest {

class TestFolder {
public:
    TestFolder() {
        std::string pattern = plat::TempFolder() + "qb-io-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
    }
    ~TestFolder() {
        std::error_code ec;
        // Give back write permission that a test took away, then remove.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

} // namespace qbtest
