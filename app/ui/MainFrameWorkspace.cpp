// The main frame's workspace: the workspace bar in its dock pane, the File
// menu's workspace commands, Load Predefined Setup, the bar's own commands
// and the choice of the set-up a run uses.

#include "app/Profile.h"
#include "app/ui/FileNewPropSheet.h"
#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"
#include "app/ui/BatRunWorkspace.h"
#include "app/ui/StatisticsRunWorkspace.h"
#include "panes/workspace/PredefinedSetups.h"
#include "panes/workspace/WorkspaceFolders.h"
#include "panes/workspace/ui/CFileTree.h"
#include "panes/workspace/ui/CPredefinedSetupDlg.h"
#include "panes/workspace/ui/FileTreeImages.h"
#include "panes/workspace/ui/CSelectBatRunDlg.h"
#include "panes/workspace/ui/CSelectTraceRunDlg.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "panes/workspace/ui/WorkSpaceHost.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "resources/MenuResources.h"
#include "resources/ResourceIds.h"
#include "uikit/CmdUI.h"
#include "uikit/DockPane.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"
#include <QAbstractItemModel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QTreeView>

#include <algorithm>

#include <QMenu>

#include <functional>

namespace {

// The application and the frame as the workspace bar sees them.
class CFrameWorkSpaceHost : public workspace::IWorkSpaceHost {
public:
    CFrameWorkSpaceHost(CMainFrame& frame, CQuorbit2000App& app, std::function<void(const QPoint&, QWidget*)> menu)
        : frame_(frame), app_(app), menu_(std::move(menu))
    {
    }
    uikit::DocTemplate* GetDocTemplate(unsigned id) override { return app_.GetDocTemplate(id); }
    uikit::Document* OpenDocumentFile(const std::string& path) override { return app_.OpenDocumentFile(path); }
    // The exerciser and protocol checker documents of later parts of the
    // program: until they exist, New and the workspace file make none.
    uikit::Document* NewDocument(unsigned templateId) override
    {
        return app_.IsPlaceholderType(templateId) ? nullptr : IWorkSpaceHost::NewDocument(templateId);
    }
    bool IsExerciserEnabled() override { return frame_.IsExerciserEnabled(1); }
    bool HasExerciserDocument() override { return frame_.GetDataConsumer(1) != nullptr; }
    int GetBusType() override
    {
        HwInfo_T record{};
        return frame_.GetConnectionState() == 1 ? frame_.GetHwInfo(record).busType : 0;
    }
    void ShowFileNewSheet(int startPage) override { ::ShowFileNewSheet(app_, startPage); }
    void PromptOpenFile(unsigned first, unsigned second) override { app_.PromptOpenFile(first, second); }
    void OpenWorkspaceCommand() override { frame_.OnOpenWorkspace(); }
    std::string GetDocumentsFolder() override { return app_.GetDocumentsFolder(true); }
    void WriteFileNameSetting(const std::string& name) override
    {
        app::CProfile().WriteString(workspace::CWorkSpace::kProfileSection, workspace::CWorkSpace::kProfileFileName, name);
    }
    QMdiArea* GetMdiArea() override { return frame_.MdiArea(); }
    void ShowContextMenu(const QPoint& pos, QWidget* owner) override { menu_(pos, owner); }
    bool GetDialogToolTips() override
    {
        int flag = 0;
        app_.GetDialogToolTips(flag);
        return flag != 0;
    }

private:
    CMainFrame& frame_;
    CQuorbit2000App& app_;
    std::function<void(const QPoint&, QWidget*)> menu_;
};

} // namespace

void CMainFrame::CreateWorkSpacePane(uikit::DockPane* pane)
{
    workSpaceHost_ = std::make_unique<CFrameWorkSpaceHost>(*this, app_, [this](const QPoint& pos, QWidget* owner) {
        const std::span<const res::MenuItem> menus = res::ContextMenu(res::IDR_WORKSPACE_CONTEXT_MENU);
        if (menus.empty())
            return;
        if (QMenu* menu = CreateContextMenu(menus[0].children, owner, workSpaceMenu_, QStringLiteral("PopupWorkSpace"))) {
            menu->popup(pos);
        }
    });
    workSpace_ = new workspace::CWorkSpace(*workSpaceHost_, pane);
    pane->setWindowIcon(workspace::FileTreeImage(workspace::kImageRoot));   // its icon while it floats
    statisticsRunWorkspace_ = std::make_unique<CStatisticsRunWorkspace>(*workSpace_);
    batRunWorkspace_ = std::make_unique<CBatRunWorkspace>(*workSpace_);
    pane->SetContent(workSpace_);
    // The bar widens to show a window title it is given (up to two fifths
    // of the frame: a saved trace's title carries its path); it never
    // narrows by itself.
    const auto fit = [this] {
        FitWorkSpacePane();
        QTimer::singleShot(0, this, [this] { FitWorkSpacePane(); });   // once the item's text is in
    };
    QAbstractItemModel* model = workSpace_->GetFileTree()->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, fit);
    connect(model, &QAbstractItemModel::dataChanged, this, fit);
    connect(workSpace_->GetFileTree(), &QTreeView::expanded, this, fit);
    workSpace_->UpdateFolderAvailability();   // no board yet: no exerciser
}

void CMainFrame::FitWorkSpacePane()
{
    uikit::DockPane* pane = FindDockPane(res::ID_VIEW_WORKSPACE);
    if (!workSpace_ || !pane || !pane->isVisible() || pane->isFloating())
        return;
    workspace::CFileTree* tree = workSpace_->GetFileTree();
    const int needed = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0);
    const int shown = tree->viewport()->width();
    if (needed <= shown)
        return;
    const int wanted = std::min(pane->width() + needed - shown + 4, std::max(pane->width(), width() * 2 / 5));
    if (wanted <= pane->width())
        return;
    const QSize before = MdiArea()->viewport()->size();
    const QSize after(before.width() - (wanted - pane->width()), before.height());
    resizeDocks({pane}, {wanted}, Qt::Horizontal);
    if (layout()) layout()->activate();   // the new width at once, not at the next layout pass
    // Document windows at the size the area gave them take the narrower
    // area's size; a window the user sized keeps its own.
    const QSize was = CascadeRect(before, CascadeSpacing(), 0).size();
    const QSize now = CascadeRect(after, CascadeSpacing(), 0).size();
    for (QMdiSubWindow* window : MdiArea()->subWindowList())
        if (!window->isMaximized() && !window->isMinimized() && window->size() == was)
            window->resize(now);
}

void CMainFrame::LoadStartupWorkspace()
{
    if (!workSpace_)
        return;
    const std::string held = app_.GetWorkspaceFileName();
    if (!held.empty())
        workSpace_->SetFileName(held, false);
    workSpace_->LoadWorkspace(true, false);
    workSpace_->LoadWorkspace(false, connectionState_ == 1);
}

void CMainFrame::OnOpenWorkspace()
{
    if (workSpace_)
        workSpace_->OnOpenWorkspace(true, connectionState_ == 1);
}

void CMainFrame::OnSaveWorkspaceAs()
{
    if (!workSpace_)
        return;
    const std::string previous = workSpace_->GetFileName();
    workSpace_->SetFileName({}, false);
    if (!workSpace_->SaveWorkspace(false))
        workSpace_->SetFileName(previous, false);
}

void CMainFrame::OnLoadPredefinedSetup()
{
    std::string programFolder = plat::ProgramFolder();
    if (programFolder.empty() || programFolder.back() != '/')
        programFolder += '/';
    HwInfo_T record{};
    const int busType = connectionState_ == 1 ? GetHwInfo(record).busType : 0;
    workspace::CPredefinedSetupDlg dialog(programFolder, busType, this);
    if (uikit::RunModal(dialog) != QDialog::Accepted)
        return;
    // No example in the folder: there is nothing to open.
    if (dialog.fileName.empty())
        return;
    const std::string path = dialog.folder + dialog.fileName;
    const std::string description = workspace::DescriptionPath(path);
    if (plat::FileExists(description)) {
        // The description stays visible in a text window.
        if (uikit::DocTemplate* notepad = app_.GetDocTemplate(res::IDR_NOTEPAD))
            notepad->OpenDocumentFile(description);
    }
    if (plat::EqualsNoCase(plat::ExtensionOf(path), ".wsp")) {
        if (!workSpace_)
            return;
        // The example's documents join the user's workspace, whose name stays.
        const std::string previous = workSpace_->GetFileName();
        app_.SetWorkspaceFileName(path);
        workSpace_->SetFileName(path, true);
        workSpace_->LoadWorkspace(true, false);
        app_.SetWorkspaceFileName(previous);
        workSpace_->SetFileName(previous, true);
    } else {
        app_.OpenDocumentFile(path);
    }
}

void CMainFrame::RegisterWorkspaceCommands()
{
    OnCommand(res::ID_FILE_OPEN_WORKSPACE, [this] { OnOpenWorkspace(); });
    OnCommand(res::ID_FILE_SAVE_WORKSPACE, [this] {
        if (workSpace_)
            workSpace_->SaveWorkspace(false);
    });
    OnCommand(res::ID_FILE_SAVE_WORKSPACE_AS, [this] { OnSaveWorkspaceAs(); });
    OnCommand(res::ID_FILE_CLOSE_WORKSPACE, [this] {
        if (workSpace_)
            workSpace_->CloseWorkspace();
    });
    OnCommand(res::ID_FILE_LOAD_PREDEFINED_SETUP, [this] { OnLoadPredefinedSetup(); });

    // The bar's own commands; the frame owns their enable state.
    using Bar = workspace::CWorkSpace;
    struct BarCommand {
        res::Id id;
        void (*run)(Bar&);
        bool (*disabled)(const Bar&);
    };
    const BarCommand commands[] = {
        {res::ID_WORKSPACE_NEW, [](Bar& w) { w.OnNewDocument(); }, [](const Bar& w) { return w.OnUpdateNewDocument(); }},
        {res::ID_WORKSPACE_OPEN, [](Bar& w) { w.OnOpenDocument(); }, [](const Bar& w) { return w.OnUpdateOpenDocument(); }},
        {res::ID_WORKSPACE_CLOSE_WINDOW, [](Bar& w) { w.OnCloseWindow(); },
         [](const Bar& w) { return w.SelectionHasNoWindow(); }},
        {res::ID_WORKSPACE_CLOSE_ALL_IN_FOLDER, [](Bar& w) { w.OnCloseAllInFolder(); },
         [](const Bar& w) { return w.SelectionIsNotFolder(); }},
        {res::ID_WORKSPACE_ENABLE_RUN, [](Bar& w) { w.OnEnableRun(); }, [](const Bar& w) { return w.OnUpdateEnableRun(); }},
    };
    for (const BarCommand& c : commands) {
        OnCommand(c.id, [this, run = c.run] {
            if (workSpace_)
                run(*workSpace_);
        });
        OnUpdate(c.id, [this, disabled = c.disabled](uikit::CmdUI& ui) { ui.Enable(workSpace_ && !disabled(*workSpace_)); });
    }
    OnCommand(res::ID_WORKSPACE_ACTIVATE, [this] {
        if (workSpace_)
            workSpace_->OnActivateWindow();
    });
    OnUpdate(res::ID_WORKSPACE_ACTIVATE,
             [this](uikit::CmdUI& ui) { ui.Enable(workSpace_ && !workSpace_->SelectionHasNoWindow()); });
}

// ---- The set-up a run uses ------------------------------------------------------

// With no set-up of the kind open, the selection dialog would offer nothing
// to choose: say what the run needs and offer a new set-up instead (the
// user fills it in and starts the run again). true when the dialog is not
// worth opening.
bool CMainFrame::OfferNewRunSetup(int folder)
{
    struct Offer {
        int folder;
        unsigned templateId;
        const char* caption;
        const char* text;
    };
    static constexpr Offer offers[] = {
        {workspace::kFolderStatisticsSetup, res::IDR_STATISTICS_SETUP, "Run Statistics",
         "No statistics setup is open. Running the statistics needs a statistics setup (File > New, "
         "Statistics Setup).\nDo you want to create a new statistics setup now?"},
        {workspace::kFolderProtocolChecker, res::IDR_PROTOCOL_CHECKER, "Run Protocol Checker",
         "No protocol checker setup is open. Running the protocol checker needs a protocol checker setup "
         "(File > New, Protocol Checker).\nDo you want to create a new protocol checker setup now?"},
    };
    const auto offer = std::find_if(std::begin(offers), std::end(offers), [folder](const Offer& o) { return o.folder == folder; });
    const QTreeWidgetItem* item = workSpace_ ? workSpace_->FolderItem(folder) : nullptr;
    if (offer == std::end(offers) || !item || item->childCount() > 0)
        return false;
    if (uikit::MessageBox(offer->text, offer->caption, uikit::MB_YESNO | uikit::MB_ICONQUESTION, this) != uikit::IDYES)
        return true;
    // The question's loop may have brought a board or a set-up of the kind:
    // a new document is still what the user asked for.
    if (uikit::DocTemplate* setups = app_.GetDocTemplate(offer->templateId); setups && !app_.IsPlaceholderType(offer->templateId))
        setups->OpenDocumentFile({});
    return true;
}

uikit::View* CMainFrame::ChooseRunView(int folder, int runType)
{
    if (!workSpace_)
        return nullptr;
    auto marked = [this, folder]() -> uikit::View* {
        if (folder == workspace::kFolderProtocolChecker) return workSpace_->GetRunEnabledBatDoc();
        return folder == workspace::kFolderAnalyzerSetup ? workSpace_->GetRunEnabledSetupDoc()
                                                         : workSpace_->GetRunEnabledStatisticsSetupDoc();
    };
    auto ask = [this, folder] {
        if (OfferNewRunSetup(folder))
            return false;
        if (folder == workspace::kFolderProtocolChecker) {
            workspace::CSelectBatRunDlg dialog(*workSpace_, this);
            return uikit::RunModal(dialog) == QDialog::Accepted;
        }
        workspace::CSelectTraceRunDlg dialog(*workSpace_, this);
        if (folder == workspace::kFolderStatisticsSetup)
            dialog.SetDocumentType(workspace::kStatisticsSetup, QStringLiteral("Statistics Setup"));
        return uikit::RunModal(dialog) == QDialog::Accepted;
    };
    const std::string kind = workspace::Folders()[static_cast<std::size_t>(folder)].text;
    switch (runType) {
    case 0:
        if (uikit::MdiChildFrame* child = ActiveChildFrame())
            if (workspace::CWorkSpace::KindOf(child) == kind) {
                uikit::View* view = workspace::CWorkSpace::FrameView(child);
                if (folder == workspace::kFolderAnalyzerSetup)
                    workSpace_->SetRunEnabledSetupDoc(view);
                else if (folder == workspace::kFolderProtocolChecker)
                    workSpace_->SetRunEnabledBatDoc(view);
                else
                    workSpace_->SetRunEnabledStatisticsSetupDoc(view);
            }
        [[fallthrough]];
    case 2:
        if (uikit::View* view = marked())
            return view;
        return ask() ? marked() : nullptr;
    case 1:
        return ask() ? marked() : nullptr;
    default:
        return nullptr;
    }
}
