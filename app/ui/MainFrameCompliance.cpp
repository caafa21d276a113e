// The main frame's side of an open compliance test sheet: the sheet sits in
// consumer slot 8 and takes the frame's calls through its host interface.
#include "app/ui/MainFrame.h"

#include "checker/compliance/IComplianceHost.h"
#include "comm/DeviceMessageConsumer.h"

compliance::IComplianceHost* CMainFrame::GetComplianceTestSheet() const {
    return dynamic_cast<compliance::IComplianceHost*>(GetDataConsumer(8));
}

void CMainFrame::NotifyComplianceSheetConnection() {
    if (compliance::IComplianceHost* sheet = GetComplianceTestSheet()) sheet->OnConnectionChanged(connectionState_);
}
