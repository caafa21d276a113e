/*
 * Builds the page with the unit choice and copies it between unitsChoice and the radio buttons,
 * with Fill before the sheet is shown and Collect after it.
 */
#include "statistics/ui/CStatisticsSetupOptionsVMETransferRatePropPg.h"

#include <QVBoxLayout>

CStatisticsSetupOptionsVMETransferRatePropPg::CStatisticsSetupOptionsVMETransferRatePropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Bus Transfer Rate"), parent)
{
    auto* layout = new QVBoxLayout(this);
    units_ = stats_ui::AddRadioGroup(this, layout, QStringLiteral("Units"), QStringLiteral("Units to Count"),
                                     {"M&Bytes/s", "M&Transfers/s"});
    layout->addStretch(1);
}

void CStatisticsSetupOptionsVMETransferRatePropPg::Fill()
{
    filled_ = true;
    stats_ui::CheckRadio(units_, unitsChoice);
}

void CStatisticsSetupOptionsVMETransferRatePropPg::Collect()
{
    // A page that was never filled must not overwrite the caller's value.
    if (filled_)
        unitsChoice = stats_ui::CheckedRadio(units_);
}
