/*
 * Keeps one item per window under its type folder and answers what the commands may do for the
 * selected item. Windows enter through AddWindow, which picks the folder by kind, sorts it and may
 * mark the window run-enabled; RenameWindow and RemoveWindow follow later changes. The selection
 * remembers a window by its frame handle, not by its index, so sorting does not disturb it. Run
 * state is held only in the item images, which RunEnabled and UpdateEnableRun read back. Folder
 * images likewise carry the open, closed and unavailable states that later calls test.
 */
#include "panes/workspace/WorkspaceTree.h"

#include "platform/Text.h"

#include <algorithm>

namespace workspace {

unsigned TemplateOfKind(std::string_view kind)
{
    // Relies on the template ids running without a gap from 129 to 136. "Analyzer Trace" matches
    // at 133; an empty kind matches no id in the range and gives 0.
    for (unsigned id = kNotepad; id <= kStatisticsChart; ++id)
        if (TypeName(id) == kind)
            return id;
    return 0;
}

unsigned NewTemplateOfFolder(std::string_view folderText)
{
    if (folderText == "Analyzer Setup") return kAnalyzerSetup;
    if (folderText == "Statistics Setup") return kStatisticsSetup;
    if (folderText == "Protocol Checker") return kProtocolChecker;
    if (folderText == "Exerciser") return kExerciser;
    if (folderText == "Notepad") return kNotepad;
    return 0;
}

CWorkspaceTree::CWorkspaceTree()
{
    for (int n = 0; n < kFolderCount; ++n)
        FolderRef(n).text = Folders()[static_cast<std::size_t>(n)].text;
}

// Searches folder by folder. The index it returns holds only until that folder is next sorted or
// loses an item, so callers look it up afresh instead of storing it.
CWorkspaceTree::Position CWorkspaceTree::Find(FrameHandle frame) const
{
    if (!frame)
        return {};
    for (int f = 0; f < kFolderCount; ++f) {
        const auto& windows = Folder(f).windows;
        for (std::size_t n = 0; n < windows.size(); ++n)
            if (windows[n].frame == frame)
                return {f, static_cast<int>(n)};
    }
    return {};
}

// The pointer leads into the folder's vector: adding, removing or sorting windows there can leave
// it dangling or on another window's item.
const WindowItem* CWorkspaceTree::Window(FrameHandle frame) const
{
    const Position p = Find(frame);
    return p.Found() ? &Folder(p.folder).windows[static_cast<std::size_t>(p.index)] : nullptr;
}

int CWorkspaceTree::WindowCount() const
{
    int count = 0;
    for (const FolderItem& f : folders_)
        count += static_cast<int>(f.windows.size());
    return count;
}

void CWorkspaceTree::SelectFolder(int folder)
{
    // An index out of range leaves the earlier selection in place.
    if (folder >= 0 && folder < kFolderCount)
        selection_ = {ItemKind::Folder, folder, nullptr};
}

void CWorkspaceTree::SelectWindow(FrameHandle frame)
{
    const Position p = Find(frame);
    if (p.Found())
        selection_ = {ItemKind::Window, p.folder, frame};
}

std::string CWorkspaceTree::SelectedTextOrKind() const
{
    switch (selection_.kind) {
    case ItemKind::Root: return rootText;
    case ItemKind::Folder: return Folder(selection_.folder).text;
    case ItemKind::Window: {
        const WindowItem* w = Window(selection_.frame);
        return w ? w->kind : std::string();
    }
    default: return {};
    }
}

const WindowItem* CWorkspaceTree::SelectedWindow() const
{
    return selection_.kind == ItemKind::Window ? Window(selection_.frame) : nullptr;
}

void CWorkspaceTree::SortFolder(int folder)
{
    auto& windows = FolderRef(folder).windows;
    // Comparing lower-cased titles puts "alpha" before "Zeta", which plain character order would
    // not. The stable sort keeps windows with equal titles in their present order.
    std::stable_sort(windows.begin(), windows.end(), [](const WindowItem& a, const WindowItem& b) {
        return plat::ToLower(a.text) < plat::ToLower(b.text);
    });
}

CWorkspaceTree::AddResult CWorkspaceTree::AddWindow(FrameHandle frame, std::string_view kind, const std::string& title)
{
    const int folder = FolderOfKind(kind);
    if (!frame || folder < 0)
        return {};
    AddResult result{false, folder};
    FolderItem& f = FolderRef(folder);
    auto it = std::find_if(f.windows.begin(), f.windows.end(), [frame](const WindowItem& w) { return w.frame == frame; });
    if (it != f.windows.end()) {
        // A known window only takes the new title; its kind, image and the selection stay as they
        // were.
        it->text = title;
    } else {
        f.windows.push_back({frame, title, std::string(kind), Folders()[static_cast<std::size_t>(folder)].windowImage});
        result.inserted = true;
        if (RunImageOfKind(kind) >= 0) {
            // Selecting must come first, because EnableRunOnSelection works on the selection. The
            // first Analyzer Setup window thus gets image 9; a second one is selected too but
            // keeps image 4.
            SelectWindow(frame);
            if (!RunEnabled(folder))
                EnableRunOnSelection();
        }
    }
    SortFolder(folder);
    f.image = kImageFolderOpen;
    return result;
}

bool CWorkspaceTree::RemoveWindow(FrameHandle frame, bool exerciserEnabled)
{
    const Position p = Find(frame);
    if (!p.Found())
        return false;
    FolderItem& f = FolderRef(p.folder);
    f.windows.erase(f.windows.begin() + p.index);
    // Without this the selection would still be of kind Window with a frame that no item has.
    // Removing a run-enabled window promotes no other; the folder then has none until one is
    // marked.
    if (selection_.kind == ItemKind::Window && selection_.frame == frame)
        selection_ = {};
    if (f.windows.empty()) {
        const bool unavailable = p.folder == kFolderExerciser && !exerciserEnabled;
        f.image = unavailable ? kImageFolderUnavailable : kImageFolder;
        f.grey = unavailable;
    }
    return true;
}

bool CWorkspaceTree::RenameWindow(FrameHandle frame, const std::string& title)
{
    const Position p = Find(frame);
    if (!p.Found())
        return false;
    WindowItem& w = FolderRef(p.folder).windows[static_cast<std::size_t>(p.index)];
    // An unchanged title cannot alter the order, so the sort is skipped and the caller learns that
    // nothing changed.
    if (w.text == title)
        return false;
    w.text = title;
    SortFolder(p.folder);
    return true;
}

bool CWorkspaceTree::EnableRunOnSelection()
{
    if (selection_.kind != ItemKind::Window)
        return false;
    const Position p = Find(selection_.frame);
    if (!p.Found())
        return false;
    FolderItem& f = FolderRef(p.folder);
    WindowItem& w = f.windows[static_cast<std::size_t>(p.index)];
    if (w.kind == "Exerciser")
        return false;
    const int run = RunImageOfKind(w.kind);
    // Kinds without a run image, such as traces and Notepad, return true with no image changed;
    // only the Exerciser is turned away above.
    if (run < 0)
        return true;
    w.image = run;
    const int normal = NormalImageOfKind(w.kind);
    // Keeps at most one window per folder with this run image: the former holder drops back to its
    // normal image, for example from 9 to 4.
    for (WindowItem& other : f.windows)
        if (other.frame != w.frame && other.image == run)
            other.image = normal;
    return true;
}

bool CWorkspaceTree::SetRunEnabled(int folder, FrameHandle frame)
{
    if (folder < 0 || folder >= kFolderCount)
        return false;
    const int run = Folders()[static_cast<std::size_t>(folder)].runImage;
    const int normal = Folders()[static_cast<std::size_t>(folder)].windowImage;
    FolderItem& f = FolderRef(folder);
    auto it = std::find_if(f.windows.begin(), f.windows.end(), [frame](const WindowItem& w) { return w.frame == frame; });
    // The window must already be in this very folder; a frame filed under another one is refused
    // before any image changes.
    if (run < 0 || !frame || it == f.windows.end())
        return false;
    it->image = run;
    for (WindowItem& other : f.windows)
        if (other.frame != frame && other.image == run)
            other.image = normal;
    return true;
}

FrameHandle CWorkspaceTree::RunEnabled(int folder) const
{
    if (folder < 0 || folder >= kFolderCount)
        return nullptr;
    const int run = Folders()[static_cast<std::size_t>(folder)].runImage;
    // Testing run >= 0 keeps the table's -1, meaning no run image, from matching a window whose
    // image was set to -1.
    for (const WindowItem& w : Folder(folder).windows)
        if (run >= 0 && w.image == run)
            return w.frame;
    return nullptr;
}

bool CWorkspaceTree::SetWindowImage(FrameHandle frame, int image)
{
    const Position p = Find(frame);
    if (!p.Found())
        return false;
    FolderRef(p.folder).windows[static_cast<std::size_t>(p.index)].image = image;
    return true;
}

void CWorkspaceTree::FolderExpanded(int folder, bool expanded)
{
    if (folder < 0 || folder >= kFolderCount)
        return;
    FolderItem& f = FolderRef(folder);
    // Only the open and closed images are swapped, so the unavailable image survives expanding and
    // collapsing.
    if (!expanded && f.image == kImageFolderOpen)
        f.image = kImageFolder;
    else if (expanded && f.image == kImageFolder)
        f.image = kImageFolderOpen;
}

std::vector<FrameHandle> CWorkspaceTree::CollectFolderFrames(int folder)
{
    // The handles are copied out, so the caller can go through them while RemoveWindow shrinks the
    // folders. The items themselves stay until then; only the folder images change here.
    std::vector<FrameHandle> frames;
    for (int n = 0; n < kFolderCount; ++n) {
        if (folder >= 0 && n != folder)
            continue;
        FolderItem& f = FolderRef(n);
        for (const WindowItem& w : f.windows)
            frames.push_back(w.frame);
        if (!(n == kFolderExerciser && f.image == kImageFolderUnavailable))
            f.image = kImageFolder;
    }
    return frames;
}

std::vector<FrameHandle> CWorkspaceTree::UpdateFolderAvailability(bool exerciserEnabled)
{
    std::vector<FrameHandle> toClose;
    FolderItem& f = FolderRef(kFolderExerciser);
    if (!exerciserEnabled) {
        if (f.image == kImageFolderOpen)
            toClose = CollectFolderFrames(kFolderExerciser);
        // CollectFolderFrames has just set the closed image, so that image must be accepted here
        // for the folder to become unavailable in the same call.
        if (f.image == kImageFolder || f.image == kImageFolderOpen) {
            f.image = kImageFolderUnavailable;
            f.grey = true;
        }
    } else if (f.image == kImageFolderUnavailable) {
        f.image = kImageFolder;
        f.grey = false;
    }
    return toClose;
}

void CWorkspaceTree::ResetFolderImages()
{
    for (FolderItem& f : folders_)
        if (f.windows.empty() && f.image != kImageFolderUnavailable)
            f.image = kImageFolder;
}

bool CWorkspaceTree::SelectionHasNoWindow() const
{
    return SelectedWindow() == nullptr;
}

bool CWorkspaceTree::SelectionIsNotFolder() const
{
    return !(selection_.kind == ItemKind::Root || selection_.kind == ItemKind::Folder);
}

bool CWorkspaceTree::UpdateEnableRun() const
{
    const WindowItem* w = SelectedWindow();
    // Disabled for windows that can never be run-enabled, and below for one that already bears a
    // run image.
    if (!w || RunImageOfKind(w->kind) < 0)
        return true;
    return IsRunImage(w->image);
}

bool CWorkspaceTree::UpdateNewDocument(const CommandConditions& c) const
{
    if (selection_.kind == ItemKind::None)
        return true;
    // For a window this is its kind, so a window and its folder mostly follow the same rule. Trace
    // and chart texts match no case below and stay disabled.
    const std::string text = SelectedTextOrKind();
    bool disable = true;
    if (selection_.kind == ItemKind::Root) {
        disable = false;
    } else if (text == "Analyzer Setup" || text == "Statistics Setup" || text == "Protocol Checker" || text == "Notepad") {
        disable = false;
    } else if (text == "Exerciser") {
        disable = !c.exerciserEnabled;
    }
    // The root is excluded because its text comes from the file name: a workspace file called
    // "Exerciser" must not be taken for the folder. Otherwise an open exerciser document blocks a
    // second one.
    if (selection_.kind != ItemKind::Root && text == "Exerciser" && c.exerciserEnabled && c.exerciserDocumentOpen)
        disable = true;
    return disable;
}

bool CWorkspaceTree::UpdateOpenDocument() const
{
    // The kind test again keeps a root that happens to be named "Exerciser" from disabling the
    // command.
    return selection_.kind != ItemKind::Root && SelectedTextOrKind() == "Exerciser";
}

unsigned CWorkspaceTree::NewDocumentTemplate() const
{
    switch (selection_.kind) {
    // The root's value 1 lies outside the template ids 129 to 136, so the caller can tell it from
    // a document type.
    case ItemKind::Root: return kNewWorkspaceSheet;
    case ItemKind::Folder: return NewTemplateOfFolder(Folder(selection_.folder).text);
    case ItemKind::Window: {
        const std::string kind = SelectedTextOrKind();
        if (kind == "Analyzer Trace" || kind == "Analyzer Serial Trace")
            return 0;
        return TemplateOfKind(kind);
    }
    default: return 0;
    }
}

std::array<unsigned, 2> CWorkspaceTree::OpenDocumentTemplates() const
{
    switch (selection_.kind) {
    case ItemKind::Root: return {kOpenWorkspace, 0};
    case ItemKind::Folder: {
        // SelectFolder admits only valid indexes, so this one is in range. The Analyzer Trace
        // folder gives {133, 134}, while a selected serial trace window gives just {134, 0}.
        const FolderInfo& info = Folders()[static_cast<std::size_t>(selection_.folder)];
        return {info.templateId, info.secondTemplateId};
    }
    case ItemKind::Window: return {TemplateOfKind(SelectedTextOrKind()), 0};
    default: return {0, 0};
    }
}

} // namespace workspace
