#pragma once
// A new private folder under the temporary folder for a test program's files,
// removed with everything in it when the program ends, so repeated runs leave
// nothing behind.

#include "platform/Files.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace qbtest {

namespace detail {
struct ScratchFolders {
    std::mutex lock;
    std::vector<std::string> made;
    const pid_t owner = ::getpid();   // a forked child that exits leaves them
    ~ScratchFolders()
    {
        if (::getpid() != owner)
            return;
        for (const std::string& folder : made) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};
inline ScratchFolders& Scratch()
{
    static ScratchFolders folders;
    return folders;
}
} // namespace detail

// prefix names the folder ("qb-plugin-test" gives /tmp/qb-plugin-test-XXXXXX);
// empty when the folder cannot be made.
inline std::string ScratchFolder(const std::string& prefix)
{
    std::string pattern = plat::JoinPath(plat::TempFolder(), prefix + "-XXXXXX");
    if (!::mkdtemp(pattern.data()))
        return {};
    detail::ScratchFolders& folders = detail::Scratch();
    std::lock_guard<std::mutex> hold(folders.lock);
    folders.made.push_back(pattern);
    return pattern;
}

} // namespace qbtest
