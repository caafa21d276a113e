#pragma once
// The tips of the "Tip of the Day" dialog: a text file of one tip a line,
// "text<TAB>header<TAB>footer<TAB>topic", read from a byte position that
// wraps to the start at the end. Lines beginning with a tab, a line feed, a
// blank or ';' are skipped; a line is at most 999 characters (a longer one
// reads as several). The line feed that ends a line stays in its last field.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dialogs {

extern const char* const kDefaultTipHeader;   // "Did you know..."

struct Tip {
    std::string text;
    std::string header = kDefaultTipHeader;
    std::string footer;
    std::uint32_t topic = 0;   // 0: no help topic
    bool operator==(const Tip&) const = default;
};

// The tip of one line; nullopt for a skipped line.
std::optional<Tip> ParseTipLine(std::string_view line);

class TipFile {
public:
    // The file's bytes (read whole; a file larger than kMaxSize is not read).
    static constexpr std::size_t kMaxSize = 4u << 20;
    // kMissing: the file does not open; kUnreadable: it opens but cannot be
    // read to its end (a read error, or larger than kMaxSize).
    enum class Status { kOpened, kMissing, kUnreadable };
    static std::optional<TipFile> Open(const std::string& path, Status* status = nullptr);
    explicit TipFile(std::string content) : content_(std::move(content)) {}

    // A position beyond the end is kept: the next read wraps to the start.
    void Seek(std::uint64_t position) { position_ = position; }
    std::uint64_t Position() const { return position_; }
    // The next tip, wrapping once at the end; nullopt when a whole pass over
    // the file finds no tip.
    std::optional<Tip> ReadNext();

private:
    std::optional<std::string_view> ReadLine();
    std::string content_;
    std::uint64_t position_ = 0;
};

// The file's status-change time as ctime writes it, without the line end;
// empty when the file cannot be examined.
std::string TipFileTimeStamp(const std::string& path);

} // namespace dialogs
