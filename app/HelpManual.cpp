/*
 * Loads a folder of HTML help pages into memory and answers contents, index, search and title
 * requests from them. Load scans each page once and keeps the result in pages_, which Index,
 * Search and TitleOf only read, so it has to run first. The static functions need no loaded
 * manual: they map a help file name, document type or window class to a page name. They do not
 * check that the page exists.
 */
#include "app/HelpManual.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <sstream>

namespace app {

namespace {

// Compares without case first and falls back to the exact text, so "Bus" and "bus" still have a
// fixed order and do not count as equal.
bool LessNoCase(const std::string& a, const std::string& b) {
    const std::string la = plat::ToLower(a), lb = plat::ToLower(b);
    return la != lb ? la < lb : a < b;
}

// Counts matches that do not overlap, so "aa" occurs twice in "aaaa". The word must not be empty,
// because the search would then never advance. Search meets this, since stream extraction yields
// no empty words.
int CountOf(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

bool IsHtmlName(const std::string& name) {
    const std::string ext = plat::ToLower(plat::ExtensionOf(name));
    return ext == ".html" || ext == ".htm";
}

} // namespace

// Discards the previous manual before checking the new folder, so a failed load does not bring the
// old one back. loaded_ becomes true only after the contents page has been found and read.
bool CHelpManual::Load(const std::string& folder, std::string* error) {
    loaded_ = false;
    pages_.clear();
    contents_.clear();
    // An empty folder stays empty and is refused below. Adding the slash to it would turn it into
    // the root folder.
    folder_ = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (folder_.empty() || !plat::FolderExists(folder_)) return fail("The help folder " + folder_ + " does not exist.");
    if (!plat::FileExists(folder_ + kContentsPage))
        return fail("The help contents " + folder_ + kContentsPage + " does not exist.");

    std::vector<std::string> names = plat::ListFolder(folder_);
    // Fixes the page order, which otherwise would depend on the order of the folder listing.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!IsHtmlName(name)) continue;
        const std::optional<std::string> html = plat::ReadFileText(folder_ + name, kMaxPageSize);
        // A page that cannot be read is left out and the load goes on. Only the contents page is
        // required, as the search for it below shows.
        if (!html) continue;
        Page page{name, ScanHelpPage(*html), {}};
        // Lowered once here so that searches need not convert each page again. The title is part
        // of this text, so words in it count as hits.
        page.lowerText = plat::ToLower(page.scan.title + " " + page.scan.text);
        pages_.push_back(std::move(page));
    }
    const auto contents = std::find_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.file == kContentsPage; });
    if (contents == pages_.end()) return fail("The help contents " + folder_ + kContentsPage + " cannot be read.");
    // Takes only links inside lists, with the depth giving the level in the contents tree. A colon
    // marks a target with a scheme, such as "mailto:", which is not a page of the manual.
    for (const HelpPageLink& link : contents->scan.links)
        if (link.listDepth > 0 && !link.href.empty() && link.href.find(':') == std::string::npos)
            contents_.push_back({link.text, link.href, link.listDepth});
    loaded_ = true;
    return true;
}

std::vector<HelpIndexEntry> CHelpManual::Index() const {
    std::vector<HelpIndexEntry> index;
    for (const Page& page : pages_)
        for (const std::string& keyword : page.scan.keywords) index.push_back({keyword, page.file, page.scan.title});
    std::sort(index.begin(), index.end(), [](const HelpIndexEntry& a, const HelpIndexEntry& b) {
        // Keywords that differ only in case are treated as the same, so their entries are ordered
        // by page title.
        if (plat::ToLower(a.keyword) != plat::ToLower(b.keyword)) return LessNoCase(a.keyword, b.keyword);
        return LessNoCase(a.pageTitle, b.pageTitle);
    });
    return index;
}

// A page must contain every word, and its count is the sum over the words: 3 hits for one and 2
// for another give 5. Words match inside longer ones, so "bus" also finds "buses".
std::vector<HelpSearchHit> CHelpManual::Search(const std::string& query) const {
    std::vector<std::string> words;
    std::istringstream in(plat::ToLower(query));
    for (std::string word; in >> word;) words.push_back(word);
    std::vector<HelpSearchHit> hits;
    // Without this return, a blank query would match every page with a count of 0.
    if (words.empty()) return hits;
    for (const Page& page : pages_) {
        int total = 0;
        bool all = true;
        for (const std::string& word : words) {
            const int n = CountOf(page.lowerText, word);
            if (n == 0) {
                all = false;
                break;
            }
            total += n;
        }
        if (all) hits.push_back({page.file, page.scan.title.empty() ? page.file : page.scan.title, total});
    }
    // Highest count first, then by title. Pages equal in both keep the file name order set by
    // Load.
    std::stable_sort(hits.begin(), hits.end(), [](const HelpSearchHit& a, const HelpSearchHit& b) {
        return a.count != b.count ? a.count > b.count : LessNoCase(a.title, b.title);
    });
    return hits;
}

std::string CHelpManual::TitleOf(const std::string& page) const {
    // Drops an anchor, so "exerciser.html#log" looks up "exerciser.html". Without a '#' the whole
    // name is kept. The comparison is case-sensitive.
    const std::string file = page.substr(0, page.find('#'));
    for (const Page& p : pages_)
        if (p.file == file) return p.scan.title;
    return {};
}

std::string CHelpManual::StartPageOf(const std::string& helpFile) {
    std::string name = plat::FileNameOf(helpFile);
    const std::string ext = plat::ExtensionOf(name);
    // The extension is matched without case but cut by its own length, so "Guide.CHM" becomes
    // "Guide.html". Names with other extensions pass unchanged.
    if (plat::ToLower(ext) == ".chm") name = name.substr(0, name.size() - ext.size()) + ".html";
    return name.empty() ? std::string(kContentsPage) : name;
}

const std::vector<HelpWindowContext>& CHelpManual::WindowContexts() {
    // A row is keyed either by a nonzero document type or, with type 0, by a window class name.
    // The lookups take the first matching row.
    static const std::vector<HelpWindowContext> contexts = {
        {129, "", "notepad.html"},           // notepad
        {130, "", "capture.html"},           // analyzer setup
        {131, "", "exerciser.html"},         // exerciser
        {132, "", "protocolchecker.html"},   // protocol checker
        {133, "", "trace.html"},             // analyzer trace
        {134, "", "trace-pcie.html"},        // serial-link trace
        {135, "", "statistics.html"},        // statistics setup
        {136, "", "statistics.html"},        // statistics chart
        {137, "", "debugmonitor.html"},      // debug monitor
        // The exerciser window's panes and the windows it opens.
        {0, "CExerciserCommandInputFormView", "exerciser.html#input"},
        {0, "CExerciserOutputWnd", "exerciser.html#log"},
        {0, "CPushPinFrame", "exerciser.html#commands"},
        {0, "CInterruptDlg", "exerciser.html#commands"},
        {0, "CTargetDlg", "exerciser.html#target"},
        {0, "CTargetE2Dlg", "exerciser.html#target"},
        {0, "CTargetHostExerDlg", "exerciser.html#target"},
        {0, "CRetrainDlg", "exerciser.html#target"},
        {0, "CExerciserOptionsPropSheet", "exerciser.html#options"},
        {0, "CCommandExecuterDlg", "commandexecuter.html"},
        {0, "CExerciserDebugView", "debugmonitor.html"},
        {0, "pchk::CBatView", "protocolchecker.html"},
        {0, "pchk::CBATOptionsPropSheet", "protocolchecker.html#options"},
        {0, "compliance::CComplianceTestPropSheet", "compliance.html"},
        {0, "CCustomizeManager", "customize.html"},
    };
    return contexts;
}

std::string CHelpManual::PageForDocumentType(int resourceId) {
    // The test for 0 keeps a resource id of 0 from matching the window class rows.
    for (const HelpWindowContext& c : WindowContexts())
        if (c.documentType != 0 && c.documentType == resourceId) return c.page;
    return {};
}

std::string CHelpManual::PageForWindowClass(const std::string& className) {
    if (className.empty()) return {};
    // Looks only at rows with type 0, whose class names must match exactly, including any
    // namespace prefix. No match gives an empty string.
    for (const HelpWindowContext& c : WindowContexts())
        if (c.documentType == 0 && className == c.className) return c.page;
    return {};
}

} // namespace app
