/*
 * Passes file existence checks on to the platform layer through one stateless object, built on
 * first use and then shared.
 */
#include "exerciser/ExerciserFileSystem.h"

#include "platform/Files.h"

namespace {

class CPlatformExerciserFileSystem final : public IExerciserFileSystem {
public:
    bool FileExists(const std::string& path) const override { return plat::FileExists(path); }
};

} // namespace

const IExerciserFileSystem& PlatformExerciserFileSystem() {
    static const CPlatformExerciserFileSystem fs;
    return fs;
}
