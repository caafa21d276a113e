/*
 * Builds seven check boxes in three groups and copies them to and from flags. The caller fills
 * flags, calls Initialize, and reads flags again after ReadControls. Box index and flag index are
 * the same, so the order of the texts is part of the interface.
 */
#include "chart/doc/ui/CChartOptionsAxisGridPropPg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

CChartOptionsAxisGridPropPg::CChartOptionsAxisGridPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Axis/Grid"), parent)
{
    setObjectName(QStringLiteral("CChartOptionsAxisGridPropPg"));
    auto* layout = new QVBoxLayout(this);
    const char* texts[7] = {"&Back/Top", "&Front/Bottom", "&Grid", "Back/&Right", "Front/&Left", "Gr&id", "Gri&d"};
    const char* groups[3] = {"X Axis", "Y Axis", "Z Axis"};
    // Group g owns boxes first[g] up to but not including first[g + 1]: X has 0 to 2, Y 3 to 5, Z
    // just 6.
    const int first[4] = {0, 3, 6, 7};
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(QString::fromLatin1(groups[g]), this);
        auto* inner = new QVBoxLayout(box);
        for (int i = first[g]; i < first[g + 1]; ++i) {
            boxes_[static_cast<std::size_t>(i)] = new QCheckBox(QString::fromLatin1(texts[i]), box);
            inner->addWidget(boxes_[static_cast<std::size_t>(i)]);
        }
        layout->addWidget(box);
    }
    layout->addStretch(1);
}

void CChartOptionsAxisGridPropPg::Initialize()
{
    for (std::size_t i = 0; i < 7; ++i)
        boxes_[i]->setChecked(flags[i]);
}

void CChartOptionsAxisGridPropPg::ReadControls()
{
    for (std::size_t i = 0; i < 7; ++i)
        flags[i] = boxes_[i]->isChecked();
}
