#include "FuzzSupport.h"

#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qbfuzz {

namespace {

std::string MakeTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qb-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("qb-fuzz: cannot create a temporary folder");
        std::abort();
    }
    return pattern + "/";
}

struct Folder {
    std::string path = MakeTempFolder();
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

const std::string& TempFolder()
{
    static const Folder folder;
    return folder.path;
}

std::string WriteTempFile(const std::string& name, const void* data, std::size_t size)
{
    if (name.empty() || name.find('/') != std::string::npos) std::abort();
    const std::string path = TempFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "qb-fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

void QuietLog()
{
    static const bool done = [] {
        plat::SetLogSink([](plat::LogLevel, const std::string&) {});
        return true;
    }();
    (void)done;
}

} // namespace qbfuzz

// The chart's scene keeps dropped points and facets on a list for the next
// build, poisoned so that a use of one is caught: the list's links lie in
// that poisoned storage, and without this the objects on it would count as
// leaked at each input's leak check (targets that draw charts).
extern "C" const char* __lsan_default_options() { return "use_poisoned=1"; }
