// The end-to-end cases run side by side, each start of their program in a
// runtime folder of its own: the simulator library's one-copy lock and the
// program's single-instance lock of one run never meet another run's, nor
// those of a program the user runs.

#include "support/ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct PrivateRuntimeFolder {
    PrivateRuntimeFolder()
    {
        const std::string folder = qbtest::ScratchFolder("qb-connect-runtime");
        if (folder.empty() || ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) != 0) {
            std::fprintf(stderr, "no private runtime folder for the end-to-end tests\n");
            std::abort();
        }
    }
} privateRuntimeFolder;

} // namespace
