#pragma once
// "Hardware Options": the pages a board gets, in their order. The pages are
// data holders that the main frame fills before the run and reads after it;
// the link page (the analyzer setup's) is the frame's and only shown here.

#include "comm/HwOptionsRules.h"
#include "uikit/PropertySheet.h"

#include <memory>
#include <vector>

class CHWOptionCarrierPropPg;
class CHWOptionCarrierCPciPropPg;
class CHWOptionCarrierNullSlotPropPg;
class CHWOptionCarrierHostNullSlotPropPg;
class CHWOptionTriggerPropPg;
class CHWOptionNetworkConnectionPropPg;
class CHWOptionsLedDisplay;

class CHWOptionPropSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    static constexpr const char* kSettingsSection = "HWOptionsPropertySheet";

    explicit CHWOptionPropSheet(QWidget* parent = nullptr);
    ~CHWOptionPropSheet() override;

    // Adds the pages in the order given; linkPage stands for Page::Link.
    void AddPages(const std::vector<hwoptions::Page>& pages, uikit::PropertyPage* linkPage);
    // With the dialog tooltip option on: tooltips on the pages' main controls.
    void AddToolTips();
    int DoModal();

    CHWOptionCarrierPropPg& CarrierPage() const { return *carrier_; }
    CHWOptionCarrierCPciPropPg& CPciPage() const { return *cpci_; }
    CHWOptionCarrierNullSlotPropPg& NullSlotPage() const { return *nullSlot_; }
    CHWOptionCarrierHostNullSlotPropPg& HostNullSlotPage() const { return *hostNullSlot_; }
    CHWOptionTriggerPropPg& TriggerPage() const { return *trigger_; }
    CHWOptionNetworkConnectionPropPg& NetworkPage() const { return *network_; }
    CHWOptionsLedDisplay& LedPage() const { return *led_; }

private:
    std::unique_ptr<CHWOptionCarrierPropPg> carrier_;
    std::unique_ptr<CHWOptionCarrierCPciPropPg> cpci_;
    std::unique_ptr<CHWOptionCarrierNullSlotPropPg> nullSlot_;
    std::unique_ptr<CHWOptionCarrierHostNullSlotPropPg> hostNullSlot_;
    std::unique_ptr<CHWOptionTriggerPropPg> trigger_;
    std::unique_ptr<CHWOptionNetworkConnectionPropPg> network_;
    std::unique_ptr<CHWOptionsLedDisplay> led_;
};
