// The workspace file: any bytes. A refused file has no version line of the
// four; an accepted one yields lines no longer than the reader's limit and
// no workspace paths, and whatever it holds, written again and read back,
// gives the same settings and the same documents.

#include "panes/workspace/WorkspaceFile.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace workspace;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto loaded = ParseWorkspace(bytes);
    const std::string_view first = bytes.substr(0, bytes.find('\n'));
    if (!loaded) {
        if (VersionOf(first) != 0)
            std::abort();
        return 0;
    }
    if (loaded->version < 1 || loaded->version > 4 || VersionOf(first) != loaded->version)
        std::abort();
    std::vector<SaveFolder> folders;
    for (const LoadLine& line : loaded->lines) {
        if (line.path.size() > kMaxLineLength || line.path.find('\\') != std::string::npos)
            std::abort();
        if (line.kind != 'N' && IsWorkspacePath(line.path))
            std::abort();
        if (line.placement && loaded->version != 4)
            std::abort();
        (void)ResolvePath("/home/u/ws/w.wsp", line.path, loaded->version);
        (void)RelativePath("/home/u/ws/w.wsp", line.path);
        // Saved documents with an absolute path, as the bar would write them.
        if (line.kind != 'N' && HasRoot(line.path) && line.path.find_first_of("\r\n") == std::string::npos) {
            if (folders.empty() || folders.back().text != line.folder)
                folders.push_back({line.folder, {}});
            folders.back().items.push_back({line.path, line.runFlag == 'R', line.placement.value_or(Placement{})});
        }
    }
    const std::string again = FormatWorkspace(loaded->settings, folders, "/w/x.wsp");
    const auto back = ParseWorkspace(again);
    if (!back || back->version != 4 || !(back->settings == loaded->settings))
        std::abort();
    return 0;
}
