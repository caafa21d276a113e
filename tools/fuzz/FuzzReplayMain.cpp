// Corpus replay for the builds without libFuzzer:
//   qb_fuzz_replay <target> [-max_len=<n>] <folder or file>...
// runs every file of the given folders (and every file given by name) once
// through the named target's LLVMFuzzerTestOneInput, cut to <n> bytes as
// the fuzzer cuts its corpus. A crash or sanitizer report fails the run; so
// does an unknown target, and a corpus without any file, so a missing seed
// folder never passes unnoticed.

#include "FuzzReplayTargets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool RunFile(const FuzzReplayTarget& target, const std::filesystem::path& path, std::size_t maxLen)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > maxLen) bytes.resize(maxLen);
    // A copy of exactly the input's size, so reads past its end are caught.
    std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    std::uint8_t* data = input.empty() ? nullptr : input.data();
    std::printf("run %s (%zu bytes)\n", path.c_str(), input.size());
    std::fflush(stdout);
    target.run(data, input.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const FuzzReplayTarget* target = nullptr;
    if (argc > 1)
        for (std::size_t t = 0; t < kFuzzReplayTargetCount; ++t)
            if (std::strcmp(kFuzzReplayTargets[t].name, argv[1]) == 0) target = &kFuzzReplayTargets[t];
    if (!target) {
        std::fprintf(stderr, "usage: %s <target> [-max_len=<n>] <folder or file>...\nno such target: %s\n", argv[0],
                     argc > 1 ? argv[1] : "(none)");
        return 1;
    }
    std::size_t maxLen = SIZE_MAX;
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-max_len=", 0) == 0) {
            maxLen = std::strtoull(arg.c_str() + 9, nullptr, 10);
            continue;
        }
        if (arg.rfind("-", 0) == 0) continue;   // other libFuzzer flags mean nothing here
        const std::filesystem::path p(arg);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (std::filesystem::is_regular_file(p, ec)) {
            files.push_back(p);
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", arg.c_str());
            return 1;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files to replay\n");
        return 1;
    }
    for (const auto& f : files)
        if (!RunFile(*target, f, maxLen)) return 1;
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
