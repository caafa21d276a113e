/*
 * Builds the controls once and passes values between them and the public members. The caller sets
 * the members first, Fill shows them and remembers the text of the two number edits, and Collect
 * turns back into numbers just the edits whose text has changed. The groups that do not apply to
 * the bus are hidden, not left out, so their values pass through Collect as well.
 */
#include "setup/ui/CSetupOptionsTraceControlPropPg.h"

#include "grid/ui/CLinkSlider.h"
#include "grid/ui/CSmartEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The id and the caller's array index are the same number, which is also the stored value of the
// option.
QRadioButton* Radio(const char* text, const char* name, QWidget* parent, QLayout* layout, QButtonGroup* group, int id)
{
    auto* b = new QRadioButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    group->addButton(b, id);
    return b;
}
// Text that is no number counts as 0 before the clamp: with a range of 0 to 100, "abc" gives 0 and
// "250" gives 100.
int Bounded(const grid::CSmartEdit* edit)
{
    return std::clamp(edit->text().toInt(), edit->Value().Minimum(), edit->Value().Maximum());
}
} // namespace

CSetupOptionsTraceControlPropPg::CSetupOptionsTraceControlPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Trace/Trigger Control"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* sizeBox = new QGroupBox(QStringLiteral("Trace Size"), this);
    auto* sizeRow = new QHBoxLayout(sizeBox);
    size_ = new grid::CSmartEdit(sizeBox);
    size_->setObjectName(QStringLiteral("TraceSize"));
    sizeSlider_ = new grid::CLinkSlider(Qt::Horizontal, sizeBox);
    sizeSlider_->setObjectName(QStringLiteral("TraceSizeSlider"));
    unit_ = new QLabel(QStringLiteral("K Samples"), sizeBox);
    unit_->setObjectName(QStringLiteral("Unit"));
    sizeRow->addWidget(size_);
    sizeRow->addWidget(unit_);
    sizeRow->addWidget(sizeSlider_, 1);
    layout->addWidget(sizeBox);

    auto* positionBox = new QGroupBox(QStringLiteral("Trigger Position"), this);
    auto* positionRow = new QHBoxLayout(positionBox);
    position_ = new grid::CSmartEdit(positionBox);
    position_->setObjectName(QStringLiteral("TriggerPosition"));
    positionSlider_ = new grid::CLinkSlider(Qt::Horizontal, positionBox);
    positionSlider_->setObjectName(QStringLiteral("TriggerPositionSlider"));
    positionRow->addWidget(position_);
    positionRow->addWidget(new QLabel(QStringLiteral("%"), positionBox));
    positionRow->addWidget(positionSlider_, 1);
    layout->addWidget(positionBox);
    position_->AttachSlider(positionSlider_);
    // This range is fixed; the one of the trace size comes from the range member and has to wait
    // for Fill.
    position_->SetRange(0, 100, 10);

    auto* outputBox = new QGroupBox(QStringLiteral("Trigger Output"), this);
    auto* outputColumn = new QVBoxLayout(outputBox);
    auto* outputs = new QButtonGroup(this);
    output_[0] = Radio("Le&vel on Trigger", "LevelOnTrigger", outputBox, outputColumn, outputs, 0);
    output_[1] = Radio("Follow Trigger &Condition", "FollowTrigger", outputBox, outputColumn, outputs, 1);
    output_[2] = Radio("&Follow Store Condition", "FollowStore", outputBox, outputColumn, outputs, 2);
    layout->addWidget(outputBox);

    timing_ = new QGroupBox(QStringLiteral("&Timing Mode Frequency"), this);
    timing_->setObjectName(QStringLiteral("TimingGroup"));
    auto* timingRow = new QHBoxLayout(timing_);
    frequency_ = new QComboBox(timing_);
    frequency_->setObjectName(QStringLiteral("TimingFrequency"));
    // The order of this list is what timingFrequency indexes.
    for (const char* f : setup::kTimingFrequencies)
        frequency_->addItem(QString::fromLatin1(f));
    timingRow->addWidget(frequency_);
    timingRow->addWidget(new QLabel(QStringLiteral("MHz"), timing_));
    layout->addWidget(timing_);

    traceFull_ = new QGroupBox(QStringLiteral("&Trace Full Control"), this);
    traceFull_->setObjectName(QStringLiteral("TraceFullGroup"));
    auto* fullColumn = new QVBoxLayout(traceFull_);
    auto* fulls = new QButtonGroup(this);
    full_[0] = Radio("Stop sampling when trace full either &downstream or upstream", "EitherDirection", traceFull_,
                     fullColumn, fulls, 0);
    full_[1] = Radio("Stop sampling when trace full in &both directions", "BothDirections", traceFull_, fullColumn,
                     fulls, 1);
    layout->addWidget(traceFull_);
    layout->addStretch(1);
}

void CSetupOptionsTraceControlPropPg::Fill()
{
    // A second pass would overwrite the user's edits with the stored values and attach the slider
    // again.
    if (filled_)
        return;
    filled_ = true;
    size_->AttachSlider(sizeSlider_);
    const int minimum = static_cast<int>(range.minimum);
    const int maximum = static_cast<int>(range.maximum);
    if (range.largeRange)
        size_->SetSliderRange(minimum, maximum, 8, 1024);
    else
        size_->SetRange(minimum, maximum, 8);
    // A stored value outside the range is shown as it is and kept unless edited.
    if (!size_->SetValue(static_cast<int>(traceSize)))
        size_->setText(QString::number(traceSize));
    if (!position_->SetValue(triggerPosition))
        position_->setText(QString::number(triggerPosition));
    // Taken after both edits are set, so Collect sees a difference only after an edit. With a
    // maximum of 2048, a stored 5000 left alone stays 5000, while typing 6000 gives 2048.
    shownSize_ = size_->text();
    shownPosition_ = position_->text();
    unit_->setText(range.pcie ? QStringLiteral("K Bytes") : QStringLiteral("K Samples"));
    traceFull_->setVisible(range.pcie);
    timing_->setVisible(!hideTiming);
    // There are three buttons, so a stored mode of 7 checks the last one and comes back from
    // Collect as 2.
    OutputButton(std::clamp(triggerOutputMode, 0, 2))->setChecked(true);
    // An index outside the list leaves the combo without a current entry; Collect then keeps the
    // stored index.
    frequency_->setCurrentIndex(timingFrequency);
    // Any value but 0 counts as both directions and comes back as 1.
    TraceFullButton(traceFullChoice == 0 ? 0 : 1)->setChecked(true);
}

void CSetupOptionsTraceControlPropPg::Collect()
{
    // Before Fill no radio button is checked, and the trace-full choice would turn into 1.
    if (!filled_)
        return;
    if (size_->text() != shownSize_)
        traceSize = static_cast<std::uint32_t>(Bounded(size_));
    if (position_->text() != shownPosition_)
        triggerPosition = Bounded(position_);
    for (int mode = 0; mode < 3; ++mode)
        if (OutputButton(mode)->isChecked())
            triggerOutputMode = mode;
    if (frequency_->currentIndex() >= 0)
        timingFrequency = frequency_->currentIndex();
    traceFullChoice = full_[0]->isChecked() ? 0 : 1;
}
