/*
 * Carries a statistics setup between its file, its window and the device. Creating, reading and
 * writing are handed to shared setup document helpers, which get the setup, the view state and the
 * statistics store and load functions. Run state replies are decoded here and passed to the host
 * as a state number, a log line, a bitmap and a status text.
 */
#include "statistics/ui/CStatisticsSetupDoc.h"

#include "comm/Message.h"
#include "platform/Archive.h"
#include "setup/ui/SetupDocHost.h"
#include "setup/ui/SetupDocumentFile.h"
#include "statistics/model/StatisticsRunState.h"
#include "statistics/model/StatisticsSetupFile.h"
#include "statistics/ui/CStatisticsSetupView.h"

CStatisticsSetupDoc::CStatisticsSetupDoc() = default;

CStatisticsSetupDoc::~CStatisticsSetupDoc() { setupdoc::ReleaseConsumerSlot(kConsumerSlot, this); }

CStatisticsSetupView* CStatisticsSetupDoc::GetSetupView() const
{
    // The first setup view wins; with no such view the result is null, and Serialize passes that
    // null on.
    for (uikit::View* v : Views())
        if (auto* view = dynamic_cast<CStatisticsSetupView*>(v))
            return view;
    return nullptr;
}

bool CStatisticsSetupDoc::OnNewDocument()
{
    // The base goes first, and a failure in either step leaves the view state untouched.
    if (!CQuorbitDocument::OnNewDocument() || !setupdoc::NewSetupForBoard(setup_))
        return false;
    viewState_ = CStatisticsViewState();
    return true;
}

bool CStatisticsSetupDoc::OnOpenDocument(const std::string& path) { return setupdoc::OpenDocument(*this, path); }

void CStatisticsSetupDoc::Serialize(plat::Archive& ar)
{
    setupdoc::SerializeSetupFile(ar, setup_, viewState_, GetSetupView(), &stats::StoreSetupFile, &stats::LoadSetupFile);
}

bool CStatisticsSetupDoc::SerializeTemplate(plat::Archive& ar)
{
    return setupdoc::SerializeTemplateFile(ar, [this](plat::Archive& a) { stats::StoreTemplateFile(a, setup_); },
                                           [this](plat::Archive& a) { stats::LoadTemplateFile(a, setup_); });
}

bool CStatisticsSetupDoc::OnDeviceMessage(CMessage* message)
{
    // False leaves the message with the caller; true means it was deleted here and must not be
    // used again.
    if (!message || message->GetCommand() != kRunStatusCommand)
        return false;
    const std::optional<std::uint32_t> state =
        stats::StatisticsStateFromPayload(message->GetPayload(), message->GetPayloadLength());
    if (!state)
        return false;
    const stats::StatisticsRunState status = stats::DescribeStatisticsState(*state);
    // Without a host nothing is shown, but the message still counts as taken and is deleted.
    if (ISetupDocHost* host = ISetupDocHost::Get()) {
        const int kind = status.error ? 2 : 0;
        host->SetStatisticsState(static_cast<int>(*state));
        host->AddStatusLog(kind, status.logText);
        host->SetStatusBitmap(1, status.bitmap);
        host->SetCurrentStatus(1, kind, status.statusText);
        // Comes last, when the host already has the new state.
        if (status.showCharts)
            host->ShowStatistics();
    }
    delete message;
    return true;
}
