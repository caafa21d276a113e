#pragma once
// The workspace bar: every open document window in a tree by document type,
// the run-enabled set-up of each runnable type, the workspace's run,
// trigger and LED settings and the workspace file they are saved in.

#include "panes/workspace/WorkspaceFile.h"
#include "panes/workspace/WorkspaceTree.h"
#include "panes/workspace/ui/WorkSpaceInterface.h"

#include <QHash>
#include <QRect>
#include <QWidget>

#include <string>

class QTreeWidgetItem;

namespace uikit {
class Document;
class MdiChildFrame;
class View;
}

namespace workspace {

class CFileTree;
class IWorkSpaceHost;

class CWorkSpace : public QWidget, public IWorkSpace {
    Q_OBJECT
public:
    static constexpr const char* kProfileSection = "WorkSpace";
    static constexpr const char* kProfileFileName = "FileName";

    explicit CWorkSpace(IWorkSpaceHost& host, QWidget* parent = nullptr);
    ~CWorkSpace() override;

    // ---- IWorkSpace
    void SetFileName(const std::string& fileName, bool update) override;
    std::string GetFileName() const override { return fileName_; }
    int LoadWorkspace(bool openFiles, bool newFiles) override;
    int SaveWorkspace(bool prompt) override;
    void CloseWorkspace() override { CloseWorkspaceChecked(); }
    void AddWindow(uikit::MdiChildFrame* frame) override { AddWindowItem(frame); }
    void RemoveWindow(uikit::MdiChildFrame* frame) override;
    void UpdateItems() override;
    bool IsModified() const override { return modified_; }

    // true when a new item was inserted.
    bool AddWindowItem(uikit::MdiChildFrame* frame);
    // false when the user cancelled one of the save questions (nothing closed).
    bool CloseWorkspaceChecked();
    // Asks for a workspace file and opens it: saved documents first, then
    // the new ones.
    void OnOpenWorkspace(bool openFiles, bool newFiles);
    // The shared file dialog ("Open Workspace" / "Save Workspace"); true for OK.
    bool PromptWorkspaceFile(bool open, std::string& name);
    void SetModified(bool modified) { modified_ = modified; }

    CFileTree* GetFileTree() const { return tree_; }
    const CWorkspaceTree& Items() const { return items_; }
    QTreeWidgetItem* RootItem() const { return root_; }
    QTreeWidgetItem* FolderItem(int folder) const;
    QTreeWidgetItem* WindowItem(const uikit::MdiChildFrame* frame) const;

    // ---- Run-enabled set-ups (views; null for none)
    uikit::View* GetRunEnabledSetupDoc() const { return RunEnabledView(kFolderAnalyzerSetup); }
    uikit::View* GetRunEnabledStatisticsSetupDoc() const { return RunEnabledView(kFolderStatisticsSetup); }
    uikit::View* GetRunEnabledBatDoc() const { return RunEnabledView(kFolderProtocolChecker); }
    void SetRunEnabledSetupDoc(uikit::View* view) { SetRunEnabledView(kFolderAnalyzerSetup, view); }
    void SetRunEnabledStatisticsSetupDoc(uikit::View* view) { SetRunEnabledView(kFolderStatisticsSetup, view); }
    void SetRunEnabledBatDoc(uikit::View* view) { SetRunEnabledView(kFolderProtocolChecker, view); }
    // The selection dialogs' OK: the window items of a folder take these images.
    void SetWindowImage(const uikit::MdiChildFrame* frame, int image);
    // The options' Run pages' OK: a folder's window by its place takes this
    // image, marking the workspace modified when that changes it; false for
    // no such window.
    bool SetFolderWindowImage(int folder, int index, int image);

    // ---- Settings (each setter but the LED one marks the workspace modified)
    int GetTraceRunType() const { return settings_.traceRunType; }
    void SetTraceRunType(int v) { settings_.traceRunType = v; modified_ = true; }
    int GetStatisticsRunType() const { return settings_.statisticsRunType; }
    void SetStatisticsRunType(int v) { settings_.statisticsRunType = v; modified_ = true; }
    int GetBatRunType() const { return settings_.batRunType; }
    void SetBatRunType(int v) { settings_.batRunType = v; modified_ = true; }
    int GetTriggerPolarity() const { return settings_.triggerPolarity; }
    void SetTriggerPolarity(int v) { settings_.triggerPolarity = v; modified_ = true; }
    int GetTriggerSource() const { return settings_.triggerSource; }
    void SetTriggerSource(int v) { settings_.triggerSource = v; modified_ = true; }
    std::uint32_t GetLedDisplayType() const { return static_cast<std::uint32_t>(settings_.ledDisplayType); }
    void SetLedDisplayType(std::uint32_t v) { settings_.ledDisplayType = static_cast<std::int32_t>(v); }
    const WorkspaceSettings& Settings() const { return settings_; }

    // ---- Commands of the bar (34089-34094, 34178) and their enable tests
    // (true = disable).
    int OnActivateWindow();
    void OnNewDocument();
    void OnOpenDocument();
    void OnCloseWindow();
    void OnCloseAllInFolder();
    void OnEnableRun();
    bool SelectionHasNoWindow() const { return items_.SelectionHasNoWindow(); }
    bool SelectionIsNotFolder() const { return items_.SelectionIsNotFolder(); }
    bool OnUpdateEnableRun() const { return items_.UpdateEnableRun(); }
    bool OnUpdateNewDocument() const;
    bool OnUpdateOpenDocument() const { return items_.UpdateOpenDocument(); }
    // Closes one window: only it for a trace or chart with more windows,
    // else its document after the document's save question. false on cancel.
    bool CloseWindowItem(uikit::MdiChildFrame* frame);
    // The connected board changed: the Exerciser folder follows.
    void UpdateFolderAvailability();

    // The view of a frame (its view, or the first pane of a split frame) and
    // the document type name of its document.
    static uikit::View* FrameView(const uikit::MdiChildFrame* frame);
    static std::string KindOf(const uikit::MdiChildFrame* frame);
    // The placement record of a window and its application.
    Placement PlacementOf(uikit::MdiChildFrame* frame) const;
    void ApplyPlacement(uikit::MdiChildFrame* frame, const Placement& placement);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    uikit::View* RunEnabledView(int folder) const;
    void SetRunEnabledView(int folder, uikit::View* view);
    void Sync();
    void OnCurrentItemChanged(QTreeWidgetItem* item);
    void OnContextMenu(const QPoint& pos);
    uikit::Document* NewDocumentInFolder(const std::string& folder);
    std::vector<SaveFolder> CollectSaveFolders();

    IWorkSpaceHost& host_;
    std::string fileName_;
    bool modified_ = false;
    WorkspaceSettings settings_;
    CWorkspaceTree items_;
    CFileTree* tree_;
    QTreeWidgetItem* root_;
    bool syncing_ = false;
    bool exerciserEnabled_ = true;
    QHash<const uikit::MdiChildFrame*, QRect> normalRects_;
};

} // namespace workspace
