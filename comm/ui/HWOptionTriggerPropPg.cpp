/*
 * Builds two radio groups and moves their state to and from the public members: Fill puts the
 * members into the buttons, Collect reads the buttons back.
 */
#include "comm/ui/HWOptionTriggerPropPg.h"

#include "comm/ui/HwOptionRadios.h"

CHWOptionTriggerPropPg::CHWOptionTriggerPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Trigger Output"), parent) {
    setObjectName(QStringLiteral("HWOptionTriggerPropPg"));
    auto* layout = new QVBoxLayout(this);
    source_ = commui::AddRadioGroup(this, layout, QStringLiteral("Source"), QStringLiteral("Source"),
                                    {"State &Analyzer", "&Protocol Checker", "&Exerciser", "&Statistics"});
    polarity_ = commui::AddRadioGroup(this, layout, QStringLiteral("Polarity"), QStringLiteral("Polarity"),
                                      {"Active &High", "Active &Low"});
    source_->button(3)->hide();   // never offered
    layout->addStretch();
}

void CHWOptionTriggerPropPg::Fill() {
    source_->button(2)->setVisible(exerciserShown);
    commui::SetRadioIndex(source_, source);
    commui::SetRadioIndex(polarity_, polarity);
}

void CHWOptionTriggerPropPg::Collect() {
    // Hidden buttons can still be the checked one, so source 3 survives Fill and Collect. With
    // source 7 nothing is checked and the 7 stays.
    source = commui::RadioIndex(source_, source);
    polarity = commui::RadioIndex(polarity_, polarity);
}
