/*
 * Builds the controls the carrier pages share from a Layout and moves the values between them and
 * `choices`. Fill shows the choices and sets what is enabled; after that, a click on a function
 * regrays the bus modes and may move the checked one, and a click on a clock mode regrays the
 * frequencies. Clicks change only the controls, so `choices` is out of date until Collect runs.
 */
#include "comm/ui/HWOptionCarrierPageBase.h"

#include "comm/ui/HwOptionRadios.h"

#include <QCheckBox>
#include <QLabel>

CHWOptionCarrierPageBase::CHWOptionCarrierPageBase(const QString& title, const Layout& l, QWidget* parent)
    : uikit::PropertyPage(title, parent), layout_(new QVBoxLayout(this)) {
    function_ = commui::AddRadioGroup(this, layout_, QStringLiteral("Exerciser Function"), QStringLiteral("Function"),
                                      {"PCI/PCI-X Exerciser with &automatic mode detection",
                                       "&PCI Only Exerciser (Disable PCI-X capabilities)",
                                       "133MHz PCI-X Exerciser (&E2)", "&No Exerciser",
                                       "&Timing Analyzer (Exerciser Disabled)"});
    // With four functions the button with id 4 is deleted, which also takes it out of the group.
    // With five it stays in the group but hidden, so id 4 still exists.
    if (l.functions < 5) delete function_->button(4);
    else function_->button(4)->hide();   // never offered
    note_ = new QLabel(QString::fromUtf8(hwoptions::kPh5Note), this);
    note_->setObjectName(QStringLiteral("Ph5Note"));
    note_->setWordWrap(true);
    note_->hide();
    layout_->addWidget(note_);
    busMode_ = commui::AddRadioGroup(this, layout_, QString::fromUtf8(l.busTitle), QStringLiteral("BusMode"), l.busModes);
    if (l.lowFrequency) {
        lowFrequency_ = new QCheckBox(QStringLiteral("&Low Frequency (<30MHz)"), this);
        lowFrequency_->setObjectName(QStringLiteral("LowFrequency"));
        layout_->addWidget(lowFrequency_);
    }
    if (l.clock) {
        clockGroup_ = new QGroupBox(QStringLiteral("PCI Clock Frequency"), this);
        clockGroup_->setObjectName(QStringLiteral("ClockGroup"));
        auto* column = new QVBoxLayout(clockGroup_);
        clockMode_ = commui::AddRadioGroup(clockGroup_, column, QStringLiteral("Clock"), QStringLiteral("ClockMode"),
                                           {"&Automatic (follows the bus mode)",
                                            "Man&ual (will be used after first PCI reset)"});
        frequency_ = commui::AddRadioGroup(clockGroup_, column, QStringLiteral("Frequency"), QStringLiteral("Frequency"),
                                           {"25MHz", "33MHz", "50MHz", "66MHz", "100MHz", "133MHz"});
        layout_->addWidget(clockGroup_);
        connect(clockMode_, &QButtonGroup::idToggled, this, [this](int, bool on) {
            // A change in the group signals twice, once for the button going off and once for the
            // one going on; only the second counts.
            if (on) EnableFrequencies();
        });
    }
    layout_->addStretch();
    connect(function_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // Fill sets the function before the bus mode, so without filling_ this would run
        // OnFunction against the bus button still checked from before.
        if (on && !filling_) OnFunction(id);
    });
}

void CHWOptionCarrierPageBase::Fill() {
    filling_ = true;
    commui::SetRadioIndex(function_, choices.function);
    commui::SetRadioIndex(busMode_, choices.busMode);
    for (QAbstractButton* b : function_->buttons()) {
        const int id = function_->id(b);
        bool on = choices.functionsEnabled;
        // Ids 0 and 1 share one switch and id 2 has its own. With functionsEnabled true,
        // autoAndPciOnlyEnabled false and e2Enabled true, buttons 0 and 1 are gray and 2 and 3 can
        // be picked.
        if (id <= 1) on = on && choices.autoAndPciOnlyEnabled;
        if (id == 2) on = on && choices.e2Enabled;
        b->setEnabled(on);
    }
    note_->setVisible(!choices.functionsEnabled);
    // The signal handler is held off here, so the graying is done directly. The bus mode is not
    // moved: the stored one is shown even if the function disables it.
    EnableBusModes(choices.function);
    if (lowFrequency_) lowFrequency_->setChecked(choices.lowFrequency);
    // frequency_ is created together with clockMode_, so this one check covers both.
    if (clockMode_) {
        commui::SetRadioIndex(clockMode_, choices.clockMode);
        commui::SetRadioIndex(frequency_, choices.frequency);
        for (QAbstractButton* b : clockMode_->buttons()) b->setEnabled(choices.clockGroupEnabled);
        // Needed even after the clock mode was set: a button that was already checked sends no
        // toggle, while clockGroupEnabled may have changed.
        EnableFrequencies();
    }
    filling_ = false;
}

// Choices for controls this page was built without keep the values they came with.
void CHWOptionCarrierPageBase::Collect() {
    choices.function = commui::RadioIndex(function_, choices.function);
    choices.busMode = commui::RadioIndex(busMode_, choices.busMode);
    if (lowFrequency_) choices.lowFrequency = lowFrequency_->isChecked();
    if (clockMode_) {
        choices.clockMode = commui::RadioIndex(clockMode_, choices.clockMode);
        choices.frequency = commui::RadioIndex(frequency_, choices.frequency);
    }
}

void CHWOptionCarrierPageBase::OnFunction(int function) {
    EnableBusModes(function);
    // This is -1 while no bus mode is checked, and the rule gets that value as it is.
    const int bus = busMode_->checkedId();
    const int moved = hwoptions::BusModeAfterFunction(function, bus);
    if (moved != bus) commui::SetRadioIndex(busMode_, moved);
}

void CHWOptionCarrierPageBase::EnableBusModes(int function) {
    for (QAbstractButton* b : busMode_->buttons()) b->setEnabled(hwoptions::BusModeEnabled(function, busMode_->id(b)));
}

void CHWOptionCarrierPageBase::EnableFrequencies() {
    // Id 1 is Manual. Graying leaves the checked frequency in place, so Collect still reads it in
    // automatic mode.
    const bool on = choices.clockGroupEnabled && clockMode_->checkedId() == 1;
    for (QAbstractButton* b : frequency_->buttons()) b->setEnabled(on);
}
