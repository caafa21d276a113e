/*
 * Builds the page with the unit choice and the two grant choices, and copies them between the
 * public fields and the radio groups. The owner sets the three choices and showGntb, calls Fill,
 * and reads the choices back after Collect.
 */
#include "statistics/ui/CStatisticsSetupOptionsPCITransferRatePropPg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QVBoxLayout>

CStatisticsSetupOptionsPCITransferRatePropPg::CStatisticsSetupOptionsPCITransferRatePropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Bus Transfer Rate"), parent)
{
    auto* layout = new QVBoxLayout(this);
    units_ = stats_ui::AddRadioGroup(this, layout, QStringLiteral("Units"), QStringLiteral("Units to Count"),
                                     {"M&Bytes/s", "M&Transfers/s"});
    // Both grant groups number their buttons alike: 0 is the external input (1 here, 3 for Grant
    // 1), 1 is GNT# and 2 is GNTB#.
    grant0_ = stats_ui::AddRadioGroup(this, layout, QStringLiteral("Grant0"),
                                      QStringLiteral("Grant to use for Grant 0 Counter"),
                                      {"External Input &1", "&Halvarex GNT#", "H&alvarex GNTB#"});
    grant1_ = stats_ui::AddRadioGroup(this, layout, QStringLiteral("Grant1"),
                                      QStringLiteral("Grant to use for Grant 1 Counter"),
                                      {"External Input &3", "Ha&lvarex GNT#", "Hal&varex GNTB#"});
    layout->addStretch(1);
}

void CStatisticsSetupOptionsPCITransferRatePropPg::Fill()
{
    filled_ = true;
    // Hiding the third button leaves the numbers of the other two unchanged, so the choices 0 and
    // 1 mean the same with or without it.
    grant0_.buttons->button(2)->setVisible(showGntb);
    grant1_.buttons->button(2)->setVisible(showGntb);
    stats_ui::CheckRadio(units_, unitsChoice);
    stats_ui::CheckRadio(grant0_, grant0Choice);
    stats_ui::CheckRadio(grant1_, grant1Choice);
}

void CStatisticsSetupOptionsPCITransferRatePropPg::Collect()
{
    if (!filled_)
        return;
    unitsChoice = stats_ui::CheckedRadio(units_);
    grant0Choice = stats_ui::CheckedRadio(grant0_);
    grant1Choice = stats_ui::CheckedRadio(grant1_);
}
