/*
 * Writes and reads the text form of a workspace: a version line, a fixed run of named values, then
 * bracketed folders with one line per document. FormatWorkspace makes document paths relative to
 * the workspace file where it can. ParseWorkspace keeps paths as stored, apart from turning
 * backslashes into slashes, and ResolvePath makes them full again, given the version that was
 * read. Only a bad version line fails the parse; other unusable lines are skipped, and each of
 * those leaves a note.
 */
#include "panes/workspace/WorkspaceFile.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace workspace {

namespace {

// Ties a key to a settings member, so that writing and reading share one table.
struct ValueKey {
    const char* key;
    std::int32_t WorkspaceSettings::*field;
};
// The order is part of the format: values are written in this order and read back by position, so
// moving an entry breaks existing files.
constexpr ValueKey kValueKeys[] = {
    {"TraceRunType", &WorkspaceSettings::traceRunType},
    {"StatisticsRunType", &WorkspaceSettings::statisticsRunType},
    {"BatRunType", &WorkspaceSettings::batRunType},
    {"m_nTriggerPolarity", &WorkspaceSettings::triggerPolarity},
    {"m_nTriggerSource", &WorkspaceSettings::triggerSource},
    {"m_nLedDisplayType", &WorkspaceSettings::ledDisplayType},
};

// The key, blanks up to column 19, "= " and the value: "=" in column 20.
std::string ValueLine(const char* key, std::int32_t value)
{
    // "BatRunType" has 10 characters and gets 9 blanks. A key of 19 or more would be kept whole
    // and push the "=" to the right.
    std::string line = key;
    if (line.size() < 19)
        line.append(19 - line.size(), ' ');
    return line + plat::Format("= %d\n", static_cast<int>(value));
}

// The trailing blank separates the placement from the path; ParseWorkspace looks for it to find
// where the path begins.
std::string PlacementField(const Placement& p)
{
    const auto& v = p.values;
    return plat::Format("%d,%d,%d,%d,%d,%d,%d,%d ", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

struct SplitPath {
    std::string root, folder, file;
};

// Root (a drive "C:", a network name "//server", or none), the folder from
// the slash after the root up to the last slash, and the file.
SplitPath Split(std::string_view path)
{
    // "C:/Data/Bus/run.wsp" gives "C:", "/Data/Bus/" and "run.wsp"; "//server/share/a" gives
    // "//server", "/share/" and "a". The three parts joined give the path again.
    SplitPath s;
    std::size_t rootEnd = 0;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        rootEnd = 2;
    } else if (path.size() >= 2 && path[0] == '/' && path[1] == '/') {
        const std::size_t next = path.find('/', 2);
        rootEnd = next == std::string_view::npos ? path.size() : next;
    }
    s.root = std::string(path.substr(0, rootEnd));
    const std::string_view rest = path.substr(rootEnd);
    const std::size_t last = rest.rfind('/');
    if (last == std::string_view::npos) {
        s.file = std::string(rest);
    } else {
        s.folder = std::string(rest.substr(0, last + 1));
        s.file = std::string(rest.substr(last + 1));
    }
    return s;
}

// A decimal 32-bit number at pos (after blanks), as formatted input reads it.
bool ReadInt(std::string_view text, std::size_t& pos, std::int32_t& value)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    std::int64_t v = 0;
    std::size_t digits = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        v = v * 10 + (text[pos++] - '0');
        // Testing after every digit keeps v far from 64-bit overflow however long the number is.
        // 2147483648 is let through here because with a minus sign it is the smallest 32-bit
        // value; without one, the range check below refuses it.
        if (v > 2147483648LL)
            return false;
        ++digits;
    }
    if (digits == 0)
        return false;
    if (negative)
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    // value is written only on success, whereas pos may have moved on even when the read fails.
    value = static_cast<std::int32_t>(v);
    return true;
}

// The first byte that is a control character (other than a tab) or not
// part of well-formed UTF-8; nullopt for a line of text.
std::optional<std::size_t> FirstNonTextByte(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size()) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (b < 0x80) {
            if ((b < 0x20 && b != '\t' && b != '\r') || b == 0x7F)
                return i;
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t cp = 0;
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only code
        // points past 0x10FFFF, so they fall through to the last branch.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07u;
        } else {
            return i;
        }
        // A sequence cut off by the end of the line is reported at its lead byte, before the loop
        // could read past the end.
        if (i + length > line.size())
            return i;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(line[i + k]);
            if ((c & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // The smallest code point that needs this length. A lower one is an overlong form: E0 80
        // 80 decodes to 0, below 0x800. Surrogates are refused too, as UTF-8 does not allow them.
        const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += length;
    }
    return std::nullopt;
}

// The first word of a line's rest is meant as a placement: numbers and
// commas only with a comma among them, or at least three commas.
bool LooksLikePlacement(std::string_view word)
{
    // "10,20" counts as a placement and so does "a,b,c,d", but "a,b.txt" does not: it has one
    // comma and also letters.
    const auto commas = static_cast<std::size_t>(std::count(word.begin(), word.end(), ','));
    if (commas >= 3)
        return true;
    return commas > 0 && word.find_first_not_of("0123456789,+-") == std::string_view::npos;
}

// "key = value" with any blanks around "=" and nothing but blanks after.
bool ReadValueLine(std::string_view line, const char* key, std::int32_t& value)
{
    const std::string_view k(key);
    if (line.substr(0, k.size()) != k)
        return false;
    // After the key only blanks and "=" may follow, so a longer word that merely begins with the
    // key is refused.
    std::size_t pos = k.size();
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    if (pos >= line.size() || line[pos] != '=')
        return false;
    ++pos;
    // The number goes into a local first, so that a line such as "= 5x", which fails only at the
    // text after the digits, leaves value unchanged.
    std::int32_t v = 0;
    if (!ReadInt(line, pos, v))
        return false;
    if (!plat::Trim(line.substr(pos)).empty())
        return false;
    value = v;
    return true;
}

std::optional<Placement> ReadPlacement(std::string_view text)
{
    Placement p;
    std::size_t pos = 0;
    for (std::size_t n = 0; n < p.values.size(); ++n) {
        if (!ReadInt(text, pos, p.values[n]))
            return std::nullopt;
        // Commas are required between the numbers but not after the eighth. What follows the
        // eighth is not examined, since it may be the path.
        if (n + 1 < p.values.size()) {
            if (pos >= text.size() || text[pos] != ',')
                return std::nullopt;
            ++pos;
        }
    }
    return p;
}

// The lines are views into bytes, so that buffer must outlive them. Empty lines are kept to
// preserve line numbers, and a final line end adds no extra line: "a\r\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string_view> Lines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

} // namespace

std::string RelativePath(const std::string& workspacePath, const std::string& documentPath)
{
    if (!HasRoot(documentPath) || !HasRoot(workspacePath))
        return documentPath;
    const SplitPath ws = Split(workspacePath);
    const SplitPath doc = Split(documentPath);
    // No chain of "../" leads from one root to another, so such a document keeps its full path.
    if (ws.root != doc.root)
        return documentPath;
    std::size_t common = 0;
    const std::size_t shorter = std::min(ws.folder.size(), doc.folder.size());
    while (common < shorter && ws.folder[common] == doc.folder[common])
        ++common;
    // The match is by character and may end inside a folder name, so it is drawn back to the last
    // slash. For "/Data/Bus/" and "/Data/Bulk/" the common text "/Data/Bu" shrinks to "/Data/";
    // "Bus/" is one level up, giving "../Bulk/" plus the file.
    const std::size_t slash = ws.folder.substr(0, common).rfind('/');
    const std::size_t c = slash == std::string::npos ? 0 : slash + 1;
    const auto ups = std::count(ws.folder.begin() + static_cast<std::ptrdiff_t>(c), ws.folder.end(), '/');
    std::string out;
    for (std::ptrdiff_t n = 0; n < ups; ++n)
        out += "../";
    return out + doc.folder.substr(c) + doc.file;
}

std::string FormatWorkspace(const WorkspaceSettings& settings, const std::vector<SaveFolder>& folders,
                            const std::string& workspacePath)
{
    std::string out = plat::Format("%s%d\n", kVersionPrefix, kWrittenVersion);
    for (const ValueKey& v : kValueKeys)
        out += ValueLine(v.key, settings.*(v.field));
    // Holds the paths already written, so a document in several folders is listed only under the
    // first.
    std::set<std::string> written;
    for (const SaveFolder& folder : folders) {
        out += "\n[" + folder.text + "]\n";
        // In these folders, items without a path are dropped instead of being written as "N"
        // lines.
        const bool keepsNoNew = folder.text == "Analyzer Trace" || folder.text == "Analyzer Serial Trace" ||
                                folder.text == "Statistics Chart";
        for (const SaveItem& item : folder.items) {
            const std::string flag = item.run ? "R" : "X";
            if (item.path.empty()) {
                if (!keepsNoNew)
                    out += "N " + flag + " " + PlacementField(item.placement) + "\n";
                continue;
            }
            // A line end inside a path would break the file's lines.
            if (item.path.find_first_of("\r\n") != std::string::npos || !written.insert(item.path).second)
                continue;
            // The columns are fixed: the kind at index 0, the run flag at 2 and the placement from
            // 4. ParseWorkspace reads them by these positions.
            out += "1 " + flag + " " + PlacementField(item.placement) + RelativePath(workspacePath, item.path) + "\n";
        }
    }
    return out;
}

// The whole line must equal the prefix plus a number from 1 to 4; anything else, even trailing
// blanks, gives 0 for not recognized.
int VersionOf(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    for (int v = 1; v <= 4; ++v)
        if (line == plat::Format("%s%d", kVersionPrefix, v))
            return v;
    return 0;
}

// A drive counts as a root even without a slash after it, so "C:a" is treated as a full path.
bool HasRoot(std::string_view path)
{
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return true;
    return !path.empty() && path[0] == '/';
}

bool IsWorkspacePath(std::string_view path)
{
    return plat::EqualsNoCase(plat::ExtensionOf(path), ".wsp");
}

std::string ResolvePath(const std::string& workspacePath, const std::string& path, int version)
{
    // Paths from versions 1 and 2 are returned as they stand; from version 3 on, those without a
    // root are taken relative to the workspace's folder.
    if (version < 3 || path.empty() || HasRoot(path))
        return path;
    // The ".." parts are folded in the text alone, without looking at the disk, so the file need
    // not exist.
    return std::filesystem::path(plat::FolderOf(workspacePath) + path).lexically_normal().string();
}

std::optional<LoadedWorkspace> ParseWorkspace(std::string_view bytes, const WorkspaceSettings& current)
{
    const std::vector<std::string_view> lines = Lines(bytes);
    LoadedWorkspace ws;
    // Starting from the current settings means that a value which is absent or unreadable keeps
    // its present setting.
    ws.settings = current;
    ws.version = lines.empty() ? 0 : VersionOf(lines[0]);
    if (ws.version == 0)
        return std::nullopt;
    std::size_t n = 1;
    for (const ValueKey& v : kValueKeys) {
        // A version 1 file has no line for this value, so the key is passed over without using up
        // a line.
        if (ws.version == 1 && v.field == &WorkspaceSettings::ledDisplayType)
            continue;
        // A folder header ends the values early. n stays on it, so the loop below still reads the
        // header.
        if (n >= lines.size() || (!lines[n].empty() && lines[n][0] == '['))
            break;
        if (!ReadValueLine(lines[n], v.key, ws.settings.*(v.field)))
            ws.notes.push_back(plat::Format("Workspace line %zu skipped: no %s value", n + 1, v.key));
        // The line is used up even if it could not be read, so one bad line costs one value and
        // the later keys stay in step.
        ++n;
    }
    std::string folder;
    for (; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (line.size() > kMaxLineLength) {
            ws.notes.push_back(plat::Format("Workspace line %zu skipped: longer than %zu characters", n + 1, kMaxLineLength));
            continue;
        }
        if (line.find('\0') != std::string_view::npos) {
            ws.notes.push_back(plat::Format("Workspace line %zu skipped: it holds a zero byte", n + 1));
            continue;
        }
        // Bytes that are no text (a binary file, a damaged one) never reach a
        // path or a message.
        if (const std::optional<std::size_t> bad = FirstNonTextByte(line)) {
            ws.notes.push_back(plat::Format("Workspace line %zu skipped: byte %zu (0x%02X) is not text", n + 1, *bad + 1,
                                            static_cast<unsigned>(static_cast<unsigned char>(line[*bad]))));
            continue;
        }
        if (line.empty())
            continue;
        if (line[0] == '[') {
            std::string_view text = line;
            // All brackets at either end are removed, so a folder name that itself begins with "["
            // or ends with "]" does not come back unchanged.
            while (!text.empty() && text.front() == '[')
                text.remove_prefix(1);
            while (!text.empty() && text.back() == ']')
                text.remove_suffix(1);
            folder = std::string(text);
            continue;
        }
        LoadLine l;
        l.folder = folder;
        l.kind = line[0];
        // A line too short to hold a run flag counts as "X", the flag written for items that do
        // not run.
        l.runFlag = line.size() >= 3 ? line[2] : 'X';
        std::string_view rest = line.size() > 4 ? line.substr(4) : std::string_view();
        if (ws.version == 4) {
            l.placement = ReadPlacement(rest);
            // In "1 R 0,1,2,3,4,5,6,7 Data/a.txt", rest starts at "0,1" and the first blank
            // follows the 7, leaving "Data/a.txt". An "N" line ends at that blank, so its path
            // becomes empty.
            const std::size_t blank = rest.size() > 1 ? rest.find(' ', 1) : std::string_view::npos;
            if (l.placement && blank != std::string_view::npos) {
                rest.remove_prefix(blank + 1);
            } else if (l.kind != 'N' && LooksLikePlacement(rest.substr(0, rest.find(' ')))) {
                // A placement that is not eight numbers followed by a path:
                // read as it stands, the line would open a file named after
                // the placement. (A line without any placement, as written
                // by hand, keeps its path.)
                ws.notes.push_back(plat::Format("Workspace line %zu skipped: its window placement is not eight numbers",
                                                n + 1));
                continue;
            }
        }
        l.path = std::string(rest);
        // Later path code such as HasRoot and Split knows only forward slashes.
        std::replace(l.path.begin(), l.path.end(), '\\', '/');
        // A workspace is not accepted as a document of another one; an "N" line names no file and
        // is exempt.
        if (l.kind != 'N' && IsWorkspacePath(l.path)) {
            ws.notes.push_back("Workspace line skipped: it names a workspace file (" + l.path + ")");
            continue;
        }
        ws.lines.push_back(std::move(l));
    }
    return ws;
}

} // namespace workspace
