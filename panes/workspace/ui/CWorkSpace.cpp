/*
 * Keeps the list of open document windows by folder, shows it in a tree and saves it to and loads
 * it from a workspace file. The data lives in items_: a change is made there first and Sync then
 * rewrites the tree from it. User selection and folder toggling travel the other way through the
 * tree's signals, and syncing_ keeps Sync's own changes from being taken for user input. Frames
 * report their closing, renaming and moving back to this class, and modified_ records whether the
 * file needs saving.
 */
#include "panes/workspace/ui/CWorkSpace.h"

#include "panes/workspace/ui/CFileTree.h"
#include "panes/workspace/ui/WorkSpaceHost.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "uikit/DocTemplate.h"
#include "uikit/Document.h"
#include "uikit/FileDialog.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MdiFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/View.h"
#include "uikit/WindowSize.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace workspace {

namespace {

// A workspace file is a few kilobytes; anything this large is not one.
constexpr std::uint64_t kMaxWorkspaceFileSize = 16u << 20;

// The items know frames only as handles. The cast does not look at the frame, so the result may be
// used as a key even when the window is going away.
uikit::MdiChildFrame* ToFrame(FrameHandle handle)
{
    return const_cast<uikit::MdiChildFrame*>(static_cast<const uikit::MdiChildFrame*>(handle));
}

// Falls back to the document's title for a frame without a caption; the result can still be empty.
std::string TitleOf(const uikit::MdiChildFrame* frame)
{
    std::string title = frame->windowTitle().toStdString();
    if (title.empty())
        if (uikit::View* view = CWorkSpace::FrameView(frame))
            if (uikit::Document* doc = view->GetDocument())
                title = doc->GetTitle();
    return title;
}

} // namespace

CWorkSpace::CWorkSpace(IWorkSpaceHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("WorkSpace"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tree_ = new CFileTree(this);
    tree_->setIndentation(10);   // a narrow indent: the window titles fit the pane
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(tree_);

    root_ = new QTreeWidgetItem(tree_);
    tree_->SetItemBold(root_, true);
    CFileTree::SetItemImage(root_, kImageRoot);
    // The folder items are created in the order of Folders(), so a child's index under the root is
    // the folder number. FolderItem and the indexOfChild calls rely on this.
    for (const FolderInfo& info : Folders()) {
        auto* folder = new QTreeWidgetItem(root_, QStringList{QString::fromLatin1(info.text)});
        CFileTree::SetItemImage(folder, kImageFolder);
    }
    root_->setExpanded(true);
    Sync();

    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentItemChanged(current); });
    connect(tree_, &CFileTree::folderToggled, this, [this](QTreeWidgetItem* item, bool expanded) {
        // Only direct children of the root are folders; toggling the root itself, or expansion
        // done by the code under syncing_, is not recorded.
        if (!syncing_ && item && item->parent() == root_)
            items_.FolderExpanded(root_->indexOfChild(item), expanded);
    });
    connect(tree_, &QWidget::customContextMenuRequested, this, &CWorkSpace::OnContextMenu);
}

CWorkSpace::~CWorkSpace() = default;

QTreeWidgetItem* CWorkSpace::FolderItem(int folder) const
{
    return folder >= 0 && folder < root_->childCount() ? root_->child(folder) : nullptr;
}

// Gives null for a frame that is not listed, and also while the tree has fewer items than the list
// because Sync has not run yet.
QTreeWidgetItem* CWorkSpace::WindowItem(const uikit::MdiChildFrame* frame) const
{
    const CWorkspaceTree::Position p = items_.Find(frame);
    QTreeWidgetItem* folder = p.Found() ? FolderItem(p.folder) : nullptr;
    return folder && p.index < folder->childCount() ? folder->child(p.index) : nullptr;
}

// ---- The tree control mirrors the items ---------------------------------------

void CWorkSpace::Sync()
{
    // Set for the whole rewrite: removing items and setting the current one emit
    // currentItemChanged, which would otherwise overwrite the selection being shown.
    syncing_ = true;
    root_->setText(0, QString::fromStdString(items_.rootText));
    for (int f = 0; f < kFolderCount; ++f) {
        const workspace::FolderItem& folder = items_.Folder(f);
        QTreeWidgetItem* item = FolderItem(f);
        CFileTree::SetItemImage(item, folder.image);
        tree_->SetItemColor(item, folder.grey ? QApplication::palette().color(QPalette::Disabled, QPalette::Text) : QColor());
        // Items are reused by position, not tied to a window. When the first of three windows
        // goes, the last tree item is deleted and the other two get new texts, images and frames,
        // so a tree item pointer must not be kept as the identity of a window.
        while (item->childCount() > static_cast<int>(folder.windows.size()))
            delete item->takeChild(item->childCount() - 1);
        while (item->childCount() < static_cast<int>(folder.windows.size()))
            new QTreeWidgetItem(item);
        for (std::size_t n = 0; n < folder.windows.size(); ++n) {
            QTreeWidgetItem* child = item->child(static_cast<int>(n));
            child->setText(0, QString::fromStdString(folder.windows[n].text));
            CFileTree::SetItemImage(child, folder.windows[n].image);
            CFileTree::SetItemFrame(child, ToFrame(folder.windows[n].frame));
        }
    }
    const CWorkspaceTree::Selection& s = items_.Selected();
    QTreeWidgetItem* current = nullptr;
    switch (s.kind) {
    case CWorkspaceTree::ItemKind::Root: current = root_; break;
    case CWorkspaceTree::ItemKind::Folder: current = FolderItem(s.folder); break;
    case CWorkspaceTree::ItemKind::Window: current = WindowItem(static_cast<const uikit::MdiChildFrame*>(s.frame)); break;
    default: break;
    }
    // A null item clears the current item when nothing is selected in the list or the selected
    // window is not found.
    tree_->setCurrentItem(current);
    syncing_ = false;
}

// Carries the user's selection into items_. A window is recorded by its frame and not by its
// index, so the selection still means the same window after others are added or removed.
void CWorkSpace::OnCurrentItemChanged(QTreeWidgetItem* item)
{
    if (syncing_)
        return;
    if (!item) {
        items_.SelectNone();
    } else if (item == root_) {
        items_.SelectRoot();
    } else if (item->parent() == root_) {
        items_.SelectFolder(root_->indexOfChild(item));
    } else {
        items_.SelectWindow(CFileTree::ItemFrame(item));
    }
}

void CWorkSpace::OnContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = tree_->itemAt(pos);
    // The item under the mouse becomes current before the menu opens, because the commands work on
    // the selection.
    if (item)
        tree_->setCurrentItem(item);
    if (item && item == FolderItem(kFolderExerciser) && !host_.IsExerciserEnabled())
        return;
    host_.ShowContextMenu(tree_->viewport()->mapToGlobal(pos), this);
}

// ---- Windows ------------------------------------------------------------------

uikit::View* CWorkSpace::FrameView(const uikit::MdiChildFrame* frame)
{
    if (!frame)
        return nullptr;
    // Tries the frame's own widget, then its active view, then a search among its children, which
    // also finds a view nested inside another widget such as a splitter.
    if (auto* view = qobject_cast<uikit::View*>(frame->widget()))
        return view;
    if (uikit::View* view = frame->GetActiveView())
        return view;
    return frame->findChild<uikit::View*>();
}

std::string CWorkSpace::KindOf(const uikit::MdiChildFrame* frame)
{
    uikit::View* view = FrameView(frame);
    uikit::Document* doc = view ? view->GetDocument() : nullptr;
    // The document's template comes before the frame's own. Without either the kind is an empty
    // string.
    uikit::DocTemplate* t = doc && doc->GetDocTemplate() ? doc->GetDocTemplate() : frame ? frame->GetDocTemplate() : nullptr;
    return t ? std::string(TypeName(t->Id())) : std::string();
}

// Returns true only for a newly listed window. A frame without a view or a matching folder is
// refused, and one already listed is only brought up to date.
bool CWorkSpace::AddWindowItem(uikit::MdiChildFrame* frame)
{
    if (!FrameView(frame))
        return false;
    const CWorkspaceTree::AddResult r = items_.AddWindow(frame, KindOf(frame), TitleOf(frame));
    if (r.folder < 0)
        return false;
    // Done once per frame: connecting again for a frame already listed would run each handler
    // twice.
    if (r.inserted) {
        modified_ = true;
        normalRects_[frame] = frame->geometry();
        frame->installEventFilter(this);
        connect(frame, &uikit::MdiChildFrame::closing, this, [this, frame] { RemoveWindow(frame); });
        // By the time destroyed is emitted the frame part of the object is gone, so RemoveWindow
        // may use the pointer only as a key. After a normal close this second call finds nothing
        // and returns.
        connect(frame, &QObject::destroyed, this, [this, frame] { RemoveWindow(frame); });
        connect(frame, &QWidget::windowTitleChanged, this, [this, frame] {
            if (items_.RenameWindow(frame, TitleOf(frame)))
                Sync();
        });
    }
    Sync();
    if (QTreeWidgetItem* folder = FolderItem(r.folder)) {
        // Sync has just cleared the flag, so it is raised again to keep this expansion from being
        // recorded as the user's. The open picture is set explicitly because a folder that was
        // already expanded emits no signal.
        syncing_ = true;
        folder->setExpanded(true);
        CFileTree::SetItemImage(folder, kImageFolderOpen);
        syncing_ = false;
    }
    return r.inserted;
}

// Can be reached several times for one frame, from closing, from destroyed and from
// CloseWorkspaceChecked. Only the call that really removes the entry sets modified_ and redraws.
void CWorkSpace::RemoveWindow(uikit::MdiChildFrame* frame)
{
    // The board's exerciser as last seen: windows also go while the frame itself goes.
    if (!items_.RemoveWindow(frame, exerciserEnabled_))
        return;
    normalRects_.remove(frame);
    modified_ = true;
    Sync();
}

void CWorkSpace::UpdateItems()
{
    bool changed = false;
    // Loops over a copy of each window list, so the loop does not depend on what RenameWindow does
    // to the original. The tree is rewritten once at the end, not per window.
    for (const workspace::FolderItem& folder : items_.FolderItems())
        for (const workspace::WindowItem& w : std::vector<workspace::WindowItem>(folder.windows))
            changed |= items_.RenameWindow(w.frame, TitleOf(ToFrame(w.frame)));
    if (changed)
        Sync();
}

// Leaves modified_ alone; a caller whose change belongs in the file has to set it, as
// SetFolderWindowImage does.
void CWorkSpace::SetWindowImage(const uikit::MdiChildFrame* frame, int image)
{
    if (items_.SetWindowImage(frame, image))
        Sync();
}

// The result tells whether the position exists, not whether anything changed: setting the picture
// an item already has returns true and leaves the workspace unmodified.
bool CWorkSpace::SetFolderWindowImage(int folder, int index, int image)
{
    if (folder < 0 || folder >= kFolderCount || index < 0)
        return false;
    const auto& windows = items_.Folder(folder).windows;
    if (static_cast<std::size_t>(index) >= windows.size())
        return false;
    const workspace::WindowItem& item = windows[static_cast<std::size_t>(index)];
    if (item.image != image) {
        SetWindowImage(static_cast<const uikit::MdiChildFrame*>(item.frame), image);
        modified_ = true;
    }
    return true;
}

uikit::View* CWorkSpace::RunEnabledView(int folder) const
{
    // If no window is run-enabled the frame is null, and FrameView passes that on as a null view.
    return FrameView(static_cast<const uikit::MdiChildFrame*>(items_.RunEnabled(folder)));
}

void CWorkSpace::SetRunEnabledView(int folder, uikit::View* view)
{
    if (items_.SetRunEnabled(folder, uikit::MdiChildFrame::FrameOf(view))) {
        modified_ = true;
        Sync();
    }
}

bool CWorkSpace::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        auto* frame = qobject_cast<uikit::MdiChildFrame*>(watched);
        // Moves and sizes in the minimized or maximized state are left out, so the last normal
        // rectangle survives for PlacementOf to save.
        if (frame && !(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            normalRects_[frame] = frame->geometry();
    }
    return QWidget::eventFilter(watched, event);
}

Placement CWorkSpace::PlacementOf(uikit::MdiChildFrame* frame) const
{
    Placement p;
    QRect r = frame->geometry();
    const bool minimized = frame->isMinimized();
    const bool maximized = frame->isMaximized();
    if (minimized || maximized) {
        // The rectangle saved is the one the window comes back to. A window
        // the workspace never saw normal (it was minimised or maximised
        // before it was listed) comes back where a new window opens, not at
        // its minimised or maximised rectangle.
        const QRect seen = normalRects_.value(frame);
        const int titleBar = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
        // A recorded rectangle equal to the present one is that of the minimized or maximized
        // state itself. Very low ones are refused too: with a title bar of 30 pixels, a height of
        // 60 is dropped and 61 is kept.
        if (seen.isValid() && seen != frame->geometry() && seen.height() > 2 * titleBar)
            r = seen;
        else if (QMdiArea* area = frame->mdiArea())
            r = uikit::MdiFrame::CascadeRect(area->viewport()->size(), titleBar, 0);
    }
    // Right and bottom are left plus width and top plus height, one more than QRect::right() and
    // bottom() give. Left 10 and width 300 are saved as 10 and 310, and ApplyPlacement gets 300
    // back by subtraction.
    p.values = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), -1, -1,
                minimized ? kShowMinimized : maximized ? kShowMaximized : kShowNormal, 0};
    return p;
}

void CWorkSpace::ApplyPlacement(uikit::MdiChildFrame* frame, const Placement& p)
{
    // Computed in 64 bits because values from a file can be extreme: from -2000000000 to
    // 2000000000 the width is 4000000000, which a 32-bit int cannot hold.
    const std::int64_t width = std::int64_t(p.Right()) - p.Left();
    const std::int64_t height = std::int64_t(p.Bottom()) - p.Top();
    // Only a rectangle a window can have: the file may come from anywhere.
    constexpr std::int64_t kLimit = 100000;
    // Back to normal first, so that the geometry set below applies to the normal window and not to
    // its minimized or maximized state.
    if (frame->isMinimized() || frame->isMaximized())
        frame->showNormal();
    // A rectangle that fails the test leaves the window where it opened, but the show command at
    // the end is still carried out.
    if (width > 0 && height > 0 && width < kLimit && height < kLimit && std::abs(std::int64_t(p.Left())) < kLimit &&
        std::abs(std::int64_t(p.Top())) < kLimit) {
        // Inside the window area, whatever size the main window had when the file was written.
        QRect r(p.Left(), p.Top(), static_cast<int>(width), static_cast<int>(height));
        const QSize room = frame->mdiArea() ? frame->mdiArea()->viewport()->size() : QSize();
        // Never a sliver: a window tiled small, or minimised, when the file
        // was written opens where a new window opens.
        const QSize smallest = uikit::SmallestWindow();
        if ((r.width() < smallest.width() || r.height() < smallest.height()) && room.width() > 0 && room.height() > 0)
            r = uikit::MdiFrame::CascadeRect(room, frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame), 0);
        if (room.width() > 0 && room.height() > 0) {
            // The size is limited before the position, because std::clamp needs an upper bound
            // that is not below 0. In a room 800 wide, a window of width 300 at left 700 moves to
            // 500.
            r.setSize(r.size().boundedTo(room));
            r.moveLeft(std::clamp(r.left(), 0, room.width() - r.width()));
            r.moveTop(std::clamp(r.top(), 0, room.height() - r.height()));
        }
        frame->setGeometry(r);
        // Recorded before the window is minimized or maximized below, so that the next save finds
        // its normal rectangle.
        normalRects_[frame] = frame->geometry();
    }
    if (p.ShowCommand() == kShowMinimized)
        frame->showMinimized();
    else if (p.ShowCommand() == kShowMaximized)
        frame->showMaximized();
}

// ---- Commands -----------------------------------------------------------------

int CWorkSpace::OnActivateWindow() { return tree_->ActivateSelectedWindow(); }

// Template 0 means the selection has nothing to create. The sheet value is a marker and not a
// template, so it has to be tested before the number is passed on.
void CWorkSpace::OnNewDocument()
{
    const unsigned t = items_.NewDocumentTemplate();
    if (t == CWorkspaceTree::kNewWorkspaceSheet)
        host_.ShowFileNewSheet(1);
    else if (t != 0)
        host_.NewDocument(t);
}

void CWorkSpace::OnOpenDocument()
{
    const std::array<unsigned, 2> t = items_.OpenDocumentTemplates();
    if (t[0] == CWorkspaceTree::kOpenWorkspace)
        host_.OpenWorkspaceCommand();
    else if (t[0] != 0)
        host_.PromptOpenFile(t[0], t[1]);
}

void CWorkSpace::OnCloseWindow()
{
    if (const workspace::WindowItem* w = items_.SelectedWindow())
        CloseWindowItem(ToFrame(w->frame));
}

void CWorkSpace::OnCloseAllInFolder()
{
    const CWorkspaceTree::Selection s = items_.Selected();
    if (s.kind != CWorkspaceTree::ItemKind::Root && s.kind != CWorkspaceTree::ItemKind::Folder)
        return;
    // A separate list is needed because each close removes entries from items_. A window whose
    // document refuses to close does not stop the loop, and the rest are still tried.
    const std::vector<FrameHandle> frames = items_.CollectFolderFrames(s.kind == CWorkspaceTree::ItemKind::Root ? -1 : s.folder);
    Sync();
    for (FrameHandle f : frames)
        if (items_.Find(f).Found())   // a document closed before may have taken it along
            CloseWindowItem(ToFrame(f));
}

void CWorkSpace::OnEnableRun()
{
    if (items_.EnableRunOnSelection()) {
        modified_ = true;
        Sync();
    }
}

bool CWorkSpace::OnUpdateNewDocument() const
{
    return items_.UpdateNewDocument({host_.IsExerciserEnabled(), host_.HasExerciserDocument()});
}

// Returns false if there is no view or the user cancels the document's save question; the window
// then stays open.
bool CWorkSpace::CloseWindowItem(uikit::MdiChildFrame* frame)
{
    uikit::View* view = FrameView(frame);
    if (!frame || !view)
        return false;
    uikit::Document* doc = view->GetDocument();
    if (!doc) {
        frame->DestroyWithoutAsking();
        return true;
    }
    const std::string kind = KindOf(frame);
    // A document of these kinds with two views loses only the chosen window and needs no save
    // question. For its last window, and for other kinds, the whole document is closed with all
    // its windows.
    if ((kind == "Analyzer Trace" || kind == "Analyzer Serial Trace" || kind == "Statistics Chart") &&
        doc->Views().size() > 1) {
        frame->close();
        return true;
    }
    if (!doc->SaveModified())
        return false;
    doc->OnCloseDocument();
    return true;
}

void CWorkSpace::UpdateFolderAvailability()
{
    // Remembered because RemoveWindow works from this value and does not ask the host, which it
    // could be doing during shutdown.
    exerciserEnabled_ = host_.IsExerciserEnabled();
    const std::vector<FrameHandle> frames = items_.UpdateFolderAvailability(exerciserEnabled_);
    Sync();
    for (FrameHandle f : frames)
        if (items_.Find(f).Found())
            CloseWindowItem(ToFrame(f));
}

// ---- The workspace file -------------------------------------------------------

void CWorkSpace::SetFileName(const std::string& fileName, bool update)
{
    // Without update only the name changes. With it the name also goes to the host's settings and
    // the root text, and the workspace counts as unmodified, so callers must not have unsaved
    // changes left that matter.
    fileName_ = fileName;
    if (!update)
        return;
    host_.WriteFileNameSetting(fileName_);
    items_.rootText = RootText(fileName_);
    modified_ = false;
    Sync();
}

// The name is both the suggestion and the result, and is left untouched when the dialog is
// cancelled.
bool CWorkSpace::PromptWorkspaceFile(bool open, std::string& name)
{
    uikit::FileDialogRequest request;
    request.title = open ? kOpenCaption : kSaveCaption;
    request.fileName = name.substr(0, 260);
    request.filters = {{"Workspace Files (.wsp)", "*.wsp"}, {"All Files (*.*)", "*.*"}};
    request.filterIndex = 1;
    request.defaultExtension = "wsp";
    request.open = open;
    request.fileMustExist = open;
    request.pathMustExist = true;
    if (const std::string folder = host_.GetDocumentsFolder(); !folder.empty())
        request.folder = folder.back() == '/' ? folder : folder + "/";
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, window());
    if (!result.accepted || result.path.empty())
        return false;
    name = result.path;
    // Only a name to be saved is completed: "demo" becomes "demo.wsp", while "demo.txt" stays. A
    // file picked for opening is taken exactly as chosen.
    if (!open && plat::ExtensionOf(plat::FileNameOf(name)).empty())
        name += ".wsp";
    return true;
}

// Follows the order of the list, which becomes the order of opening at the next load. Windows
// without a document are left out, but a folder is kept even when it has no windows.
std::vector<SaveFolder> CWorkSpace::CollectSaveFolders()
{
    std::vector<SaveFolder> folders;
    for (const workspace::FolderItem& folder : items_.FolderItems()) {
        SaveFolder out{folder.text, {}};
        for (const workspace::WindowItem& w : folder.windows) {
            uikit::MdiChildFrame* frame = ToFrame(w.frame);
            uikit::View* view = FrameView(frame);
            if (!view || !view->GetDocument())
                continue;
            out.items.push_back({view->GetDocument()->GetPathName(), IsRunImage(w.image), PlacementOf(frame)});
        }
        folders.push_back(std::move(out));
    }
    return folders;
}

// Returns 0 only when the user cancels, at the question or in the file dialog, and callers then
// stop what they were doing. With prompt an unmodified workspace is not written; without it the
// file is written in any case.
int CWorkSpace::SaveWorkspace(bool prompt)
{
    if (prompt) {
        if (!modified_)
            return 1;
        const std::string shown = fileName_.empty() ? std::string(kEmptyRootText) : fileName_;
        const int answer = uikit::MessageBox(plat::Format("Save changes to %s?", shown.c_str()), {},
                                             uikit::MB_YESNOCANCEL | uikit::MB_ICONQUESTION, window());
        if (answer == uikit::IDCANCEL)
            return 0;
        if (answer == uikit::IDNO)
            return 1;
    }
    // Works on a copy, so fileName_ does not take the new name before the file has been written.
    std::string target = fileName_;
    if (target.empty()) {
        if (!PromptWorkspaceFile(false, target))
            return 0;
    }
    const std::string text = FormatWorkspace(settings_, CollectSaveFolders(), target);
    // Written beside under a temporary name and renamed: a failed save keeps
    // the old file, and the workspace keeps its name and stays modified.
    if (!plat::WriteFileAtomic(target, text)) {
        // Read before anything else runs, because later calls may change errno. If it is 0, EIO
        // supplies a message.
        const int code = errno;
        uikit::MessageBox(plat::Format("%s %s:\n%s.", kCannotOpenText, target.c_str(), std::strerror(code != 0 ? code : EIO)),
                          kSaveCaption, uikit::MB_ICONERROR, window());
        return 1;
    }
    fileName_ = target;
    SetFileName(fileName_, true);
    modified_ = false;
    return 1;
}

// Gives null when the folder has no template to create from, or for the exerciser while it is not
// enabled; the load then passes over that line.
uikit::Document* CWorkSpace::NewDocumentInFolder(const std::string& folder)
{
    unsigned t = NewTemplateOfFolder(folder);
    if (t == kExerciser && !host_.IsExerciserEnabled())
        t = 0;
    return t ? host_.NewDocument(t) : nullptr;
}

// Opens the documents listed in the file named by fileName_. The two flags choose which lines are
// acted on, lines for saved files or 'N' lines for new documents, so one file can be loaded in two
// passes. Returns 0 only when there is no file name.
int CWorkSpace::LoadWorkspace(bool openFiles, bool newFiles)
{
    if (fileName_.empty()) {
        if (host_.GetBusType() == 2)
            settings_.ledDisplayType = 2;
        return 0;
    }
    std::string refused;
    const std::optional<std::string> bytes = plat::ReadFileText(fileName_, kMaxWorkspaceFileSize, &refused);
    if (!bytes) {
        plat::Log(plat::LogLevel::Info, "Workspace file not read: " + refused);
        modified_ = false;
        return 1;
    }
    const std::optional<LoadedWorkspace> loaded = ParseWorkspace(*bytes, settings_);
    if (!loaded) {
        uikit::MessageBox(kUnknownFormatText, kOpenCaption, uikit::MB_ICONERROR, window());
        // A completed close also clears the file name, so the next save asks for one and does not
        // write over the file that could not be parsed.
        CloseWorkspaceChecked();
        modified_ = false;
        return 1;
    }
    const std::string name = fileName_;
    SetFileName(name, true);
    settings_ = loaded->settings;
    for (const std::string& note : loaded->notes)
        plat::Log(plat::LogLevel::Warning, note + " in " + name);

    // Saved positions are used only for version 4 files, and only while no listed window is
    // maximized, since ApplyPlacement would bring windows back to normal.
    bool placements = loaded->version == 4;
    for (const workspace::FolderItem& folder : items_.FolderItems())
        for (const workspace::WindowItem& w : folder.windows)
            if (ToFrame(w.frame)->isMaximized())
                placements = false;

    // The window that came back maximized: the windows opened after it take
    // its place in the window area, it gets it back at the end.
    QPointer<uikit::MdiChildFrame> maximized;
    for (const LoadLine& line : loaded->lines) {
        uikit::Document* doc = nullptr;
        if (line.kind == 'N') {
            // Skipped lines open nothing and ask nothing; they are left to the pass with the other
            // flag.
            if (!newFiles)
                continue;
            doc = NewDocumentInFolder(line.folder);
        } else {
            if (!openFiles)
                continue;
            const std::string path = ResolvePath(name, line.path, loaded->version);
            if (path.empty()) {
                plat::Log(plat::LogLevel::Warning, "Workspace line without a path skipped in " + name);
                continue;
            }
            doc = host_.OpenDocumentFile(path);
        }
        uikit::MdiChildFrame* frame = nullptr;
        // A document that could not be opened, or has no view, leaves frame null, and both the
        // placement and the run mark are skipped for that line.
        if (doc && !doc->Views().empty())
            frame = uikit::MdiChildFrame::FrameOf(doc->Views().front());
        if (frame && placements && line.placement) {
            ApplyPlacement(frame, *line.placement);
            if (line.placement->ShowCommand() == kShowMaximized) {
                placements = false;
                // Held in a QPointer because opening the remaining documents may close this
                // window; the pointer then becomes null and the final step is left out.
                maximized = frame;
            }
        }
        // The mark goes to the line's own window, not to whichever item is selected.
        if (frame && line.runFlag == 'R') {
            const int folder = FolderIndex(line.folder);
            if (folder == kFolderAnalyzerSetup || folder == kFolderStatisticsSetup || folder == kFolderProtocolChecker)
                if (items_.SetRunEnabled(folder, frame))
                    Sync();
        }
    }
    if (maximized) {
        if (QMdiArea* area = maximized->mdiArea())
            area->setActiveSubWindow(maximized);
        maximized->showMaximized();
    }
    // Windows added during the load set modified_ through AddWindowItem, but a workspace just read
    // matches its file.
    modified_ = false;
    return 1;
}

// Asks everything before closing anything: first about the workspace, while its windows are still
// listed and can be saved, then about the documents. A cancel at either point returns false with
// the windows still open.
bool CWorkSpace::CloseWorkspaceChecked()
{
    if (!SaveWorkspace(true))
        return false;
    if (!host_.SaveAllModified())
        return false;
    for (int f = 0; f < kFolderCount; ++f) {
        // The frames are copied out because closing a document changes the folder's list while the
        // loop runs.
        std::vector<FrameHandle> frames;
        for (const workspace::WindowItem& w : items_.Folder(f).windows)
            frames.push_back(w.frame);
        for (FrameHandle handle : frames) {
            if (!items_.Find(handle).Found())
                continue;
            uikit::MdiChildFrame* frame = ToFrame(handle);
            uikit::View* view = FrameView(frame);
            if (uikit::Document* doc = view ? view->GetDocument() : nullptr)
                doc->OnCloseDocument();   // its windows go with it; every save question was asked
            else
                frame->DestroyWithoutAsking();
            // Usually the frame's own signals have removed the entry by now and this does nothing.
            // It uses the pointer only as a key, so a frame already destroyed does no harm.
            RemoveWindow(frame);
        }
    }
    items_.ResetFolderImages();
    fileName_.clear();
    // Stores the empty name in the settings and clears modified_, which the removals above have
    // set.
    SetFileName({}, true);
    return true;
}

void CWorkSpace::OnOpenWorkspace(bool openFiles, bool newFiles)
{
    std::string name;
    // The file is chosen before anything is closed, so cancelling the dialog leaves the current
    // workspace as it was.
    if (!PromptWorkspaceFile(true, name))
        return;
    if (!CloseWorkspaceChecked())
        return;
    fileName_ = name;
    // Reads the file twice, saved files first and new documents second. If the first pass meets an
    // unknown format and its close completes, the name is empty and the second pass returns at
    // once.
    LoadWorkspace(openFiles, false);
    LoadWorkspace(false, newFiles);
}

} // namespace workspace
