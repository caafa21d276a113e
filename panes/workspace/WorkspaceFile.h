#pragma once
// The workspace file (".wsp"): a text file with the version line, six value
// lines (the run types, trigger and LED settings), then per type folder its
// folder line and one line per document: "1" with the document's path for a
// saved one, "N" for a never saved one, each with its run flag and its
// window's placement. Written as version 4; versions 1 to 4 are read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

inline constexpr const char* kVersionPrefix = "Quorbit Workspace File ";
inline constexpr int kWrittenVersion = 4;
// The longest document line taken (longer ones are skipped).
inline constexpr std::size_t kMaxLineLength = 519;
inline constexpr const char* kUnknownFormatText = "Unknown workspace file format!";
inline constexpr const char* kOpenCaption = "Open Workspace";
inline constexpr const char* kSaveCaption = "Save Workspace";
inline constexpr const char* kCannotOpenText = "Can not open the workspace file";

struct WorkspaceSettings {
    std::int32_t traceRunType = 0;
    std::int32_t statisticsRunType = 0;
    std::int32_t batRunType = 0;
    std::int32_t triggerPolarity = 0;
    std::int32_t triggerSource = 0;
    std::int32_t ledDisplayType = 0x2180;
    bool operator==(const WorkspaceSettings&) const = default;
};

// A window's placement: normal position left, top, right, bottom; minimized
// position; show command (1 normal, 2 minimized, 3 maximized); flags.
struct Placement {
    std::array<std::int32_t, 8> values = {0, 0, 0, 0, -1, -1, 1, 0};
    std::int32_t Left() const { return values[0]; }
    std::int32_t Top() const { return values[1]; }
    std::int32_t Right() const { return values[2]; }
    std::int32_t Bottom() const { return values[3]; }
    std::int32_t ShowCommand() const { return values[6]; }
    bool operator==(const Placement&) const = default;
};
inline constexpr std::int32_t kShowNormal = 1;
inline constexpr std::int32_t kShowMinimized = 2;
inline constexpr std::int32_t kShowMaximized = 3;

// ---- Writing

// One window item of a folder as the save sees it, in tree order.
struct SaveItem {
    std::string path;   // the document's path; "" for a never saved one
    bool run = false;   // the item bears a run-enabled image
    Placement placement;
};
struct SaveFolder {
    std::string text;
    std::vector<SaveItem> items;
};

// The file's text for a workspace file at workspacePath ("\n" line ends).
// A document with several windows is written once (its first window); new
// traces and charts are not written; paths are made relative to the
// workspace file's folder where they share its root.
std::string FormatWorkspace(const WorkspaceSettings& settings, const std::vector<SaveFolder>& folders,
                            const std::string& workspacePath);
// A document path as the workspace file at workspacePath writes it.
std::string RelativePath(const std::string& workspacePath, const std::string& documentPath);

// ---- Reading

struct LoadLine {
    std::string folder;       // the current folder's text
    char kind = 0;            // 'N' for a new document, else a saved one
    char runFlag = 'X';
    std::optional<Placement> placement;   // version 4, when all eight numbers read
    std::string path;         // as written, with '\' read as '/'
};
struct LoadedWorkspace {
    int version = 0;
    WorkspaceSettings settings;
    std::vector<LoadLine> lines;
    std::vector<std::string> notes;   // what was skipped, for the log
};

// Reads the file's bytes: nullopt for an unknown version line (the file is
// then refused). Values that the file does not hold (the LED line of
// version 1, a damaged value line) keep their current ones. Long lines,
// damaged value lines and lines naming a workspace file are skipped with a note.
std::optional<LoadedWorkspace> ParseWorkspace(std::string_view bytes, const WorkspaceSettings& current = {});
// The version of a version line (trailing line ends removed), 0 for none of the four.
int VersionOf(std::string_view line);
// A line's path as the load opens it: in versions 3 and 4 a path without a
// root is taken relative to the workspace file's folder.
std::string ResolvePath(const std::string& workspacePath, const std::string& path, int version);
// Whether a path has a root: "/...", a drive ("C:...") or a network name ("//server").
bool HasRoot(std::string_view path);
// Whether the path names a workspace file (".wsp", any case).
bool IsWorkspacePath(std::string_view path);

} // namespace workspace
