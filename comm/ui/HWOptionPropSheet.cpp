/*
 * Builds the Hardware Options sheet from a list of page kinds and runs it modally. The constructor
 * creates the sheet's own pages, AddPages gives tabs to the listed ones, and the others stay
 * without a tab until the sheet is destroyed. The link page comes from the caller. AddToolTips has
 * to follow AddPages, because it looks only at pages already in the sheet.
 */
#include "comm/ui/HWOptionPropSheet.h"

#include <QLayout>
#include <QTabWidget>

#include "comm/ui/DialogSettings.h"
#include "comm/ui/HWOptionCarrierCPciPropPg.h"
#include "comm/ui/HWOptionCarrierHostNullSlotPropPg.h"
#include "comm/ui/HWOptionCarrierNullSlotPropPg.h"
#include "comm/ui/HWOptionCarrierPropPg.h"
#include "comm/ui/HWOptionNetworkConnectionPropPg.h"
#include "comm/ui/HWOptionTriggerPropPg.h"
#include "comm/ui/HWOptionsLedDisplay.h"
#include "platform/SettingsStore.h"
#include "uikit/ModalDialog.h"

// The pages are created without a Qt parent, so the unique_ptr members own them from the start.
CHWOptionPropSheet::CHWOptionPropSheet(QWidget* parent)
    : uikit::PropertySheet(QStringLiteral("Hardware Options"), parent),
      carrier_(std::make_unique<CHWOptionCarrierPropPg>()),
      cpci_(std::make_unique<CHWOptionCarrierCPciPropPg>()),
      nullSlot_(std::make_unique<CHWOptionCarrierNullSlotPropPg>()),
      hostNullSlot_(std::make_unique<CHWOptionCarrierHostNullSlotPropPg>()),
      trigger_(std::make_unique<CHWOptionTriggerPropPg>()),
      network_(std::make_unique<CHWOptionNetworkConnectionPropPg>()),
      led_(std::make_unique<CHWOptionsLedDisplay>()) {
    setObjectName(QStringLiteral("HWOptionPropSheet"));
    // Every page's tab in view: the sheet is as wide as its tab row.
    if (auto* tabs = findChild<QTabWidget*>()) {
        // Without scroll buttons the tab row cannot hide tabs to save width, and without eliding
        // it keeps the full titles.
        tabs->setUsesScrollButtons(false);
        tabs->setElideMode(Qt::ElideNone);
    }
    // Makes the layout's minimum size the sheet's own minimum, so the user cannot shrink it below
    // the tab row.
    if (layout()) layout()->setSizeConstraint(QLayout::SetMinimumSize);
    SetStateKey(plat::SettingsStore::User(), commui::DialogSettingsKey(kSettingsSection));
}

// This body runs before the members and the base class are destroyed, so the pages have no parent
// by the time the unique_ptrs delete theirs, and the link page lives on for its owner. Counting
// down keeps the remaining indexes valid even if detaching a page shortens the list.
CHWOptionPropSheet::~CHWOptionPropSheet() {
    // The tab widget must not delete the pages: the sheet and the frame own them.
    for (int i = PageCount() - 1; i >= 0; --i) Page(i)->setParent(nullptr);
}

void CHWOptionPropSheet::AddPages(const std::vector<hwoptions::Page>& pages, uikit::PropertyPage* linkPage) {
    using hwoptions::Page;
    // Pages are added in the order of the list. The switch has no default, so compilers that check
    // enum switches can point out a new Page value without a case.
    for (Page p : pages) {
        switch (p) {
        case Page::Carrier: AddPage(carrier_.get()); break;
        case Page::CarrierCPci: AddPage(cpci_.get()); break;
        case Page::NullSlot: AddPage(nullSlot_.get()); break;
        case Page::HostNullSlot: AddPage(hostNullSlot_.get()); break;
        case Page::Link:
            // Without a link page from the caller, this entry is skipped and the rest still get
            // their tabs.
            if (linkPage) AddPage(linkPage);
            break;
        case Page::Trigger: AddPage(trigger_.get()); break;
        case Page::Network: AddPage(network_.get()); break;
        case Page::Led: AddPage(led_.get()); break;
        }
    }
}

// Finds the controls by object name, so a control renamed in its page loses its tip without an
// error. Names of controls whose pages were not added simply match nothing.
void CHWOptionPropSheet::AddToolTips() {
    struct Tip { const char* name; const char* text; };
    static constexpr Tip kTips[] = {
        {"FunctionGroup", "The exerciser function the instrument loads"},
        {"BusModeGroup", "The bus mode the exerciser runs in"},
        {"LowFrequency", "Load the exerciser image for bus clocks below 30 MHz"},
        {"ClockGroup", "The PCI clock the instrument drives as system controller"},
        {"PreventBridge", "Keep the host from configuring the bridge"},
        {"HostBusModeGroup", "The bus mode of the host side"},
        {"SourceGroup", "The module that drives the trigger output"},
        {"PolarityGroup", "The active level of the trigger output"},
        {"AddressingGroup", "How the instrument gets its IP address"},
        {"Apipa", "Fall back to a private address when no DHCP server answers"},
        {"LinkSpeed", "The Ethernet link speed and duplex"},
        {"Port", "The TCP port the instrument listens on"},
        {"ViewDhcp", "The addresses the DHCP server leased"},
    };
    // findChildren also goes into nested widgets, so controls inside group boxes are reached too.
    for (int i = 0; i < PageCount(); ++i)
        for (QWidget* w : Page(i)->findChildren<QWidget*>())
            for (const Tip& t : kTips)
                if (w->objectName() == QLatin1String(t.name)) w->setToolTip(QString::fromUtf8(t.text));
}

// Calls neither Fill nor Collect itself, and hands back the result of RunModal unchanged.
int CHWOptionPropSheet::DoModal() { return uikit::RunModal(*this); }
