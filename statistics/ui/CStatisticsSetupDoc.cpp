#include "statistics/ui/CStatisticsSetupDoc.h"

#include "comm/Message.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "setup/analyzer/SetupBusType.h"
#include "setup/analyzer/SetupFileError.h"
#include "setup/ui/SetupDocHost.h"
#include "setup/ui/SetupDocumentFile.h"
#include "statistics/model/StatisticsRunState.h"
#include "statistics/model/StatisticsSetupFile.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "uikit/MessageBox.h"
#include "uikit/MdiFrame.h"
#include "uikit/WinApp.h"

#include <QWidget>

namespace {

QWidget* StatisticsDocParent()
{
    return uikit::WinApp::Instance() ? uikit::WinApp::Instance()->MainWindow() : nullptr;
}

} // namespace

CStatisticsSetupDoc::CStatisticsSetupDoc() = default;

CStatisticsSetupDoc::~CStatisticsSetupDoc()
{
    if (ISetupDocHost* host = ISetupDocHost::Get(); host && host->GetDataConsumer(kConsumerSlot) == this)
        host->SetDataConsumer(kConsumerSlot, nullptr);
}

CStatisticsSetupView* CStatisticsSetupDoc::GetSetupView() const
{
    for (uikit::View* v : Views())
        if (auto* view = dynamic_cast<CStatisticsSetupView*>(v))
            return view;
    return nullptr;
}

bool CStatisticsSetupDoc::OnNewDocument()
{
    if (!CQuorbitDocument::OnNewDocument())
        return false;
    ISetupDocHost* host = ISetupDocHost::Get();
    if (!host)
        return false;
    const HwInfo_T record = host->GetHwInfo();
    // The statistics setup's bus model ids are the analyzer setup's bus types.
    const std::optional<setup::SetupBusType> bus = setup::SetupBusTypeFromBoard(record.busType);
    if (!bus)
        return false;
    CStatisticsSetup fresh;
    fresh.InitForBus(static_cast<int>(*bus), record.capabilityFlags);
    if (fresh.GetSubSetupCount() == 0)
        return false;
    setup_.Swap(fresh);
    viewState_ = CStatisticsViewState();
    return true;
}

bool CStatisticsSetupDoc::OnOpenDocument(const std::string& path)
{
    if (!setupdoc::OpenDocumentFile(path, StatisticsDocParent(), [this](plat::Archive& ar) { Serialize(ar); }))
        return false;
    SetModifiedFlag(false);
    return true;
}

void CStatisticsSetupDoc::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        CStatisticsViewState view = viewState_;
        if (CStatisticsSetupView* v = GetSetupView())
            view = v->GetViewState();
        stats::StoreSetupFile(ar, setup_, view);
        return;
    }
    // Read into copies: a file refused at any point leaves the document as it was.
    CStatisticsSetup loaded;
    CStatisticsViewState view;
    stats::LoadSetupFile(ar, loaded, view);
    setup_.Swap(loaded);
    viewState_ = view;
}

bool CStatisticsSetupDoc::SerializeTemplate(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        stats::StoreTemplateFile(ar, setup_);
        return true;
    }
    try {
        stats::LoadTemplateFile(ar, setup_);
    } catch (const setup::SetupFileError& e) {
        uikit::MessageBox(e.what(), {}, uikit::MB_ICONERROR, StatisticsDocParent());
        return false;
    }
    return true;
}

bool CStatisticsSetupDoc::OnDeviceMessage(CMessage* message)
{
    if (!message || message->GetCommand() != kRunStatusCommand)
        return false;
    const std::optional<std::uint32_t> state =
        stats::StatisticsStateFromPayload(message->GetPayload(), message->GetPayloadLength());
    if (!state)
        return false;
    const stats::StatisticsRunState status = stats::DescribeStatisticsState(*state);
    if (ISetupDocHost* host = ISetupDocHost::Get()) {
        const int kind = status.error ? 2 : 0;
        host->SetStatisticsState(static_cast<int>(*state));
        host->AddStatusLog(kind, status.logText);
        host->SetStatusBitmap(1, status.bitmap);
        host->SetCurrentStatus(1, kind, status.statusText);
        if (status.showCharts)
            host->ShowStatistics();
    }
    delete message;
    return true;
}
