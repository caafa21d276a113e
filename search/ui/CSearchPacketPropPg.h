#pragma once
// The "Packets" page of the search sheet: the packet-type search page as a
// property page. It shares the direction and wrap choices with the sheet's
// other page when the user switches pages.

#include "search/ui/CSearchPacketTypePage.h"
#include "uikit/PropertyPage.h"

class CSearchPacketPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    CSearchPacketPropPg(CSearchSetup* setup, const CSearchPacketTypePage::Trace* trace, bool packetSupported,
                        QWidget* parent = nullptr);

    CSearchPacketTypePage* TypePage() const { return page_; }
    const std::string& TitleText() const { return page_->GetTitle(); }

    void OnSetActive() override;
    bool OnKillActive() override;

signals:
    void Activated();

private:
    CSearchPacketTypePage* page_;
};
