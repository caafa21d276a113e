/*
 * Sets up the shared carrier page with five functions and the low frequency check, but without
 * clock groups.
 */
#include "comm/ui/HWOptionCarrierPropPg.h"

CHWOptionCarrierPropPg::CHWOptionCarrierPropPg(QWidget* parent)
    : CHWOptionCarrierPageBase(QStringLiteral("Exerciser Function / Bus Mode"),
                               {5, {"PCI &33MHz", "PCI &66MHz", "PCI-&X 66MHz", "PCI-X &133MHz"}, "Bus Mode", true, false}, parent) {
    setObjectName(QStringLiteral("HWOptionCarrierPropPg"));
}
