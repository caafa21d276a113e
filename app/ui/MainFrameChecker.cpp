// The main frame's Run Protocol Checker step: the protocol checker setup
// to run, its bus checked against the board's, then its operating mode and
// check selection sent.
#include "app/ui/MainFrame.h"

#include "app/RunCommandRules.h"
#include "app/ui/Quorbit2000App.h"
#include "checker/protocol/ui/CBatDocument.h"
#include "checker/protocol/ui/CBatView.h"
#include "comm/DeviceCommands.h"
#include "panes/workspace/WorkspaceFolders.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "resources/ResourceIds.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MessageBox.h"

namespace {
constexpr const char* kRunCheckerCaption = "Run Protocol Checker";
} // namespace

pchk::CBatDocument* CMainFrame::ChooseRunProtocolCheckerDoc() {
    // By the workspace's run type: the active (else the marked) setup, the
    // one chosen in the selection dialog, or the marked one.
    if (workSpace_) {
        auto* view = dynamic_cast<pchk::CBatView*>(
            ChooseRunView(workspace::kFolderProtocolChecker, workSpace_->GetBatRunType()));
        return view ? view->GetBatDocument() : nullptr;
    }
    if (uikit::MdiChildFrame* child = ActiveChildFrame())
        if (auto* view = dynamic_cast<pchk::CBatView*>(child->GetActiveView())) return view->GetBatDocument();
    uikit::DocTemplate* setups = app_.GetDocTemplate(res::IDR_PROTOCOL_CHECKER);
    if (!setups) return nullptr;
    for (auto it = setups->Documents().rbegin(); it != setups->Documents().rend(); ++it)
        if (auto* doc = dynamic_cast<pchk::CBatDocument*>(it->get())) return doc;
    return nullptr;
}

int CMainFrame::RunProtocolChecker() {
    pchk::CBatDocument* doc = ChooseRunProtocolCheckerDoc();
    if (!doc) return 0;
    pchk::CBatDoc& setup = doc->Setup();
    if (!app::BusModeAgrees(hwInfo_.busType, setup.GetBusMode())) {
        uikit::MessageBox("The selected protocol checker setup is not compatible with the current bus!", kRunCheckerCaption,
                          uikit::MB_ICONINFORMATION, this);
        return 0;
    }
    const std::vector<std::uint8_t> selection = setup.GetRuleMaskBuffer();
    if (selection.size() < 2) return 0;
    SetDataConsumer(pchk::kBatConsumerSlot, &setup);
    setup.ClearViolations();
    doc->uikit::Document::SetModifiedFlag(true);
    doc->uikit::Document::UpdateAllViews();
    const std::uint32_t mode = setup.GetOperatingMode();
    SendDeviceCommand(HOST_CMD_PCHK_SETUP, &mode, sizeof mode);
    SendDeviceCommand(HOST_CMD_PCHK_SELECT, selection.data(), static_cast<std::uint32_t>(selection.size()));
    return 1;
}
