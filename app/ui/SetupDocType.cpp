#include "app/ui/SetupDocType.h"

#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"
#include "panes/ui/CFieldPropertiesDlg.h"
#include "panes/ui/CInsertFieldColumnDlg.h"
#include "panes/workspace/WorkspaceFolders.h"
#include "panes/workspace/ui/CFileTree.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "resources/ResourceIds.h"
#include "setup/ui/CEventGrid.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "setup/ui/SetupDocHost.h"
#include "uikit/DocTemplate.h"
#include "uikit/ModalDialog.h"

namespace {

// Insert Field(s) of the event grid: the insert field column dialog over
// the setup's fields.
bool RunInsertFieldsDialog(QWidget* parent, const CFieldDefinitionArray& all, const CFieldDefinitionArray& shown,
                           int& insertMode, int& hideInserted, CFieldDefinitionArray& chosen)
{
    CInsertFieldColumnDlg dialog(parent, panes::FieldNameSource::Setup, {}, all, shown, insertMode, hideInserted);
    if (uikit::RunModal(dialog) != QDialog::Accepted)
        return false;
    chosen = dialog.GetSelectedFields();
    return !chosen.empty();
}

// Field Properties of the event grid and the packet event editor: the
// field properties dialog from the field's choice, the answer back there.
bool RunFieldPropertiesDialog(QWidget* parent, setup::FieldPropertiesChoice& choice)
{
    CFieldPropertiesDlg dialog(parent);
    dialog.description = choice.description;
    dialog.values = {choice.range, choice.negate, choice.wide, choice.dwordIndex, choice.sequenceIndex};
    dialog.options.hideRange = choice.hideRange;
    dialog.options.notNeedsRange = choice.notNeedsRange;
    dialog.options.hide64Bit = choice.hide64Bit;
    dialog.options.hideGroups = choice.hideGroups;
    if (uikit::RunModal(dialog) != QDialog::Accepted)
        return false;
    choice.range = dialog.values.range;
    choice.negate = dialog.values.negate;
    choice.wide = dialog.values.wide;
    choice.dwordIndex = dialog.values.dwordIndex;
    choice.sequenceIndex = dialog.values.sequenceIndex;
    return true;
}

// The main frame and the application as the setup documents see them. The
// frame is looked up on every call: documents may outlive a frame in tests.
class CFrameSetupDocHost : public ISetupDocHost {
public:
    static CMainFrame* Frame()
    {
        CQuorbit2000App* app = CQuorbit2000App::Get();
        return app ? app->GetMainFrame() : nullptr;
    }
    HwInfo_T GetHwInfo() const override
    {
        HwInfo_T record = MakeInitialHwInfo();
        if (CMainFrame* f = Frame())
            f->GetHwInfo(record);
        return record;
    }
    void SetAnalyzerState(int state) override
    {
        if (CMainFrame* f = Frame())
            f->SetAnalyzerState(state);
    }
    void StampRun(unsigned stamps, std::int64_t calendarTime) override
    {
        CMainFrame* f = Frame();
        if (!f)
            return;
        if (stamps & 1u) {
            f->SetCaptureStartTime(calendarTime);
            f->StampCaptureStart();
        }
        if (stamps & 2u) {
            f->SetCaptureTriggerTime(calendarTime);
            f->StampCaptureTrigger();
        }
        if (stamps & 4u) {
            f->SetCaptureStopTime(calendarTime);
            f->StampCaptureStop();
        }
    }
    void AddStatusLog(int kind, const std::string& text) override
    {
        if (CMainFrame* f = Frame())
            f->AddStatusLog(kind, text);
    }
    void SetCurrentStatus(int instrument, int kind, const std::string& text) override
    {
        if (CMainFrame* f = Frame())
            f->SetCurrentStatus(instrument, kind, text);
    }
    void SetStatusBitmap(int index, unsigned bitmap) override
    {
        if (CMainFrame* f = Frame())
            f->SetStatusBitmap(index, bitmap);
    }
    void SetStatusPaneColor(int pane, unsigned value, int kind) override
    {
        if (CMainFrame* f = Frame())
            f->SetStatusPaneColor(pane, value, kind);
    }
    void ShowTrace() override
    {
        if (CMainFrame* f = Frame())
            f->OnShowTrace();
    }
    void SetStatisticsState(int state) override
    {
        if (CMainFrame* f = Frame())
            f->SetStatisticsState(state);
    }
    void ShowStatistics() override
    {
        if (CMainFrame* f = Frame())
            f->OnShowStatistics();
    }
    // Link-state replies are not announced during a run start yet, so there
    // is no watch to clear.
    void SetLinkWatch(bool) override {}
    IDeviceMessageConsumer* GetDataConsumer(int slot) const override
    {
        CMainFrame* f = Frame();
        return f ? f->GetDataConsumer(slot) : nullptr;
    }
    void SetDataConsumer(int slot, IDeviceMessageConsumer* consumer) override
    {
        if (CMainFrame* f = Frame())
            f->SetDataConsumer(slot, consumer);
    }
    // The workspace keeps the trace run type and marks the setup a run uses.
    static workspace::CWorkSpace* Bar()
    {
        CMainFrame* f = Frame();
        return f ? f->GetWorkSpaceBar() : nullptr;
    }
    int GetTraceRunType() const override
    {
        workspace::CWorkSpace* bar = Bar();
        return bar ? bar->GetTraceRunType() : ISetupDocHost::GetTraceRunType();
    }
    void SetTraceRunType(int type) override
    {
        workspace::CWorkSpace* bar = Bar();
        if (!bar)
            ISetupDocHost::SetTraceRunType(type);
        else if (bar->GetTraceRunType() != type)
            bar->SetTraceRunType(type);
    }
    std::vector<SetupRunEntry> GetRunSetups() const override
    {
        workspace::CWorkSpace* bar = Bar();
        if (!bar)
            return ISetupDocHost::GetRunSetups();
        std::vector<SetupRunEntry> entries;
        for (const workspace::WindowItem& w : bar->Items().Folder(workspace::kFolderAnalyzerSetup).windows)
            entries.push_back({w.text, workspace::IsRunImage(w.image)});
        return entries;
    }
    // The page's choice in list order: the n-th entry is the n-th window of the folder.
    void SetRunSetups(const std::vector<SetupRunEntry>& setups) override
    {
        workspace::CWorkSpace* bar = Bar();
        if (!bar) {
            ISetupDocHost::SetRunSetups(setups);
            return;
        }
        const auto windows = bar->Items().Folder(workspace::kFolderAnalyzerSetup).windows;
        for (std::size_t n = 0; n < setups.size() && n < windows.size(); ++n)
            if (setups[n].selected && !workspace::IsRunImage(windows[n].image))
                bar->SetRunEnabledSetupDoc(workspace::CWorkSpace::FrameView(
                    static_cast<const uikit::MdiChildFrame*>(windows[n].frame)));
    }
    const CAddrMnemonicArray* GetAddrMnemonics() const override
    {
        CMainFrame* f = Frame();
        return f ? &f->GetAddrMnemonics() : nullptr;
    }
    std::string GetTemplatesFolder() const override
    {
        CQuorbit2000App* app = CQuorbit2000App::Get();
        return app ? app->GetTemplatesFolder(true) : std::string();
    }
    std::string GetDocumentsFolder() const override
    {
        CQuorbit2000App* app = CQuorbit2000App::Get();
        return app ? app->GetDocumentsFolder(true) : std::string();
    }
};

} // namespace

std::unique_ptr<uikit::DocTemplate> MakeSetupDocTemplate()
{
    static CFrameSetupDocHost host;
    ISetupDocHost::Install(&host);
    CEventGrid::SetInsertFieldsDialog(&RunInsertFieldsDialog);
    CEventGrid::SetFieldPropertiesDialog(&RunFieldPropertiesDialog);
    return std::make_unique<uikit::DocTemplate>(
        res::IDR_SETUP, [] { return std::make_unique<CSetupDoc>(); },
        [](uikit::Document* doc) -> uikit::View* { return new CSetupView(doc); });
}

void OpenBoardStartDocument(CQuorbit2000App& app, const HwInfo_T& record)
{
    if (record.capabilityFlags & kHwCapHostExerciser)
        return;   // the host exerciser's own document comes with the exerciser window
    if (const app::CQuorbitCommandLineInfo* cmd = app.CommandLine()) {
        if (cmd->m_nShellCommand == app::CCommandLineInfo::FileOpen ||
            cmd->m_nShellCommand == app::CCommandLineInfo::FileDDE || cmd->m_bRunEmbedded || cmd->m_bRunAutomated)
            return;
    }
    if (uikit::DocTemplate* t = app.GetDocTemplate(res::IDR_SETUP))
        t->OpenDocumentFile({});
}
