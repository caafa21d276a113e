// The "Packets" page of the search sheet.

#include "search/ui/CSearchPacketPropPg.h"

#include <QVBoxLayout>

// Hosts the packet-type page, without margins, as the whole content of a property page; activation
// is only signalled outward, while deactivation is handed to the inner page.
CSearchPacketPropPg::CSearchPacketPropPg(CSearchSetup* setup, const CSearchPacketTypePage::Trace* trace,
                                         bool packetSupported, QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Packets"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = new CSearchPacketTypePage(setup, trace, packetSupported, this);
    layout->addWidget(page_);
}

void CSearchPacketPropPg::OnSetActive()
{
    emit Activated();
}

bool CSearchPacketPropPg::OnKillActive()
{
    // The answer is true whatever happens here, so this page never blocks leaving it.
    page_->OnKillActive();
    return true;
}
