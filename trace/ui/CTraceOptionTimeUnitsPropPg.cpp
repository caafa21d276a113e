#include "trace/ui/CTraceOptionTimeUnitsPropPg.h"

#include "appbase/FrameServices.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QRadioButton* MakeTimeUnitsButton(QGroupBox* group, QVBoxLayout* layout, const char* text, int id)
{
    auto* button = new QRadioButton(QString::fromUtf8(text), group);
    button->setObjectName(QString::number(id));
    layout->addWidget(button);
    return button;
}

void CheckTimeUnitsPair(QRadioButton* first, QRadioButton* second, int index)
{
    // No button of the pair is checked for -1.
    first->setAutoExclusive(false);
    second->setAutoExclusive(false);
    first->setChecked(index == 0);
    second->setChecked(index == 1);
    first->setAutoExclusive(true);
    second->setAutoExclusive(true);
}

int CheckedTimeUnitsIndex(const QRadioButton* first, const QRadioButton* second)
{
    return first->isChecked() ? 0 : second->isChecked() ? 1 : -1;
}

} // namespace

CTraceOptionTimeUnitsPropPg::CTraceOptionTimeUnitsPropPg(int dialogId)
    : uikit::PropertyPage(QStringLiteral("Time Units")), dialogId_(dialogId)
{
    auto* layout = new QVBoxLayout(this);
    const bool parallel = dialogId_ == kParallelPage;
    timeGroup_ = new QGroupBox(QStringLiteral("Display Marker Deltas and Time Fields in"), this);
    timeGroup_->setObjectName(QStringLiteral("1211"));
    auto* timeLayout = new QVBoxLayout(timeGroup_);
    clocks_ = MakeTimeUnitsButton(timeGroup_, timeLayout, parallel ? "&Clocks" : "&Symbols", 1207);
    time_ = MakeTimeUnitsButton(timeGroup_, timeLayout, "&Time", 1208);
    layout->addWidget(timeGroup_);
    if (parallel) {
        rulerGroup_ = new QGroupBox(QStringLiteral("Display Waveform Ruler in"), this);
        rulerGroup_->setObjectName(QStringLiteral("1212"));
        auto* rulerLayout = new QVBoxLayout(rulerGroup_);
        samples_ = MakeTimeUnitsButton(rulerGroup_, rulerLayout, "&Samples", 1209);
        rulerTime_ = MakeTimeUnitsButton(rulerGroup_, rulerLayout, "T&ime", 1210);
        layout->addWidget(rulerGroup_);
    }
    layout->addStretch(1);
}

QRadioButton* CTraceOptionTimeUnitsPropPg::Button(int id) const
{
    switch (id) {
    case 1207: return clocks_;
    case 1208: return time_;
    case 1209: return samples_;
    case 1210: return rulerTime_;
    default: return nullptr;
    }
}

void CTraceOptionTimeUnitsPropPg::OnSetActive()
{
    if (initialised_)
        return;
    initialised_ = true;
    CheckTimeUnitsPair(clocks_, time_, timeUnits);
    if (rulerGroup_)
        CheckTimeUnitsPair(samples_, rulerTime_, rulerUnits);
    // The parallel-bus page of a VME board: deltas and time fields in time only.
    if (dialogId_ == kParallelPage && appbase::FrameServices().GetHwInfo().busType == 2) {
        timeGroup_->setEnabled(false);
        clocks_->setEnabled(false);
        time_->setEnabled(false);
    }
    SetupToolTips();
}

bool CTraceOptionTimeUnitsPropPg::OnKillActive()
{
    timeUnits = CheckedTimeUnitsIndex(clocks_, time_);
    if (rulerGroup_)
        rulerUnits = CheckedTimeUnitsIndex(samples_, rulerTime_);
    return true;
}

void CTraceOptionTimeUnitsPropPg::SetupToolTips()
{
    if (!appbase::FrameServices().GetDialogToolTips())
        return;
    // No texts of their own exist for these buttons: each says what it chooses.
    const bool serial = dialogId_ == kSerialPage;
    clocks_->setToolTip(serial ? QStringLiteral("Marker deltas and time fields in symbol times")
                               : QStringLiteral("Marker deltas and time fields in sampling clocks"));
    time_->setToolTip(QStringLiteral("Marker deltas and time fields in time units"));
    if (samples_) {
        samples_->setToolTip(QStringLiteral("The waveform ruler counts samples"));
        rulerTime_->setToolTip(QStringLiteral("The waveform ruler counts time"));
    }
}
