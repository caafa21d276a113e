/*
 * Offers seven chart types and a flat or three-dimensional mode as radio buttons, with a small
 * chart above each type button. The caller fills in the public values and calls Initialize, which
 * builds the preview charts and checks the matching buttons. Clicking a mode restyles the previews
 * through SetPreviewMode, and any click marks the page as modified. The choice reaches the public
 * values only when ReadControls is called.
 */
#include "chart/doc/ui/CStatisticsOptionChartTypePropPg.h"

#include "chart/doc/ChartOptionRules.h"
#include "chart/ui/CStatisticsChartCtrl.h"
#include "setup/ui/CResizableDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

CStatisticsOptionChartTypePropPg::CStatisticsOptionChartTypePropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Chart Type"), parent)
{
    setObjectName(QStringLiteral("CStatisticsOptionChartTypePropPg"));
    auto* layout = new QVBoxLayout(this);
    auto* modeRow = new QHBoxLayout;
    modes_[0] = new QRadioButton(QStringLiteral("&2D"), this);
    modes_[1] = new QRadioButton(QStringLiteral("&3D"), this);
    // Two radio groups on one page.
    auto* modeGroup = new QButtonGroup(this);
    // Radio buttons with the same parent exclude one another by default; without separate groups,
    // choosing a type would clear the 2D or 3D choice.
    auto* typeGroup = new QButtonGroup(this);
    modeGroup->addButton(modes_[0]);
    modeGroup->addButton(modes_[1]);
    modeRow->addWidget(modes_[0]);
    modeRow->addWidget(modes_[1]);
    modeRow->addStretch(1);
    layout->addLayout(modeRow);
    auto* grid = new QGridLayout;
    const char* texts[7] = {"&Area", "Row &Bar", "&Column Bar", "&Ribbon", "Point &Series", "&Pie", "&Exploded Pie"};
    for (int i = 0; i < 7; ++i) {
        types_[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        typeGroup->addButton(types_[static_cast<std::size_t>(i)]);
        previews_[static_cast<std::size_t>(i)] = new CStatisticsChartCtrl(this);
        previews_[static_cast<std::size_t>(i)]->setFixedSize(110, 80);
        // Four types fit in a row, and each row of types takes two grid rows, preview above
        // button. Index 5 gives preview row 2, button row 3 and column 1.
        grid->addWidget(previews_[static_cast<std::size_t>(i)], (i / 4) * 2, i % 4);
        grid->addWidget(types_[static_cast<std::size_t>(i)], (i / 4) * 2 + 1, i % 4);
        // clicked comes from the user and not from setChecked, so checking buttons in Initialize
        // does not count as a change.
        connect(types_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this] { modified_ = true; });
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    connect(modes_[0], &QRadioButton::clicked, this, [this] { SetPreviewMode(1); modified_ = true; });
    connect(modes_[1], &QRadioButton::clicked, this, [this] { SetPreviewMode(2); modified_ = true; });
    CResizableDialog::AddToolTip(modes_[0], QStringLiteral("Flat charts"));
    CResizableDialog::AddToolTip(modes_[1], QStringLiteral("Charts in three dimensions"));
}

void CStatisticsOptionChartTypePropPg::Initialize()
{
    // A second run would add the sample values to the previews again and overwrite the user's
    // choice.
    if (initialised_)
        return;
    initialised_ = true;
    const int mode = threeD ? 2 : 1;
    static const double kSets[3][5] = {{33, 22, 10, 3, 15}, {17, 33, 3, 5, 9}, {3, 5, 9, 17, 3}};
    for (int i = 0; i < 7; ++i) {
        CStatisticsChartCtrl* c = previews_[static_cast<std::size_t>(i)];
        c->CreateChartView(chartdoc::ChartTypeOfIndex(i), mode, 2);
        // The chart numbers its sets from 1 here, hence set + 1; every preview gets the same three
        // sets of five values.
        for (int set = 0; set < 3; ++set)
            for (double v : kSets[set])
                c->AddValue(set + 1, v);
    }
    // This must follow the loop above, because SetPreviewMode skips a preview that has no chart
    // view yet.
    SetPreviewMode(mode);
    modes_[threeD ? 1 : 0]->setChecked(true);
    if (typeIndex >= 0 && typeIndex < 7)
        types_[static_cast<std::size_t>(typeIndex)]->setChecked(true);
    // Indices 5 and 6 are the pie and the exploded pie in the constructor's list of texts.
    for (int i : {5, 6}) {
        previews_[static_cast<std::size_t>(i)]->setEnabled(piesAllowed);
        types_[static_cast<std::size_t>(i)]->setEnabled(piesAllowed);
    }
    modified_ = false;
}

void CStatisticsOptionChartTypePropPg::SetPreviewMode(int mode)
{
    for (int i = 0; i < 7; ++i) {
        CStatisticsChartCtrl* c = previews_[static_cast<std::size_t>(i)];
        if (!c->HasChartView())
            continue;
        c->SetDisplayMode(mode);
        c->SetMatchProportions(1);
        c->ShowAxis(2, 0);
        c->ShowAxis(4, 0);
        if (i == 6 && mode == 1) {
            c->SetViewAngles(90, 0);
            c->SetPerspective(0);
        }
        c->update();
    }
}

void CStatisticsOptionChartTypePropPg::ReadControls()
{
    threeD = modes_[1]->isChecked();
    // The index stays -1 if no type is checked; the button group allows at most one.
    typeIndex = -1;
    for (int i = 0; i < 7; ++i)
        if (types_[static_cast<std::size_t>(i)]->isChecked())
            typeIndex = i;
}
