#include "plugins/simulator/xmc/XmcSimPath.h"

#include "platform/Files.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace {

bool XmcPathExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool XmcSameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string XmcResolveSimPath(const std::string& folder, const std::string& relative)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    std::string part;
    auto take = [&](bool last) {
        if (part.empty() || part == ".")
            return;
        std::string candidate = path + part;
        if (!XmcPathExists(candidate) && part != "..") {
            std::vector<std::string> names = plat::ListFolder(path.empty() ? "./" : path);
            std::sort(names.begin(), names.end());
            for (const std::string& name : names)
                if (XmcSameIgnoringCase(name, part)) {
                    candidate = path + name;
                    break;
                }
        }
        path = candidate + (last ? "" : "/");
    };
    for (char ch : relative) {
        if (ch == '/' || ch == '\\') {
            take(false);
            part.clear();
        } else {
            part += ch;
        }
    }
    take(true);
    return path;
}
