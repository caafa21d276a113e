// The run's report folder: made per run under the settings' folder, and
// emptied of old log files (moved to the trash) when the settings ask.
#include "checker/compliance/CComplianceTestExecuter.h"

#include "platform/Text.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace compliance {

namespace {

// An empty path stays empty, because adding the slash would turn it into the root.
std::string AsFolder(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

// The home folder and the root are never emptied.
bool IsProtectedFolder(const std::string& folder)
{
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::path(folder), ec);
    // The canonical form sees through links and dots, so a detour to the root or the home folder
    // is still recognised. A path that can't be resolved counts as protected.
    if (ec || canonical.empty())
        return true;
    if (canonical == canonical.root_path())
        return true;
    if (const char* home = std::getenv("HOME"); home && *home) {
        const fs::path h = fs::weakly_canonical(fs::path(home), ec);
        if (!ec && canonical == h)
            return true;
    }
    return false;
}

} // namespace

// Leaves the folder for this run's files in reportFolder_, ending in a slash because file names
// are appended to it directly. The local date and time in the name keep runs apart as long as they
// start in different seconds.
void CComplianceTestExecuter::MakeRunFolder(const std::string& folder, std::int64_t now)
{
    const std::string base = AsFolder(folder);
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&t, &local);
    char date[16] = {};
    char clock[16] = {};
    std::strftime(date, sizeof date, "%Y.%m.%d", &local);
    std::strftime(clock, sizeof clock, "%H.%M.%S", &local);
    const std::string run = base + plat::Format("%s/%s_%s/", BusMode() == 0 ? "PCI" : "PCIX", date, clock);
    std::error_code ec;
    fs::create_directories(run, ec);
    // Checking for the directory, not for the result of creating it, also accepts one that already
    // existed. If it isn't there, the files go to the base folder.
    reportFolder_ = fs::is_directory(run, ec) ? run : base;
}

bool CComplianceTestExecuter::ScanLogFolder(const std::string& folder, int& entries,
                                            std::vector<std::string>& foreign)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        host_.MessageBox(plat::Format("Failed to access directory %s\n%s", folder.c_str(), ec.message().c_str()), "",
                         kBoxOk, kIconWarning);
        return false;
    }
    for (const fs::directory_entry& entry : it) {
        ++entries;
        const std::string name = entry.path().filename().string();
        // A link is an entry of its own, never followed.
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
            // A failure further down ends the whole scan, so no deletion is decided on a partial
            // list.
            if (!ScanLogFolder(folder + name + "/", entries, foreign))
                return false;
            continue;
        }
        if (entry.path().extension() != ".trc" && name != "CompTestResult.htm")
            foreign.push_back(folder + name);
    }
    return true;
}

// The question is put only when foreign files turn up. A folder with nothing but log files and
// subfolders is agreed to without asking, and an empty or unreadable one is refused.
bool CComplianceTestExecuter::ConfirmLogFolderCleanup(const std::string& folder)
{
    int entries = 0;
    std::vector<std::string> foreign;
    if (!ScanLogFolder(AsFolder(folder), entries, foreign))
        return false;
    if (entries == 0)
        return false;   // nothing to delete
    if (foreign.empty())
        return true;
    const bool one = foreign.size() == 1;
    std::string text = plat::Format(one ? "Directory %s contains a file not part of Compliance Checker log output:\n\n"
                                        : "Directory %s contains files not part of Compliance Checker log output:\n\n",
                                     folder.c_str());
    // At most ten names are listed, so 12 foreign files show as ten and "...", but a yes covers
    // all 12.
    for (std::size_t i = 0; i < foreign.size() && i < 10; ++i)
        text += foreign[i] + "\n";
    if (foreign.size() > 10)
        text += "...\n";
    text += one ? "\nDo you want to delete this file?" : "\nDo you want to delete these files?";
    return host_.MessageBox(text, "", kBoxYesNo, kIconQuestion) == kAnswerYes;
}

// The protection check comes before the scan and its question. The entries of the folder are then
// taken one at a time, and the folder itself stays. False means refused or broken off; entries
// moved before that point are not brought back.
bool CComplianceTestExecuter::DeleteLogFiles(const std::string& folder)
{
    if (IsProtectedFolder(folder)) {
        host_.MessageBox(plat::Format("The folder %s is the home folder or the root; its files are not deleted.",
                                      folder.c_str()),
                         "", kBoxOk, kIconWarning);
        return false;
    }
    if (!ConfirmLogFolderCleanup(folder))
        return false;
    std::error_code ec;
    bool askedForGood = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(AsFolder(folder), ec)) {
        const std::string path = entry.path().string();
        const int moved = host_.MoveToTrash(path);
        // 0 finishes the entry and 1 leads to the question below; for another result nothing more
        // is done with it and the loop goes on.
        if (moved == 0)
            continue;
        if (moved == 1) {
            // No trash on this desktop: removed for good, after asking once.
            if (!askedForGood) {
                askedForGood = true;
                if (host_.MessageBox(plat::Format("There is no trash to move the Compliance Checker log files of %s "
                                                  "to.\nDo you want to delete them for good?",
                                                  folder.c_str()),
                                     "Deleting Compliance Checker log files", kBoxYesNo,
                                     kIconQuestion) != kAnswerYes)
                    return false;
            }
            std::error_code removeError;
            fs::remove_all(entry.path(), removeError);   // a link goes, its target stays
        }
    }
    return true;
}

} // namespace compliance
