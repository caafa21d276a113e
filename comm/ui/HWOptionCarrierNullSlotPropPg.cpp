/*
 * Sets up the shared carrier page with four functions, four bus modes and the clock groups,
 * without the low frequency check.
 */
#include "comm/ui/HWOptionCarrierNullSlotPropPg.h"

CHWOptionCarrierNullSlotPropPg::CHWOptionCarrierNullSlotPropPg(QWidget* parent)
    : CHWOptionCarrierPageBase(QStringLiteral("Exerciser Function / Test Bus Mode"),
                               {4, {"PCI &33MHz", "PCI &66MHz", "PCI-&X 66MHz", "PCI-X &133MHz"}, "Test Bus Mode", false, true}, parent) {
    setObjectName(QStringLiteral("HWOptionCarrierNullSlotPropPg"));
}
