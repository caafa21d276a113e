/*
 * Answers the exerciser document's file questions from the real disk, through one stateless object
 * that all callers share.
 */
#include "exerciser/ExerciserDocSeams.h"

#include "platform/Files.h"

#include <unistd.h>

namespace {

class CPlatformExerciserDocFileSystem final : public IExerciserDocFileSystem {
public:
    bool FileExists(const std::string& path) const override { return plat::FileExists(path); }
    bool IsReadOnly(const std::string& path) const override {
        // access also fails for a missing file, so existence is tested first and a new file never
        // counts as read-only.
        return plat::FileExists(path) && ::access(path.c_str(), W_OK) != 0;
    }
    std::optional<std::uint64_t> FreeSpace(const std::string& folder) const override {
        return plat::FreeDiskSpace(folder);
    }
};

} // namespace

IExerciserDocFileSystem& PlatformExerciserDocFileSystem() {
    static CPlatformExerciserDocFileSystem fs;
    return fs;
}
