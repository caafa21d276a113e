/*
 * Presents one check box and copies its state to and from requireUserInput, with no conversion or
 * range check on the way.
 */
#include "exerciser/frame/ui/CExerciserUserInterfacePropPg.h"

#include <QCheckBox>
#include <QVBoxLayout>

CExerciserUserInterfacePropPg::CExerciserUserInterfacePropPg(QWidget* parent)
    : CExerciserOptionsPage(QStringLiteral("User Input"), parent) {
    require_ = Check(QStringLiteral("&Require user input on test and compare"), this, "RequireUserInput");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(require_);
    // The stretch takes up the spare height, which keeps the check box at the top.
    layout->addStretch(1);
}

void CExerciserUserInterfacePropPg::Load(const exer::ExerciserOptionValues& v) { require_->setChecked(v.requireUserInput); }
void CExerciserUserInterfacePropPg::Store(exer::ExerciserOptionValues& v) const { v.requireUserInput = require_->isChecked(); }
