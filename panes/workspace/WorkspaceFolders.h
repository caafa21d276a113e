#pragma once
// The seven type folders of the workspace, the document type names of the
// templates (their new-file names) and the images of the workspace tree.

#include <array>
#include <string>
#include <string_view>

namespace workspace {

// Images of the workspace image list (26 by 16 pixels each).
enum Image : int {
    kImageRoot = 0,
    kImageFolder = 1,
    kImageFolderUnavailable = 2,
    kImageFolderOpen = 3,
    kImageSetup = 4,
    kImageTrace = 5,
    kImageChart = 6,
    kImageChecker = 7,
    kImageExerciser = 8,
    kImageSetupRun = 9,
    kImageNotepad = 10,
    kImageStatistics = 11,
    kImageStatisticsRun = 12,
    kImageCheckerRun = 22,
    kImageRun23 = 23,
    kImageCount = 26,
};

// Template ids of the document types.
enum Template : unsigned {
    kNotepad = 129,
    kAnalyzerSetup = 130,
    kExerciser = 131,
    kProtocolChecker = 132,
    kAnalyzerTrace = 133,
    kSerialTrace = 134,
    kStatisticsSetup = 135,
    kStatisticsChart = 136,
};

struct FolderInfo {
    const char* text;
    unsigned templateId;        // the one a new document of the folder gets (0: none)
    unsigned secondTemplateId;  // a second template listed in the folder (0: none)
    int windowImage;
    int runImage;               // -1: its windows are never run-enabled
};

inline constexpr int kFolderCount = 7;
enum Folder : int {
    kFolderAnalyzerSetup = 0,
    kFolderAnalyzerTrace,
    kFolderStatisticsSetup,
    kFolderStatisticsChart,
    kFolderProtocolChecker,
    kFolderExerciser,
    kFolderNotepad,
};

const std::array<FolderInfo, kFolderCount>& Folders();

// The folder of that text, -1 for none (exact, case-sensitive).
int FolderIndex(std::string_view text);
// The folder a document kind files under ("Analyzer Serial Trace" under
// "Analyzer Trace"); -1 for none.
int FolderOfKind(std::string_view kind);
// The document type name of a template ("" for an unknown id).
std::string_view TypeName(unsigned templateId);
// A run-enabled image (9, 12, 22 or 23).
bool IsRunImage(int image);
// A folder's run image and window image by a window's kind; -1 for kinds
// that are never run-enabled.
int RunImageOfKind(std::string_view kind);
int NormalImageOfKind(std::string_view kind);

inline constexpr const char* kEmptyRootText = "<Workspace>";
// The root's text: the workspace file's base name, "<Workspace>" without one.
std::string RootText(std::string_view fileName);

} // namespace workspace
