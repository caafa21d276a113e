/*
 * Reads a tip file whole into memory and hands out its tips one after another. Open loads the
 * bytes, Seek sets where reading starts, and ReadNext takes lines from ReadLine until ParseTipLine
 * accepts one. The byte position is the only reading state, so a caller can store it and continue
 * from there later.
 */
#include "panes/dialogs/TipFile.h"
#include "platform/Files.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace dialogs {

const char* const kDefaultTipHeader = "Did you know...";

std::optional<Tip> ParseTipLine(std::string_view line) {
    if (line.empty()) return std::nullopt;
    const char first = line.front();
    if (first == '\t' || first == '\n' || first == ' ' || first == ';') return std::nullopt;
    Tip tip;
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
        tip.text = line;
        return tip;
    }
    tip.text = line.substr(0, tab);
    std::string_view rest = line.substr(tab + 1);
    tab = rest.find('\t');
    if (tab == std::string_view::npos) {
        tip.header = rest;
        return tip;
    }
    // An empty header field followed by another tab keeps the default header: "a", two tabs and
    // "b" give text "a", the default header and footer "b".
    if (tab > 0) tip.header = rest.substr(0, tab);
    rest = rest.substr(tab + 1);
    tab = rest.find('\t');
    if (tab == std::string_view::npos) {
        tip.footer = rest;
        return tip;
    }
    tip.footer = rest.substr(0, tab);
    // strtoul needs a terminated string, which a string_view does not promise, hence the copy.
    // Parsing stops at the line feed, and a field without digits gives 0, meaning no topic.
    const std::string number(rest.substr(tab + 1));
    tip.topic = static_cast<std::uint32_t>(std::strtoul(number.c_str(), nullptr, 10));
    return tip;
}

std::optional<TipFile> TipFile::Open(const std::string& path, Status* status) {
    const auto result = [status](Status s) {
        if (status) *status = s;
    };
    std::FILE* f = plat::OpenRegularFileStream(path);
    if (!f) {
        // There but not a file that can be read (a folder, a FIFO, no
        // permission): trouble reading it, not a missing file.
        result(plat::PathExists(path) ? Status::kUnreadable : Status::kMissing);
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    std::size_t n;
    bool readable = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        content.append(buffer, n);
        // Checking after each block keeps a huge file from being loaded: at most one buffer is
        // read beyond the limit.
        if (content.size() > kMaxSize) {
            readable = false;
            break;
        }
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    if (std::ferror(f)) readable = false;
    std::fclose(f);
    if (!readable) {
        result(Status::kUnreadable);
        return std::nullopt;
    }
    result(Status::kOpened);
    return TipFile(std::move(content));
}

std::optional<std::string_view> TipFile::ReadLine() {
    // This test must come before substr, which throws when the position lies beyond the end.
    if (position_ >= content_.size()) return std::nullopt;
    const std::string_view rest = std::string_view(content_).substr(static_cast<std::size_t>(position_));
    std::size_t length = rest.find('\n');
    length = length == std::string_view::npos ? rest.size() : length + 1;
    // The line feed counts towards the limit. A line of 1500 characters is returned as 999 and
    // then 501, and the second piece is parsed as a line of its own.
    if (length > 999) length = 999;
    position_ += length;
    return rest.substr(0, length);
}

std::optional<Tip> TipFile::ReadNext() {
    bool wrapped = false;
    for (;;) {
        const std::optional<std::string_view> line = ReadLine();
        if (!line) {
            // One pass over the file without a tip ends the search.
            if (wrapped || content_.empty()) return std::nullopt;
            wrapped = true;
            position_ = 0;
            continue;
        }
        if (std::optional<Tip> tip = ParseTipLine(*line)) return tip;
    }
}

// The time is returned as text, which CTipDlg compares with a stored copy to notice a changed
// file.
std::string TipFileTimeStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    char text[64];
    const std::time_t t = st.st_ctime;
    if (!ctime_r(&t, text)) return {};
    std::string s(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

} // namespace dialogs
