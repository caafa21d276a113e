/*
 * Answers profile lookups from parsed files kept in memory. CachedProfileString asks Load for the
 * file, and Load compares its stat data with the cached entry and calls Parse only on a
 * difference. Parsed files are constant and held by shared pointers, so a lookup can finish on its
 * copy while another thread replaces the entry.
 */
#include "model/pcie/NameFileCache.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace pcie {

namespace {

constexpr std::uint64_t kMaxNameFileSize = 256ull << 20;

// Size, time and inode identify the file state that the sections were parsed from.
struct ParsedFile {
    off_t size = -1;
    long long mtimeNs = -1;
    ino_t inode = 0;
    // upper-case section -> upper-case key -> value
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections;
};

// Guards the map only; the parsed files need no lock because they are not changed once stored.
std::mutex g_lock;
std::map<std::string, std::shared_ptr<const ParsedFile>> g_files;

std::shared_ptr<const ParsedFile> Parse(const std::string& path, const struct stat& st) {
    auto parsed = std::make_shared<ParsedFile>();
    // These values were taken before the file is read, so a change that alters them during the
    // read is noticed at the next lookup.
    parsed->size = st.st_size;
    parsed->mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    parsed->inode = st.st_ino;
    auto text = plat::ReadFileText(path, kMaxNameFileSize);
    // An unreadable file yields an entry without sections, so lookups give the fallback until its
    // stat data changes.
    if (!text) return parsed;
    std::string_view all = *text;
    std::unordered_map<std::string, std::string>* current = nullptr;
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find('\n', pos);
        // The last line may lack a newline; pos then passes the end and the loop stops.
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = plat::Trim(all.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // For "[1234]" the bracket is at 5 and 4 characters are taken; without a closing
            // bracket the rest of the line is the name.
            const std::string name =
                plat::ToUpper(plat::Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            // A section name seen before: only its first section counts.
            auto [it, fresh] = parsed->sections.try_emplace(name);
            // The pointer stays valid as sections are added, since unordered_map does not move its
            // elements.
            current = fresh ? &it->second : nullptr;
            continue;
        }
        // Skips keys before the first section and those in a repeated one.
        if (!current) continue;
        const std::size_t eq = line.find('=');
        // A line without "=" becomes a key with an empty value.
        const std::string_view key = plat::Trim(line.substr(0, eq));
        std::string_view value = eq == std::string_view::npos ? std::string_view() : plat::Trim(line.substr(eq + 1));
        // The size check keeps a lone quote from matching itself.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        current->try_emplace(plat::ToUpper(key), std::string(value));
    }
    return parsed;
}

std::shared_ptr<const ParsedFile> Load(const std::string& path) {
    struct stat st {};
    // A file that is gone or not regular also loses its cached entry.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::lock_guard<std::mutex> guard(g_lock);
        g_files.erase(path);
        return nullptr;
    }
    const long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_files.find(path);
        // The inode catches a file replaced by another of equal size and time.
        if (it != g_files.end() && it->second->size == st.st_size && it->second->mtimeNs == mtime &&
            it->second->inode == st.st_ino)
            return it->second;
    }
    // Parsed without the lock so that other lookups need not wait; two threads may both parse, and
    // the later one's result is kept.
    auto parsed = Parse(path, st);
    std::lock_guard<std::mutex> guard(g_lock);
    g_files[path] = parsed;
    return parsed;
}

} // namespace

std::string CachedProfileString(std::string_view section, std::string_view key, std::string_view fallback,
                                const std::string& path) {
    auto file = Load(path);
    if (!file) return std::string(fallback);
    auto s = file->sections.find(plat::ToUpper(plat::Trim(section)));
    if (s == file->sections.end()) return std::string(fallback);
    auto k = s->second.find(plat::ToUpper(plat::Trim(key)));
    // A key with an empty value returns the empty text, not the fallback.
    return k == s->second.end() ? std::string(fallback) : k->second;
}

} // namespace pcie
