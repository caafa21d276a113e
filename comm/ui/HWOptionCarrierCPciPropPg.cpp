/*
 * Sets up the shared carrier page with four functions, five bus modes, the low frequency check and
 * the clock groups.
 */
#include "comm/ui/HWOptionCarrierCPciPropPg.h"

CHWOptionCarrierCPciPropPg::CHWOptionCarrierCPciPropPg(QWidget* parent)
    : CHWOptionCarrierPageBase(QStringLiteral("Exerciser Function / Bus Mode"),
                               {4, {"PCI &33MHz", "PCI &66MHz", "PCI-&X 66MHz", "PCI-X 1&00MHz", "PCI-X &133MHz"}, "Bus Mode", true, true}, parent) {
    setObjectName(QStringLiteral("HWOptionCarrierCPciPropPg"));
}
