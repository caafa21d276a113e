/*
 * Joins the packet event editor to the statistics events page, which supplies the events and the
 * model and takes back the modified mark and the call to refill the counter pages.
 */
#include "statistics/ui/CStatisticsPacketCtrl.h"

#include "platform/Text.h"
#include "statistics/ui/CStatisticsEventView.h"

// The page must not be null: its events and index are read before the body runs.
CStatisticsPacketCtrl::CStatisticsPacketCtrl(CStatisticsEventView* page, QWidget* parent)
    : CEventPacketCtrl(nullptr, page->Events(), nullptr, page->GetSubSetupIndex(), parent), page_(page)
{
    // The hook holds the bare page pointer, so the page has to outlive this editor.
    SetModifiedHook([page] { page->SetModified(); });
}

const CModelDefinition* CStatisticsPacketCtrl::Model() const { return page_ ? page_->Model() : nullptr; }

void CStatisticsPacketCtrl::OnEventsChanged()
{
    if (page_)
        page_->RefreshCounterPages();
}

std::string CStatisticsPacketCtrl::EventInUseMessage(const std::string& name) const
{
    return plat::Format("Cannot delete event %s because it is used by the counter event expressions!", name.c_str());
}
