/*
 * Writes one example analyzer setup and one workspace per bus, each with a description text beside
 * it, into that bus's example folder. For each row of the bus table the folder comes first, then
 * the setup, since the workspace entry holds the setup's path. The first failure ends the run with
 * false and a message naming the path; files already written stay on disk.
 */
#include "tools/simdata/ExampleData.h"

#include "panes/workspace/PredefinedSetups.h"
#include "panes/workspace/WorkspaceFile.h"
#include "panes/workspace/WorkspaceFolders.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/CSetupViewState.h"
#include "setup/analyzer/SetupFile.h"

namespace simdata {

namespace {

struct ExampleBus {
    int boardBus;   // the board's bus type, which picks the folder
    int setupBus;   // the setup's bus type
    const char* name;
};
// The two bus numbers agree for PCI and PCI-X but differ after that: VME is 2 for the folder and 3
// for the setup, PCI Express 4 and 100, so they can't be interchanged.
constexpr ExampleBus kBuses[] = {{0, 0, "PCI"}, {1, 1, "PCI-X"}, {2, 3, "VME"}, {4, 100, "PCI Express"}};

// The error pointer may be null, and it is left untouched on success.
bool WriteText(const std::string& path, const std::string& text, std::string* error)
{
    if (plat::WriteFileAtomic(path, text))
        return true;
    if (error)
        *error = "cannot write " + path;
    return false;
}

} // namespace

bool WriteExampleData(const std::string& programFolder, std::string* error)
{
    for (const ExampleBus& bus : kBuses) {
        const std::string folder = workspace::ExampleFolder(programFolder, bus.boardBus);
        if (!plat::MakeFolders(folder)) {
            if (error)
                *error = "cannot create " + folder;
            return false;
        }
        const std::string setupPath = folder + "Example Setup.stp";
        CSetup setup;
        setup.InitForBus(bus.setupBus, 0);
        CSetupViewState view(setup.GetSubSetupCount());
        plat::MemoryStream out;
        {
            // The inner block ends the archive before the stream's bytes are read, so anything its
            // destructor does to the stream comes first.
            plat::Archive ar(out, plat::Archive::Mode::Store);
            setup::StoreSetupFile(ar, setup, view);
        }
        const std::vector<std::uint8_t>& bytes = out.Bytes();
        if (!plat::WriteFileAtomic(setupPath, bytes.data(), bytes.size())) {
            if (error)
                *error = "cannot write " + setupPath;
            return false;
        }
        const std::string bus_ = bus.name;
        if (!WriteText(workspace::DescriptionPath(setupPath),
                       "Example " + bus_ + " analyzer setup.\n\nThe new setup of the " + bus_ +
                           " analyzer: every event open, the trigger on the first cycle, the trace memory "
                           "filled around it. Load it, change the events and run the analyzer.\n",
                       error))
            return false;
        std::vector<workspace::SaveFolder> folders;
        // Keeps the order of workspace::Folders(), because the setup's folder is picked below by
        // index; the other folders stay in the list, empty.
        for (const workspace::FolderInfo& f : workspace::Folders())
            folders.push_back({f.text, {}});
        workspace::Placement placement;
        placement.values = {0, 0, 640, 420, -1, -1, 1, 0};
        folders[workspace::kFolderAnalyzerSetup].items.push_back({setupPath, true, placement});
        const std::string workspacePath = folder + "Example Workspace.wsp";
        // The || stops at the first failure, so no description is written for a workspace that
        // could not be saved.
        if (!WriteText(workspacePath, workspace::FormatWorkspace({}, folders, workspacePath), error) ||
            !WriteText(workspace::DescriptionPath(workspacePath),
                       "Example " + bus_ + " workspace.\n\nOpens the example analyzer setup, marked for "
                       "Run Analyzer, beside the documents already open. Your own workspace file stays "
                       "the one saved.\n",
                       error))
            return false;
    }
    return true;
}

} // namespace simdata
