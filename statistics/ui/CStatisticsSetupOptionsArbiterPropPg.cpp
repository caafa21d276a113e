/*
 * Builds the page of radio buttons that choose the request and grant pair, and moves the choice
 * between arbiterChoice and the buttons. The owner sets arbiterChoice and showThird before Fill
 * and reads arbiterChoice back after Collect.
 */
#include "statistics/ui/CStatisticsSetupOptionsArbiterPropPg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QVBoxLayout>

CStatisticsSetupOptionsArbiterPropPg::CStatisticsSetupOptionsArbiterPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Arbiter"), parent)
{
    auto* layout = new QVBoxLayout(this);
    choices_ = stats_ui::AddRadioGroup(
        this, layout, QStringLiteral("Arbiter"),
        QStringLiteral("Request && Grant to use in 'Request to Grant' && 'Grant to Frame' Counters"),
        {"&External Input 0 as Request, External Input 1 Grant", "Halvarex &REQ#, Halvarex GNT#",
         "Halvarex REQ&B#, Halvarex GNTB#"});
    layout->addStretch(1);
}

void CStatisticsSetupOptionsArbiterPropPg::Fill()
{
    filled_ = true;
    choices_.buttons->button(2)->setVisible(showThird);
    stats_ui::CheckRadio(choices_, arbiterChoice);
}

void CStatisticsSetupOptionsArbiterPropPg::Collect()
{
    // Without a Fill the buttons never took the caller's value, so arbiterChoice stays as it was.
    if (filled_)
        arbiterChoice = stats_ui::CheckedRadio(choices_);
}
