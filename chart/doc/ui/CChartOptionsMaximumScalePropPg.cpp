/*
 * Offers nine radio buttons whose position is the scale index used by MaxScaleFactor. The caller
 * sets index, calls Initialize, and gets the choice back in index from ReadControls.
 */
#include "chart/doc/ui/CChartOptionsMaximumScalePropPg.h"

#include <QRadioButton>
#include <QVBoxLayout>

CChartOptionsMaximumScalePropPg::CChartOptionsMaximumScalePropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Maximum Scale"), parent)
{
    setObjectName(QStringLiteral("CChartOptionsMaximumScalePropPg"));
    auto* layout = new QVBoxLayout(this);
    const char* texts[9] = {"&Auto", "100 %", "75 %", "50 %", "25 %", "10 %", "5 %", "2 %", "1 %"};
    for (int i = 0; i < 9; ++i) {
        // The buttons share one parent, which makes Qt keep them mutually exclusive.
        buttons_[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        layout->addWidget(buttons_[static_cast<std::size_t>(i)]);
    }
    layout->addStretch(1);
}

void CChartOptionsMaximumScalePropPg::SetTexts(const std::vector<std::string>& texts)
{
    // texts[0] belongs to button 1, since Auto keeps its text; entries past the eighth are
    // ignored.
    for (std::size_t i = 0; i < texts.size() && i < 8; ++i)
        buttons_[i + 1]->setText(QString::fromStdString(texts[i]));
}

void CChartOptionsMaximumScalePropPg::Initialize()
{
    if (index >= 0 && index < 9)
        buttons_[static_cast<std::size_t>(index)]->setChecked(true);
}

void CChartOptionsMaximumScalePropPg::ReadControls()
{
    // Stays -1 when no button is checked.
    index = -1;
    for (int i = 0; i < 9; ++i)
        if (buttons_[static_cast<std::size_t>(i)]->isChecked())
            index = i;
}
