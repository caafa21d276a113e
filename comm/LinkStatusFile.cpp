/*
 * Writes the text of report lines to a sibling file and renames it over the target at the end, so
 * a failed write leaves an existing target as it was. The display flags of a line are not saved.
 */
#include "comm/LinkStatusFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace linkstatus {

std::string WithTextExtension(const std::string& path) {
    // Anything after an inner dot counts as an extension: "link" becomes "link.txt", but "link.v2"
    // stays.
    if (std::filesystem::path(path).extension().empty()) return path + ".txt";
    return path;
}

SaveResult SaveReport(const std::vector<Line>& lines, const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    if (lines.empty()) return SaveResult::Empty;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!ec && fs::exists(status)) {
        // The write bits, not access(): a root process may write anything.
        const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        if ((status.permissions() & writable) == fs::perms::none) return SaveResult::ReadOnly;
    }
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = std::strerror(errno);
            return SaveResult::Failed;
        }
        for (const Line& l : lines) out << l.text << "\r\n";
        // Buffered output may fail only when it is flushed; without this the check below could
        // miss a full disk.
        out.flush();
        if (!out) {
            error = std::strerror(errno);
            out.close();
            fs::remove(temporary, ec);
            return SaveResult::Failed;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        // Read the message first, since the remove below overwrites ec.
        error = ec.message();
        fs::remove(temporary, ec);
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

} // namespace linkstatus
