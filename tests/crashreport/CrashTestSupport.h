#pragma once
// Helpers of the crash report tests: a private folder, files in it, a
// settings store in it, the entries of a ZIP and a fake xdg-email.

#include "crashreport/ReportFiles.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <utility>
#include <vector>

namespace crashtest {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = plat::TempFolder() + "/qb-crash-XXXXXX";
        path_ = ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
    }
    ~TempFolder()
    {
        if (!path_.empty()) (void)std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The entries of a ZIP in archive order, with their unpacked contents.
inline std::vector<std::pair<std::string, std::string>> ZipEntries(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> out;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return out;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512] = {};
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        std::string data;
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[4096];
            int n;
            while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<std::size_t>(n));
            unzCloseCurrentFile(zip);
        }
        out.emplace_back(name, data);
    }
    unzClose(zip);
    return out;
}

// The date and time of each entry as its central directory record holds them,
// read straight from the bytes: "YYYY-MM-DD hh:mm:ss" from the DOS date and
// time words (offsets 12 and 14 of each "PK\1\2" record).
inline std::vector<std::pair<std::string, std::string>> ZipEntryDates(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::string b = ReadFile(path);
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::size_t end = b.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > b.size()) return out;
    std::size_t at = u32(end + 16);
    for (unsigned n = u16(end + 10); n > 0 && at + 46 <= b.size() && b.compare(at, 4, "PK\x01\x02") == 0; --n) {
        const unsigned time = u16(at + 12), date = u16(at + 14), nameLength = u16(at + 28);
        char text[32];
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (date >> 9), (date >> 5) & 15u,
                      date & 31u, time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
        out.emplace_back(b.substr(at + 46, nameLength), text);
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return out;
}

inline std::vector<std::string> ZipNames(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& [name, data] : ZipEntries(path)) names.push_back(name);
    return names;
}

// A fake xdg-email in folder/bin: it writes each argument on a line of
// folder/mail-args.txt and ends with the status in folder/mail-exit (0 when
// absent). PATH is set to find it first.
class FakeMailTool {
public:
    explicit FakeMailTool(const std::string& folder) : folder_(folder), oldPath_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        ::mkdir((folder + "bin").c_str(), 0755);
        const std::string tool = folder + "bin/xdg-email";
        WriteFile(tool, "#!/bin/sh\n"
                        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + folder + "mail-args.txt'\n"
                        "if [ -f '" + folder + "mail-exit' ]; then exit \"$(cat '" + folder + "mail-exit')\"; fi\n"
                        "exit 0\n");
        ::chmod(tool.c_str(), 0755);
        ::setenv("PATH", (folder + "bin:/usr/bin:/bin").c_str(), 1);
    }
    ~FakeMailTool() { ::setenv("PATH", oldPath_.c_str(), 1); }
    void SetExitStatus(int status) { WriteFile(folder_ + "mail-exit", std::to_string(status)); }
    void Remove() { ::unlink((folder_ + "bin/xdg-email").c_str()); }
    bool Started() const { return plat::FileExists(folder_ + "mail-args.txt"); }
    std::vector<std::string> Arguments() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(folder_ + "mail-args.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::string folder_;
    std::string oldPath_;
};

} // namespace crashtest
