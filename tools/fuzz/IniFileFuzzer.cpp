// The .ini reader: any file, any section and key asked for. Every lookup
// must stay within the file; a key written with plain names must then read
// back as written, and every other section and key keep its value.

#include "FuzzSupport.h"

#include "platform/IniFile.h"
#include "platform/Text.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Letters and digits only: names every .ini file can hold.
std::string PlainName(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    for (std::uint8_t b : bytes)
        if (std::isalnum(b)) out += static_cast<char>(b);
    return out.substr(0, 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    const std::vector<std::uint8_t> rawSection = in.ShortBytes();
    const std::vector<std::uint8_t> rawKey = in.ShortBytes();
    const std::string text = in.RestText();
    const std::string path = qbfuzz::WriteTempFile("file.ini", text.data(), text.size());

    // What the file holds, read the ways the program reads it.
    const std::string anySection(rawSection.begin(), rawSection.end());
    const std::string anyKey(rawKey.begin(), rawKey.end());
    (void)plat::GetPrivateProfileString(anySection, anyKey, "-", path);
    (void)plat::GetPrivateProfileInt(anySection, anyKey, -1, path);
    std::map<std::pair<std::string, std::string>, std::string> before;
    for (const std::string& section : plat::GetPrivateProfileSectionNames(path))
        for (const std::string& key : plat::GetPrivateProfileKeys(section, path)) {
            (void)plat::GetPrivateProfileInt(section, key, 0, path);
            before.emplace(std::make_pair(section, key), plat::GetPrivateProfileString(section, key, "", path));
        }

    const std::string section = PlainName(rawSection), key = PlainName(rawKey);
    if (section.empty() || key.empty()) return 0;
    const std::string value = "v" + std::to_string(size);
    if (!plat::WritePrivateProfileString(section, key, value, path)) std::abort();
    if (plat::GetPrivateProfileString(section, key, "", path) != value) std::abort();
    for (const auto& [where, old] : before) {
        if (plat::ToLower(where.first) == plat::ToLower(section) && plat::ToLower(where.second) == plat::ToLower(key))
            continue;
        if (plat::GetPrivateProfileString(where.first, where.second, "", path) != old) std::abort();
    }
    return 0;
}
