#include "plugins/simulator/common/DataFiles.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace sim {
namespace {

bool PathExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of folder named part regardless of case, or part itself.
std::string MatchEntry(const std::string& folder, const std::string& part)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return part;
    std::string found = part;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, part.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

std::string ResolveDataPath(const std::string& folder, const std::string& relative)
{
    std::string path = folder;
    std::size_t begin = 0;
    while (begin <= relative.size()) {
        const std::size_t end = relative.find('/', begin);
        const std::string part = relative.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (!part.empty()) {
            const std::string spelled = path + part;
            path = PathExists(spelled) ? spelled : path + MatchEntry(path, part);
        }
        if (end == std::string::npos)
            break;
        path += '/';
        begin = end + 1;
    }
    return path;
}

std::FILE* OpenDataFile(const std::string& folder, const std::string& relative, const char* mode)
{
    return std::fopen(ResolveDataPath(folder, relative).c_str(), mode);
}

} // namespace sim
