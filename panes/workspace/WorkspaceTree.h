#pragma once
// The workspace tree as items: the root, the seven type folders and one item
// per open document window, with the images that mark the run-enabled set-up
// of a folder and the unavailable Exerciser folder. The rules that keep it in
// step with the windows, and the enable rules of the bar's commands, work on
// these items; the bar shows them in its tree control.

#include "panes/workspace/WorkspaceFolders.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

using FrameHandle = const void*;

struct WindowItem {
    FrameHandle frame = nullptr;
    std::string text;
    std::string kind;   // the document type name of the window's document
    int image = 0;      // normal and selected image
};

struct FolderItem {
    std::string text;
    int image = kImageFolder;
    bool grey = false;   // the unavailable Exerciser folder's grey text
    std::vector<WindowItem> windows;
};

// What the enable rules need to know besides the tree.
struct CommandConditions {
    bool exerciserEnabled = false;       // the board offers an exerciser
    bool exerciserDocumentOpen = false;  // one is registered in the exerciser slot
};

class CWorkspaceTree {
public:
    enum class ItemKind { None, Root, Folder, Window };
    struct Selection {
        ItemKind kind = ItemKind::None;
        int folder = -1;
        FrameHandle frame = nullptr;
    };
    struct Position {
        int folder = -1;
        int index = -1;
        bool Found() const { return folder >= 0; }
    };
    struct AddResult {
        bool inserted = false;
        int folder = -1;
    };

    CWorkspaceTree();

    std::string rootText = kEmptyRootText;
    const std::array<FolderItem, kFolderCount>& FolderItems() const { return folders_; }
    const FolderItem& Folder(int folder) const { return folders_.at(static_cast<std::size_t>(folder)); }
    Position Find(FrameHandle frame) const;
    const WindowItem* Window(FrameHandle frame) const;
    int WindowCount() const;

    // Selection.
    const Selection& Selected() const { return selection_; }
    void SelectNone() { selection_ = {}; }
    void SelectRoot() { selection_ = {ItemKind::Root, -1, nullptr}; }
    void SelectFolder(int folder);
    void SelectWindow(FrameHandle frame);
    // The selected item's text, or for a window item its kind ("" for none).
    std::string SelectedTextOrKind() const;
    const WindowItem* SelectedWindow() const;

    // A new window (or a known one, whose text becomes the title): true when
    // an item was inserted. A new set-up window is selected, and made
    // run-enabled when its folder has no run-enabled window yet. The folder
    // is sorted and shows its open image.
    AddResult AddWindow(FrameHandle frame, std::string_view kind, const std::string& title);
    // Removes a window's item; an emptied folder gets the closed image, the
    // Exerciser folder the unavailable image and grey while no exerciser is
    // offered. false when no item had that frame.
    bool RemoveWindow(FrameHandle frame, bool exerciserEnabled);
    // A window's title changed: true when its text did (the folder is re-sorted).
    bool RenameWindow(FrameHandle frame, const std::string& title);
    // Enable Run on the selection: true when the workspace is to be marked modified.
    bool EnableRunOnSelection();
    // Marks a folder's window run-enabled (and no other); false when it has no such window.
    bool SetRunEnabled(int folder, FrameHandle frame);
    // The first window of a folder that bears its run image (null: none).
    FrameHandle RunEnabled(int folder) const;
    bool SetWindowImage(FrameHandle frame, int image);
    // Expanding (true) or collapsing a folder swaps its open and closed images.
    void FolderExpanded(int folder, bool expanded);
    // Close All Windows in Folder: the frames of the root's folders (folder
    // -1) or of one folder, in tree order; each such folder gets the closed
    // image (the unavailable Exerciser folder keeps its image).
    std::vector<FrameHandle> CollectFolderFrames(int folder);
    // The Exerciser folder follows whether the board offers an exerciser:
    // returns the windows to close when it no longer does.
    std::vector<FrameHandle> UpdateFolderAvailability(bool exerciserEnabled);
    // Every folder's closed image after its windows were closed.
    void ResetFolderImages();

    // Enable rules: true means "disable".
    bool SelectionHasNoWindow() const;
    bool SelectionIsNotFolder() const;
    bool UpdateEnableRun() const;
    bool UpdateNewDocument(const CommandConditions& conditions) const;
    bool UpdateOpenDocument() const;

    // What New (34090) makes for the selection: a template id, kNewWorkspaceSheet
    // for the root item, 0 for nothing.
    static constexpr unsigned kNewWorkspaceSheet = 1;
    unsigned NewDocumentTemplate() const;
    // What Open (34178) offers: template ids (second 0 for none), or
    // kOpenWorkspace as the first for the root item; {0, 0} for nothing.
    static constexpr unsigned kOpenWorkspace = 1;
    std::array<unsigned, 2> OpenDocumentTemplates() const;

private:
    FolderItem& FolderRef(int folder) { return folders_.at(static_cast<std::size_t>(folder)); }
    void SortFolder(int folder);

    std::array<FolderItem, kFolderCount> folders_;
    Selection selection_;
};

// The template of a document type name (0 for an unknown name).
unsigned TemplateOfKind(std::string_view kind);
// The template New makes in a folder: 130, 135, 132, 131 or 129, else 0.
unsigned NewTemplateOfFolder(std::string_view folderText);

} // namespace workspace
