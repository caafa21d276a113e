/*
 * Holds the fixed table of type folders and the lookups that lead from a folder text, document
 * kind or template id to a folder index, type name or image number. The workspace tree takes its
 * folder texts and window images from here. Names are matched exactly, and a failed lookup gives
 * -1 or an empty name, so callers test the result before using it as an index.
 */
#include "panes/workspace/WorkspaceFolders.h"

#include "platform/Files.h"

namespace workspace {

const std::array<FolderInfo, kFolderCount>& Folders()
{
    // The rows must keep the order of the Folder enum, because its values index this table: row 5
    // has to be the Exerciser for kFolderExerciser to find it.
    static const std::array<FolderInfo, kFolderCount> folders = {{
        {"Analyzer Setup", kAnalyzerSetup, 0, kImageSetup, kImageSetupRun},
        {"Analyzer Trace", kAnalyzerTrace, kSerialTrace, kImageTrace, -1},
        {"Statistics Setup", kStatisticsSetup, 0, kImageStatistics, kImageStatisticsRun},
        {"Statistics Chart", kStatisticsChart, 0, kImageChart, -1},
        {"Protocol Checker", kProtocolChecker, 0, kImageChecker, kImageCheckerRun},
        {"Exerciser", kExerciser, 0, kImageExerciser, -1},
        {"Notepad", kNotepad, 0, kImageNotepad, -1},
    }};
    return folders;
}

int FolderIndex(std::string_view text)
{
    for (int n = 0; n < kFolderCount; ++n)
        if (text == Folders()[static_cast<std::size_t>(n)].text)
            return n;
    return -1;
}

int FolderOfKind(std::string_view kind)
{
    // Serial traces have a template but no folder of their own, so FolderIndex alone would give -1
    // for this kind.
    if (kind == "Analyzer Serial Trace")
        return kFolderAnalyzerTrace;
    return FolderIndex(kind);
}

std::string_view TypeName(unsigned templateId)
{
    switch (templateId) {
    case kNotepad: return "Notepad";
    case kAnalyzerSetup: return "Analyzer Setup";
    case kExerciser: return "Exerciser";
    case kProtocolChecker: return "Protocol Checker";
    case kAnalyzerTrace: return "Analyzer Trace";
    case kSerialTrace: return "Analyzer Serial Trace";
    case kStatisticsSetup: return "Statistics Setup";
    case kStatisticsChart: return "Statistics Chart";
    default: return {};
    }
}

bool IsRunImage(int image)
{
    return image == kImageSetupRun || image == kImageStatisticsRun || image == kImageCheckerRun || image == kImageRun23;
}

int RunImageOfKind(std::string_view kind)
{
    if (kind == "Analyzer Setup") return kImageSetupRun;
    if (kind == "Statistics Setup") return kImageStatisticsRun;
    if (kind == "Protocol Checker") return kImageCheckerRun;
    return -1;
}

int NormalImageOfKind(std::string_view kind)
{
    if (kind == "Analyzer Setup") return kImageSetup;
    if (kind == "Statistics Setup") return kImageStatistics;
    if (kind == "Protocol Checker") return kImageChecker;
    return -1;
}

std::string RootText(std::string_view fileName)
{
    if (fileName.empty())
        return kEmptyRootText;
    std::string base = plat::FileNameOf(fileName);
    // The extension comes from the bare file name, so a dot in a directory name plays no part.
    const std::string ext = plat::ExtensionOf(base);
    base.resize(base.size() - ext.size());
    return base;
}

} // namespace workspace
