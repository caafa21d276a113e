#include "checker/compliance/ComplianceDebugSource.h"

#include "checker/compliance/ComplianceScript.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <filesystem>

namespace compliance {

namespace {

bool Contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

std::string TrimLeft(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

std::string TrimBoth(const std::string& s)
{
    std::string t = TrimLeft(s);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r'))
        t.pop_back();
    return t;
}

struct Reader {
    std::string folder;
    std::string testId;
    DebugSource* source = nullptr;
    bool inTest = false;
    bool done = false;
    std::vector<std::string> open;

    bool ReadFile(const std::string& path, std::string& error)
    {
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
            error = plat::Format("Unable to find Compliance Checker setup file: %s", path.c_str());
            return false;
        }
        const auto text = plat::ReadFileText(path, 16u << 20);
        if (!text) {
            error = plat::Format("Unable to open Compliance Checker setup file: %s", path.c_str());
            return false;
        }
        std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
        const std::string key = ec ? path : canonical.string();
        for (const std::string& other : open)
            if (other == key)
                return true;   // the parser refuses a file that includes itself; nothing more to read
        if (open.size() > static_cast<std::size_t>(kMaxIncludeDepth))
            return true;
        open.push_back(key);
        std::size_t pos = 0;
        while (pos < text->size() && !done) {
            std::size_t end = text->find('\n', pos);
            if (end == std::string::npos)
                end = text->size();
            std::string raw = text->substr(pos, end - pos);
            pos = end + 1;
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            const std::string line = TrimLeft(raw);
            if (inTest) {
                source->lines.push_back(line);
                if (Contains(line, "END_TEST"))
                    done = true;
                continue;
            }
            if (line.empty() || Contains(line, "//"))
                continue;
            if (Contains(line, "#INCLUDE")) {
                const std::string name = TrimBoth(line.substr(line.find("#INCLUDE") + 8));
                const std::filesystem::path relative(name);
                bool leaves = name.empty() || relative.is_absolute() || relative.has_root_name();
                for (const auto& part : relative)
                    if (part == "..")
                        leaves = true;
                if (leaves) {
                    error = plat::Format("Unable to find Compliance Checker setup file: %s", (folder + name).c_str());
                    open.pop_back();
                    return false;
                }
                if (!ReadFile(folder + name, error)) {
                    open.pop_back();
                    return false;
                }
                continue;
            }
            const std::size_t openAt = line.find('[');
            const std::size_t closeAt = openAt == std::string::npos ? std::string::npos : line.find(']', openAt);
            if (closeAt != std::string::npos && line.substr(openAt + 1, closeAt - openAt - 1) == testId) {
                inTest = true;
                source->lines.push_back(line);
            }
        }
        open.pop_back();
        return true;
    }
};

} // namespace

bool IsDebugCommentLine(const std::string& line) { return Contains(line, "//"); }

bool IsDebugStatementLine(const std::string& line)
{
    return !TrimBoth(line).empty() && !Contains(line, "//") && !Contains(line, "#INCLUDE");
}

bool LoadDebugSource(const std::string& scriptFolder, const std::string& mainPath, const std::string& testId,
                     DebugSource& source, std::string& error)
{
    source = DebugSource{};
    error.clear();
    Reader reader;
    reader.folder = scriptFolder;
    reader.testId = testId;
    reader.source = &source;
    if (!reader.ReadFile(mainPath, error)) {
        source = DebugSource{};
        return false;
    }
    if (source.lines.empty()) {
        error = plat::Format("Unable to find test: %s", testId.c_str());
        return false;
    }
    for (std::size_t i = 0; i < source.lines.size(); ++i) {
        const std::string& line = source.lines[i];
        if (IsDebugCommentLine(line))
            continue;
        if (source.startLine < 0 && Contains(line, "START_TEST"))
            source.startLine = static_cast<int>(i);
        else if (Contains(line, "END_TEST"))
            source.endLine = static_cast<int>(i);
    }
    return true;
}

int StatementLine(const DebugSource& source, int statement)
{
    if (source.startLine < 0)
        return source.endLine;
    const int last = source.endLine >= 0 ? source.endLine : static_cast<int>(source.lines.size());
    int count = 0;
    for (int i = source.startLine + 1; i < last; ++i) {
        if (!IsDebugStatementLine(source.lines[static_cast<std::size_t>(i)]))
            continue;
        if (count == statement)
            return i;
        ++count;
    }
    return source.endLine;
}

} // namespace compliance
